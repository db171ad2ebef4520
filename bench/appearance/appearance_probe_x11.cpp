// appearance_probe_x11 SAMPLES TITLE
// Maps SAMPLES windows titled TITLE, one at a time at random moments, and
// prints for each the milliseconds from the map request to the close request
// (WM_DELETE_WINDOW) that a sweeper on the same display sends it, or
// "timeout" after 3 s. run_bench.sh starts the sweepers.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "tests/helpers/x11/xcb_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for WM_DELETE_WINDOW on `window` until `deadline`; false on timeout.
bool AwaitCloseRequest(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmProtocols,
                       xcb_atom_t wmDeleteWindow, Clock::time_point deadline) {
  // Every queued event is drained before waiting, so a close request that came in during setup is
  // found without a poll; each event is freed whether it matches or not.
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      bool found = false;
      // The top bit of response_type marks an event sent by another client, which is how a close
      // request arrives; masking it off lets such events count.
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // Only a WM_PROTOCOLS client message for this very window whose first 32-bit datum is
        // WM_DELETE_WINDOW counts; messages for earlier samples' windows are dropped.
        found = message->window == window && message->type == wmProtocols &&
                message->data.data32[0] == wmDeleteWindow;
      }
      std::free(event);
      if (found) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The time left is truncated to whole milliseconds, so under 1 ms counts as a timeout; a
    // broken connection ends the wait as a timeout too.
    if (left.count() <= 0 || xcb_connection_has_error(connection)) return false;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    // Whether poll returns on data, on timeout or on a signal, the loop drains again and
    // recomputes the time left.
    poll(&watched, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: appearance_probe_x11 SAMPLES TITLE\n");
    // 64 is the sysexits usage error code.
    return 64;
  }
  // A non-numeric SAMPLES reads as 0, so no window is made.
  const int samples = std::atoi(argv[1]);
  const std::string title = argv[2];
  const xcb_screen_t* screen = nullptr;
  xcb_connection_t* connection = helpers::ConnectDisplay("appearance_probe_x11", &screen);
  if (connection == nullptr) return 1;
  const xcb_atom_t wmProtocols = helpers::Intern(connection, "WM_PROTOCOLS");
  const xcb_atom_t wmDeleteWindow = helpers::Intern(connection, "WM_DELETE_WINDOW");
  const xcb_atom_t netWmName = helpers::Intern(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8String = helpers::Intern(connection, "UTF8_STRING");
  // The WM_CLASS value is instance then class, each NUL-terminated; sizeof counts the literal's
  // final NUL, so the second one is terminated too.
  const char wmClass[] = "appearing\0AppearingBench";

  // Random moments: the 500 ms tick is met at every phase alike.
  std::mt19937 random(20240601);
  // The fixed seed gives every run the same sequence of pauses, 0 to 499 ms each.
  std::uniform_int_distribution<int> pause(0, 499);
  for (int n = 0; n < samples; ++n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    // The properties are set before the map, so a sweeper finds class and title as soon as the
    // window appears.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof wmClass, wmClass);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8String, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, static_cast<std::uint32_t>(title.size()), title.data());
    // Listing WM_DELETE_WINDOW in WM_PROTOCOLS lets a sweeper ask for the close with a client
    // message, which is the event awaited below.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmProtocols, XCB_ATOM_ATOM, 32, 1,
                        &wmDeleteWindow);
    // The clock starts before the map request, so the latency includes sending it and the server's
    // handling.
    const auto mapped = Clock::now();
    xcb_map_window(connection, window);
    // xcb buffers requests; without the flush, the map would not reach the server before the wait
    // began.
    xcb_flush(connection);
    if (AwaitCloseRequest(connection, window, wmProtocols, wmDeleteWindow, mapped + std::chrono::seconds(3))) {
      const std::chrono::duration<double, std::milli> latency = Clock::now() - mapped;
      std::printf("%.3f\n", latency.count());
    } else {
      std::printf("timeout\n");
    }
    std::fflush(stdout);
    // The window is destroyed even after a timeout, so no window with the title is left over for
    // the next sample.
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
  }
  xcb_disconnect(connection);
  return 0;
}
