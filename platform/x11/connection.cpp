#include "platform/x11/connection.h"

#include <xcb/res.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop.h"
#include "platform/x11/reply.h"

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
  if (backend.connection == nullptr && !backend.triedToConnect) platform::OpenDesktop();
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
  DrainEvents(kSocketReadInterval);
  backend.table.Refresh(connection, backend.root, backend.atoms, kMinRescanInterval);
}

}  // namespace platform::x11

namespace platform {

using x11::Backend;
using x11::TheBackend;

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
  x11::InternAtoms(connection, screenNumber, backend.atoms);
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
  x11::DrainEvents(std::chrono::milliseconds(0));
  xcb_flush(backend.connection);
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
      x11::Await(backend.connection, xcb_get_input_focus(backend.connection),
                 xcb_get_input_focus_reply);
    }
    xcb_disconnect(backend.connection);
  }
  backend = Backend();
}

}  // namespace platform
