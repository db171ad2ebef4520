// quillfen_x11_target [options]
// A window to be closed: it logs every WM_DELETE_WINDOW it receives and, unless
// told to ignore them, closes on the first one.
//   --class INSTANCE,CLASS   WM_CLASS (default quillfen_target,QuillfenTarget)
//   --title TEXT             _NET_WM_NAME (UTF8_STRING) and WM_NAME
//   --wm-name-only           no _NET_WM_NAME; WM_NAME is STRING (Latin-1) when
//                            the title fits, else UTF8_STRING
//   --no-delete-protocol     no WM_PROTOCOLS
//   --unmapped               never map the window (a hidden top-level)
//   --withdraw               on SIGUSR1, withdraw it as ICCCM says (unmap and a
//                            synthetic UnmapNotify to the root)
//   --iconify                on SIGUSR1, ask the window manager to iconify it
//                            (WM_CHANGE_STATE); some ignore the request
//   --at X,Y                 place it there (USPosition, honoured by stacking
//                            window managers)
//   --retitle MS TEXT        change the title MS milliseconds after start
//   --count N                N windows alike in one process
//   --log FILE               append "<epoch ms> <window id> WM_DELETE_WINDOW"
//   --ignore-close           log the request but stay
// Prints "ready <window id>" per window once it is mapped (created, with
// --unmapped), and "hidden <window id>" once withdrawn or asked to iconify.
// The test sends SIGUSR1 once the window manager has taken the window: a
// window that leaves while it is still being taken is mapped again by twm.
// Exits 0 when every window has closed, 1 when the display goes.
#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xcb_display.h"

namespace {

struct Options {
  std::string instance = "quillfen_target";
  std::string className = "QuillfenTarget";
  std::string title = "Quillfen target";
  bool wmNameOnly = false;
  bool deleteProtocol = true;
  bool mapped = true;
  bool withdraw = false;
  bool iconify = false;
  int x = -1;
  int y = -1;
  int retitleAfterMs = -1;
  std::string newTitle;
  int count = 1;
  std::string logFile;
  bool ignoreClose = false;
};

// Latin-1 bytes of a UTF-8 text, or false when it holds a character beyond.
bool ToLatin1(const std::string& utf8, std::string* latin1) {
  latin1->clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      *latin1 += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      *latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}

struct Atoms {
  xcb_atom_t utf8String, netWmName, wmProtocols, wmDeleteWindow, wmChangeState;
};

// What a client does to leave the screen: ICCCM 4.1.4 (withdraw) and 4.1.4's
// WM_CHANGE_STATE (iconify), both told to the root.
void Hide(xcb_connection_t* connection, const xcb_screen_t* screen, const Atoms& atoms,
          const Options& options, xcb_window_t window) {
  constexpr std::uint32_t kRedirect =
      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (options.withdraw) {
    xcb_unmap_window(connection, window);
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = screen->root;
    unmap.window = window;
    xcb_send_event(connection, 0, screen->root, kRedirect, reinterpret_cast<const char*>(&unmap));
  } else {
    constexpr std::uint32_t kIconicState = 3;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.wmChangeState;
    message.data.data32[0] = kIconicState;
    xcb_send_event(connection, 0, screen->root, kRedirect, reinterpret_cast<const char*>(&message));
  }
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  std::printf("hidden %u\n", window);
  std::fflush(stdout);
}

// WM_NORMAL_HINTS with USPosition and USSize: flags, then x, y, width, height.
void PlaceAt(xcb_connection_t* connection, xcb_window_t window, int x, int y) {
  constexpr std::uint32_t kUsPosition = 1, kUsSize = 2;
  std::uint32_t hints[18] = {kUsPosition | kUsSize, static_cast<std::uint32_t>(x),
                             static_cast<std::uint32_t>(y), 320, 200};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void SetTitle(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window,
              const Options& options, const std::string& title) {
  std::string latin1;
  const bool fits = ToLatin1(title, &latin1);
  if (options.wmNameOnly) {
    const std::string& bytes = fits ? latin1 : title;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        fits ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : atoms.utf8String, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return;
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.netWmName, atoms.utf8String,
                      8, static_cast<std::uint32_t>(title.size()), title.data());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                      fits ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : atoms.utf8String, 8,
                      static_cast<std::uint32_t>(fits ? latin1.size() : title.size()),
                      fits ? latin1.data() : title.data());
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--class" && hasValue) {
      const std::string value = argv[++i];
      const auto comma = value.find(',');
      if (comma == std::string::npos) return false;
      options->instance = value.substr(0, comma);
      options->className = value.substr(comma + 1);
    } else if (arg == "--title" && hasValue) {
      options->title = argv[++i];
    } else if (arg == "--wm-name-only") {
      options->wmNameOnly = true;
    } else if (arg == "--no-delete-protocol") {
      options->deleteProtocol = false;
    } else if (arg == "--unmapped") {
      options->mapped = false;
    } else if (arg == "--withdraw") {
      options->withdraw = true;
    } else if (arg == "--iconify") {
      options->iconify = true;
    } else if (arg == "--at" && hasValue) {
      if (std::sscanf(argv[++i], "%d,%d", &options->x, &options->y) != 2) return false;
    } else if (arg == "--retitle" && i + 2 < argc) {
      options->retitleAfterMs = std::atoi(argv[++i]);
      options->newTitle = argv[++i];
    } else if (arg == "--count" && hasValue) {
      options->count = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--log" && hasValue) {
      options->logFile = argv[++i];
    } else if (arg == "--ignore-close") {
      options->ignoreClose = true;
    } else {
      return false;
    }
  }
  return true;
}

volatile sig_atomic_t hideRequested = 0;

void RequestHide(int) { hideRequested = 1; }

long long EpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "quillfen_x11_target: bad arguments (see the source's header)\n");
    return 64;
  }
  struct sigaction action {};
  action.sa_handler = RequestHide;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the wait in poll() ends at once.
  sigaction(SIGUSR1, &action, nullptr);
  const xcb_screen_t* screen = nullptr;
  xcb_connection_t* connection = helpers::ConnectDisplay("quillfen_x11_target", &screen);
  if (connection == nullptr) return 1;
  using helpers::Intern;
  const Atoms atoms{Intern(connection, "UTF8_STRING"), Intern(connection, "_NET_WM_NAME"),
                    Intern(connection, "WM_PROTOCOLS"), Intern(connection, "WM_DELETE_WINDOW"),
                    Intern(connection, "WM_CHANGE_STATE")};

  std::string wmClass = options.instance;
  wmClass += '\0';
  wmClass += options.className;
  wmClass += '\0';
  std::vector<xcb_window_t> windows;
  for (int n = 0; n < options.count; ++n) {
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    const int x = options.x >= 0 ? options.x : 40 + 7 * (n % 60);
    const int y = options.y >= 0 ? options.y : 40 + 5 * (n % 60);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    SetTitle(connection, atoms, window, options, options.title);
    if (options.x >= 0) PlaceAt(connection, window, x, y);
    if (options.deleteProtocol) {
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.wmProtocols,
                          XCB_ATOM_ATOM, 32, 1, &atoms.wmDeleteWindow);
    }
    if (options.mapped) xcb_map_window(connection, window);
    windows.push_back(window);
  }
  xcb_flush(connection);
  if (!options.mapped) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (xcb_window_t window : windows) std::printf("ready %u\n", window);
    std::fflush(stdout);
  }

  const auto start = std::chrono::steady_clock::now();
  bool retitled = options.retitleAfterMs < 0;
  bool hidden = !(options.withdraw || options.iconify);
  std::size_t open = windows.size();
  while (open > 0) {
    int timeout = -1;
    if (!retitled) {
      const auto due = start + std::chrono::milliseconds(options.retitleAfterMs);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        for (xcb_window_t window : windows) SetTitle(connection, atoms, window, options, options.newTitle);
        xcb_flush(connection);
        retitled = true;
      } else {
        timeout = static_cast<int>(left.count());
      }
    }
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&watched, 1, timeout);
    if (hideRequested && !hidden) {
      hidden = true;
      for (xcb_window_t window : windows) Hide(connection, screen, atoms, options, window);
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const std::uint8_t type = event->response_type & 0x7F;
      if (type == XCB_MAP_NOTIFY) {
        const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
        std::printf("ready %u\n", mapped->window);
        std::fflush(stdout);

      } else if (type == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == atoms.wmProtocols && message->data.data32[0] == atoms.wmDeleteWindow) {
          if (!options.logFile.empty()) {
            if (FILE* log = std::fopen(options.logFile.c_str(), "a")) {
              std::fprintf(log, "%lld %u WM_DELETE_WINDOW\n", EpochMs(), message->window);
              std::fclose(log);
            }
          }
          // Two requests can arrive before the window is gone: count each
          // window once.
          const auto asked = std::find(windows.begin(), windows.end(), message->window);
          if (!options.ignoreClose && asked != windows.end()) {
            xcb_destroy_window(connection, message->window);
            xcb_flush(connection);
            windows.erase(asked);
            --open;
          }
        }
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection)) return 1;
  }
  xcb_disconnect(connection);
  return 0;
}
