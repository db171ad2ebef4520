#include "platform/x11/connection.h"

#include <xcb/res.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/x11/reply.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

// A table rescan costs a few round trips; under a storm of window creation
// this bounds how often a sweep pays for one.
constexpr std::chrono::milliseconds kMinRescanInterval{20};
constexpr std::chrono::milliseconds kSocketReadInterval{10};

void InternAtoms(xcb_connection_t* connection, int screenNumber, Atoms& atoms) {
  const std::string compositingManager = "_NET_WM_CM_S" + std::to_string(screenNumber);
  struct Wanted {
    const char* name;
    xcb_atom_t* atom;
  };
  const std::array<Wanted, 16> wanted{{
      {"WM_STATE", &atoms.wmState},
      {"WM_PROTOCOLS", &atoms.wmProtocols},
      {"WM_DELETE_WINDOW", &atoms.wmDeleteWindow},
      {"_NET_WM_NAME", &atoms.netWmName},
      {"UTF8_STRING", &atoms.utf8String},
      {"COMPOUND_TEXT", &atoms.compoundText},
      {"_NET_CLIENT_LIST", &atoms.netClientList},
      {"_NET_CLIENT_LIST_STACKING", &atoms.netClientListStacking},
      {"_NET_SUPPORTING_WM_CHECK", &atoms.netSupportingWmCheck},
      {"_NET_SUPPORTED", &atoms.netSupported},
      {"_NET_CLOSE_WINDOW", &atoms.netCloseWindow},
      {"_NET_FRAME_EXTENTS", &atoms.netFrameExtents},
      {"_NET_WM_PID", &atoms.netWmPid},
      {"_NET_WM_WINDOW_TYPE", &atoms.netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_DND", &atoms.netWmWindowTypeDnd},
      {compositingManager.c_str(), &atoms.compositingManager},
  }};
  std::array<xcb_intern_atom_cookie_t, wanted.size()> cookies;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(wanted[i].name)),
                                 wanted[i].name);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto reply = Await(connection, cookies[i], xcb_intern_atom_reply);
    *wanted[i].atom = reply ? reply->atom : XCB_NONE;
  }
}

// Who hears of top-level changes, and what was heard since it last did.
struct Watch {
  TopLevelChangeHandler handler = nullptr;
  void* context = nullptr;
  bool heard = false;       // a change not yet handed to the handler
  bool freshTable = false;  // the next lookup rescans, however recent the last scan
  // The client each recent frame took in, from the reparenting.
  std::array<std::pair<xcb_window_t, xcb_window_t>, 8> framed{};
  std::size_t nextFramed = 0;
  xcb_window_t appeared = XCB_NONE;  // the top-level of the last map heard of
  bool awaitingList = false;         // the rescan after that map did not find it
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

bool IsTextAtom(xcb_atom_t atom, const Atoms& atoms) {
  return atom == XCB_ATOM_WM_NAME || atom == XCB_ATOM_WM_CLASS || atom == atoms.netWmName;
}

// Whether the event tells of a top-level window appearing or changing its
// class or title: what can make a lookup find a window it did not find before.
// One appearance is one change: each further one would cost a window that
// ignores close requests one more request.
bool TellsOfChange(const xcb_generic_event_t* event, const Backend& backend, Watch& watch) {
  switch (event->response_type & 0x7F) {
    case XCB_REPARENT_NOTIFY: {
      const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      if (moved->event == backend.root && moved->parent != backend.root) {
        watch.framed[watch.nextFramed] = {moved->parent, moved->window};
        watch.nextFramed = (watch.nextFramed + 1) % watch.framed.size();
      }
      return false;
    }
    case XCB_MAP_NOTIFY: {
      // A frame, or a top-level itself without a window manager. Menus and
      // tooltips (override-redirect) are never top-levels.
      const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (mapped->event != backend.root || mapped->override_redirect) return false;
      watch.appeared = mapped->window;
      for (const auto& [frame, client] : watch.framed) {
        if (frame == mapped->window) watch.appeared = client;
      }
      return true;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (changed->window == backend.root) {
        // openbox lists a client before it maps the frame; a manager that
        // lists it after may leave the sweep for the map without it.
        const bool list = changed->atom == backend.atoms.netClientListStacking ||
                          changed->atom == backend.atoms.netClientList;
        return list && std::exchange(watch.awaitingList, false);
      }
      return IsTextAtom(changed->atom, backend.atoms) &&
             backend.table.Lookup(changed->window) != nullptr;
    }
    default:
      return false;
  }
}

void Dispatch(Backend& backend, const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  // Type 0 is an error of a request sent without waiting for its reply
  // (a close request to a window that has just died): expected, ignored.
  if (type == 0) return;
  if (type == XCB_MAPPING_NOTIFY) {
    backend.keyboard.valid = false;
    return;
  }
  backend.table.HandleEvent(event, backend.root, backend.atoms);
  Watch& watch = TheWatch();
  if (TellsOfChange(event, backend, watch) && watch.handler != nullptr) watch.heard = true;
}

}  // namespace

Backend& TheBackend() {
  static Backend backend;
  return backend;
}

xcb_connection_t* Connected() {
  Backend& backend = TheBackend();
  // One attempt on first use; after a failure only OpenDesktop tries again,
  // so a sweep without a display does not knock 1001 times.
  if (backend.connection == nullptr && !backend.triedToConnect) OpenDesktop();
  if (backend.connection == nullptr || xcb_connection_has_error(backend.connection)) return nullptr;
  return backend.connection;
}

void DrainEvents(std::chrono::milliseconds interval) {
  Backend& backend = TheBackend();
  if (backend.connection == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  const bool readSocket = now - backend.lastSocketRead >= interval;
  if (readSocket) backend.lastSocketRead = now;
  while (xcb_generic_event_t* event = readSocket ? xcb_poll_for_event(backend.connection)
                                                 : xcb_poll_for_queued_event(backend.connection)) {
    Dispatch(backend, event);
    std::free(event);
  }
}

void RefreshTable(xcb_connection_t* connection) {
  Backend& backend = TheBackend();
  // The sweep that follows news of a change must see the window, even when
  // the last scan was a moment ago.
  Watch& watch = TheWatch();
  const bool fresh = std::exchange(watch.freshTable, false);
  DrainEvents(fresh ? std::chrono::milliseconds(0) : kSocketReadInterval);
  backend.table.Refresh(connection, backend.root, backend.atoms,
                        fresh ? std::chrono::milliseconds(0) : kMinRescanInterval);
  if (fresh && watch.appeared != XCB_NONE) {
    // Not there yet: the window manager's list will tell when it is.
    watch.awaitingList = backend.table.Lookup(watch.appeared) == nullptr;
    watch.appeared = XCB_NONE;
  }
}

void ReadServerAfresh() { TheWatch().freshTable = true; }

bool OpenDesktop() {
  Backend& backend = TheBackend();
  if (backend.connection != nullptr) return !xcb_connection_has_error(backend.connection);
  backend.triedToConnect = true;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return false;
  }
  backend.connection = connection;
  backend.root = screens.data->root;
  // Asked once here, answered with the atoms' round trip.
  xcb_prefetch_extension_data(connection, &xcb_res_id);
  InternAtoms(connection, screenNumber, backend.atoms);
  // Root children come and go, the window manager's lists change: the table
  // follows both.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection, backend.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  return !xcb_connection_has_error(connection);
}

int DesktopEventFd() {
  const Backend& backend = TheBackend();
  if (backend.connection == nullptr || xcb_connection_has_error(backend.connection)) return -1;
  return xcb_get_file_descriptor(backend.connection);
}

void PumpDesktopEvents() {
  Backend& backend = TheBackend();
  if (backend.connection == nullptr) return;
  DrainEvents(std::chrono::milliseconds(0));
  xcb_flush(backend.connection);
  // Last, with the events handled: the handler may look windows up, and
  // what its lookups read waits for the next call.
  Watch& watch = TheWatch();
  if (!watch.heard) return;
  watch.heard = false;
  watch.freshTable = true;
  watch.handler(watch.context);
}

bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context) {
  Watch& watch = TheWatch();
  watch = Watch();
  watch.handler = handler;
  watch.context = context;
  return true;
}

bool DesktopAlive() {
  const Backend& backend = TheBackend();
  return backend.connection != nullptr && !xcb_connection_has_error(backend.connection);
}

void CloseDesktop() {
  Backend& backend = TheBackend();
  if (backend.connection != nullptr) {
    // A server that sees the socket close may drop requests it has not read
    // yet: a close request posted just before would be lost. One round trip
    // first makes sure all of them were carried out.
    if (!xcb_connection_has_error(backend.connection)) {
      Await(backend.connection, xcb_get_input_focus(backend.connection),
                 xcb_get_input_focus_reply);
    }
    xcb_disconnect(backend.connection);
  }
  backend = Backend();
}

}  // namespace platform::x11
