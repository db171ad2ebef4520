/*
 * Opens a private XCB connection for one test window, maps it with its class and title, and then
 * counts the window manager's close requests as events are polled. Open must come first: before
 * it, fd() gives -1 and TakeCloseRequests gives 0. The destructor disconnects, which also takes
 * the window away.
 */
#include "own_window.h"

#include <cstdlib>

#include "../x11/xcb_display.h"

namespace helpers {

namespace {

// The length is in bytes at format 8, so embedded NULs are kept and no terminating NUL is sent.
void SetText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<std::uint32_t>(text.size()), text.data());
}

}  // namespace

OwnWindow::~OwnWindow() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_window_t OwnWindow::Open(const std::string& className, const std::string& title) {
  const xcb_screen_t* screen = nullptr;
  connection_ = ConnectDisplay("quillfen_gnome_sweeper", &screen);
  if (connection_ == nullptr) return 0;
  window_ = xcb_generate_id(connection_);
  // Values go in the order of the mask bits: the back pixel comes before the event mask.
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                    values);
  // WM_CLASS holds two NUL-terminated strings, instance then class; appending '\0' to std::string
  // keeps the NULs inside the size that SetText sends.
  const std::string wmClass = std::string("quillfen") + '\0' + className + '\0';
  SetText(connection_, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
  SetText(connection_, window_, XCB_ATOM_WM_NAME, Intern(connection_, "UTF8_STRING"), title);
  SetText(connection_, window_, Intern(connection_, "_NET_WM_NAME"), Intern(connection_, "UTF8_STRING"),
          title);
  wmProtocols_ = Intern(connection_, "WM_PROTOCOLS");
  wmDeleteWindow_ = Intern(connection_, "WM_DELETE_WINDOW");
  // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes a window manager ask by client message rather
  // than end the connection.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, wmProtocols_, XCB_ATOM_ATOM, 32, 1,
                      &wmDeleteWindow_);
  xcb_map_window(connection_, window_);
  // Flushes so every request reaches the server before the id is handed back.
  xcb_flush(connection_);
  return window_;
}

int OwnWindow::fd() const { return connection_ != nullptr ? xcb_get_file_descriptor(connection_) : -1; }

int OwnWindow::TakeCloseRequests() {
  if (connection_ == nullptr) return 0;
  int requests = 0;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The 0x7F mask drops the bit that marks events sent by another client, which is how client
    // messages arrive.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->type == wmProtocols_ && message->data.data32[0] == wmDeleteWindow_) ++requests;
    }
    // Each event from xcb_poll_for_event is malloc'ed and belongs to the caller.
    std::free(event);
  }
  return requests;
}

}  // namespace helpers
