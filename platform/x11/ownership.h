#pragma once
// Whether a window belongs to this process: the main window lives on FLTK's
// own Xlib connection, its message boxes too, the frame bands on ours; the
// sweep and Add must never ask any of them to close.
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace platform::x11 {

struct Atoms;

// Pipelined like the texts: request for many windows, then receive.
struct OwnerCookies {
  bool askedServer = false;
  xcb_res_query_client_ids_cookie_t clientIds{};
  xcb_get_property_cookie_t pid{};
  xcb_get_property_cookie_t machine{};
};

// The X-Resource extension tells the process of the client that created the
// window, whatever the window says about itself. Where the server has no
// such extension, or does not know the process (a client over TCP),
// _NET_WM_PID and WM_CLIENT_MACHINE decide, as Xlib and FLTK set them.
OwnerCookies RequestOwner(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window);
bool ReceiveOwnedByUs(xcb_connection_t* connection, const OwnerCookies& cookies);

}  // namespace platform::x11
