#include "platform/x11/connection.h"
#include "platform/x11/ownership.h"
#include "platform/x11/properties.h"
#include "platform/x11/reply.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

// The ICCCM close request, straight to the window: works with or without a
// window manager, and for withdrawn windows.
void SendDeleteWindow(xcb_connection_t* connection, const x11::Atoms& atoms, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms.wmProtocols;
  message.data.data32[0] = atoms.wmDeleteWindow;
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
}

// What the close button does: the window manager decides how to close a
// client that takes no WM_DELETE_WINDOW.
void SendNetCloseWindow(xcb_connection_t* connection, xcb_window_t root, const x11::Atoms& atoms,
                        xcb_window_t window) {
  constexpr std::uint32_t kSourcePager = 2;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms.netCloseWindow;
  message.data.data32[0] = XCB_CURRENT_TIME;
  message.data.data32[1] = kSourcePager;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

}  // namespace

std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
  // Handle 0 is what a lookup that found nothing returns: it reaches nobody.
  if (msg != kWmClose || hWnd <= 0) return 0;
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return 0;
  x11::Backend& backend = x11::TheBackend();
  const auto window = static_cast<xcb_window_t>(hWnd);
  if (window == backend.root) return 0;
  x11::RefreshTable(connection);

  bool takesDeleteWindow = false;
  const x11::WindowInfo* known = backend.table.Lookup(window);
  const bool managed = known != nullptr && known->managed;
  if (known != nullptr) {
    // Quillfen never asks itself to close: a rule or a pick that matches it
    // would end it on every start.
    if (known->ours) return 0;
    takesDeleteWindow = known->takesDeleteWindow;
  } else {
    // Not a top-level the table follows (the picker may hand in anything):
    // ask the window itself, and the server whose it is.
    const auto protocolsCookie =
        xcb_get_property(connection, 0, window, backend.atoms.wmProtocols, XCB_ATOM_ATOM, 0, 256);
    const x11::OwnerCookies ownerCookies = x11::RequestOwner(connection, backend.atoms, window);
    const auto protocols = x11::Await(connection, protocolsCookie, xcb_get_property_reply);
    const bool ours = x11::ReceiveOwnedByUs(connection, ownerCookies);
    if (!protocols || ours) return 0;  // gone, or ours
    takesDeleteWindow = x11::ListsAtom(protocols.get(), backend.atoms.wmDeleteWindow);
  }

  if (takesDeleteWindow) {
    SendDeleteWindow(connection, backend.atoms, window);
  } else if (managed && backend.table.netCloseWindowSupported()) {
    SendNetCloseWindow(connection, backend.root, backend.atoms, window);
  } else {
    // Destroying the window or killing its client would lose the user's
    // work without asking: such a window is left alone.
    return 0;
  }
  xcb_flush(connection);
  return xcb_connection_has_error(connection) ? 0 : 1;
}

}  // namespace platform::x11
