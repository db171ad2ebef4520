#include <string>

#include "platform/common/copy_text.h"
#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/reply.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

// The picker asks ten times a second; a round trip each is cheap enough.
x11::WindowTexts ReadTexts(WindowHandle hWnd) {
  if (hWnd <= 0) return {};
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return {};
  const x11::Atoms& atoms = x11::TheBackend().atoms;
  const auto window = static_cast<xcb_window_t>(hWnd);
  x11::WindowTexts texts =
      x11::ReceiveTexts(connection, atoms, x11::RequestTexts(connection, atoms, window));
  // Events that came in while we waited would not wake the descriptor.
  x11::DrainEvents(std::chrono::milliseconds(10));
  return texts;
}

}  // namespace

bool GetCursorPos(Point* point) {
  if (point == nullptr) return false;
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return false;
  const auto pointer = x11::Await(
      connection, xcb_query_pointer(connection, x11::TheBackend().root), xcb_query_pointer_reply);
  if (!pointer) return false;
  point->x = pointer->root_x;
  point->y = pointer->root_y;
  return true;
}

WindowHandle WindowFromPoint(Point point) {
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return 0;
  const x11::Backend& backend = x11::TheBackend();
  // The root child at the point: a frame, an unmanaged window or a menu.
  const auto translated = x11::Await(
      connection,
      xcb_translate_coordinates(connection, backend.root, backend.root,
                                static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y)),
      xcb_translate_coordinates_reply);
  if (!translated || translated->child == XCB_NONE) return 0;
  // Report the client inside a frame, never the frame.
  const xcb_window_t client =
      x11::FindClientsInside(connection, backend.atoms, {translated->child}, x11::Descend::Viewable)
          .front();
  x11::DrainEvents(std::chrono::milliseconds(10));
  return static_cast<WindowHandle>(client != XCB_NONE ? client : translated->child);
}

std::int32_t GetClassNameA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const x11::WindowTexts texts = ReadTexts(hWnd);
  if (!texts.alive) return 0;
  return CopyTextOut(texts.className, buffer, size);
}

std::int32_t GetWindowTextA(WindowHandle hWnd, char* buffer, std::int32_t size) {
  const x11::WindowTexts texts = ReadTexts(hWnd);
  if (!texts.alive) return 0;
  return CopyTextOut(texts.title, buffer, size);
}

}  // namespace platform::x11
