#pragma once
// An X11 window of the helper's own process, through XWayland, as Quillfen's
// own (FLTK) window is: GNOME must report the helper's pid for it, and the
// sweep must never ask it to close.
#include <xcb/xcb.h>

#include <string>

namespace helpers {

class OwnWindow {
 public:
  OwnWindow() = default;
  ~OwnWindow();
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

  // Maps a window with WM_CLASS "quillfen,CLASS", the title as WM_NAME and
  // _NET_WM_NAME, and WM_DELETE_WINDOW in WM_PROTOCOLS, and no _NET_WM_PID,
  // as FLTK leaves it: GNOME finds the pid through the X server. 0 when
  // there is no display.
  xcb_window_t Open(const std::string& className, const std::string& title);
  int fd() const;
  // Reads what arrived; the number of WM_DELETE_WINDOW requests among it.
  int TakeCloseRequests();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t wmProtocols_ = XCB_NONE;
  xcb_atom_t wmDeleteWindow_ = XCB_NONE;
};

}  // namespace helpers
