// quillfen_x11_churn [windows-per-second] [seconds]
// Window churn for the sweep: creates, maps and soon destroys windows at the
// given rate (default 100 a second for 10 seconds), each living about 50 ms,
// so that lookups keep meeting windows that die between two requests.
// Prints "done <windows created>" at the end.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "xcb_display.h"

int main(int argc, char** argv) {
  const int perSecond = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const xcb_screen_t* screen = nullptr;
  xcb_connection_t* connection = helpers::ConnectDisplay("quillfen_x11_churn", &screen);
  if (connection == nullptr) return 1;
  const xcb_window_t root = screen->root;
  const char wmClass[] = "churn\0Churn";
  // Windows that take WM_DELETE_WINDOW (and ignore it): a close request for
  // one makes the window manager kill nobody.
  const xcb_atom_t wmProtocols = helpers::Intern(connection, "WM_PROTOCOLS");
  const xcb_atom_t wmDeleteWindow = helpers::Intern(connection, "WM_DELETE_WINDOW");

  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(1000000 / perSecond);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  constexpr std::size_t kAlive = 5;  // about 50 ms of life at 100 a second
  std::deque<xcb_window_t> alive;
  long created = 0;
  auto next = Clock::now();
  while (Clock::now() < end) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, static_cast<std::int16_t>(created % 400),
                      static_cast<std::int16_t>(created % 300), 60, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const std::string title = "churn " + std::to_string(created);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmProtocols, XCB_ATOM_ATOM, 32,
                        1, &wmDeleteWindow);
    xcb_map_window(connection, window);
    alive.push_back(window);
    ++created;
    if (alive.size() > kAlive) {
      xcb_destroy_window(connection, alive.front());
      alive.pop_front();
    }
    xcb_flush(connection);
    // Errors and events are of no interest; keep the queue from growing.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    if (xcb_connection_has_error(connection)) return 1;
    next += period;
    std::this_thread::sleep_until(next);
  }
  for (xcb_window_t window : alive) xcb_destroy_window(connection, window);
  xcb_flush(connection);
  xcb_disconnect(connection);
  std::printf("done %ld\n", created);
  return 0;
}
