#include <algorithm>
#include <array>

#include "platform/desktop.h"
#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/reply.h"

namespace platform {

namespace {

// HRESULT E_INVALIDARG: the caller falls back to GetWindowRect.
constexpr std::int32_t kNotKnown = static_cast<std::int32_t>(0x80070057);

// The client area of a window in root coordinates.
bool ClientRect(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, Rect* rect) {
  const auto geometryCookie = xcb_get_geometry(connection, window);
  const auto originCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
  const auto geometry = x11::Await(connection, geometryCookie, xcb_get_geometry_reply);
  const auto origin = x11::Await(connection, originCookie, xcb_translate_coordinates_reply);
  if (!geometry || !origin) return false;
  rect->left = origin->dst_x;
  rect->top = origin->dst_y;
  rect->right = origin->dst_x + geometry->width;
  rect->bottom = origin->dst_y + geometry->height;
  return true;
}

xcb_rectangle_t Band(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  auto clampPosition = [](std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
  };
  auto clampSize = [](std::int32_t v) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 0, UINT16_MAX));
  };
  return {clampPosition(x), clampPosition(y), clampSize(width), clampSize(height)};
}

}  // namespace

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size) {
  if (attribute != kDwmwaExtendedFrameBounds || value == nullptr || size < sizeof(Rect) ||
      hWnd <= 0) {
    return kNotKnown;
  }
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return kNotKnown;
  const x11::Backend& backend = x11::TheBackend();
  const auto window = static_cast<xcb_window_t>(hWnd);
  const auto extentsCookie = xcb_get_property(connection, 0, window, backend.atoms.netFrameExtents,
                                              XCB_ATOM_CARDINAL, 0, 4);
  Rect client;
  const bool haveClient = ClientRect(connection, backend.root, window, &client);
  const auto extentsReply = x11::Await(connection, extentsCookie, xcb_get_property_reply);
  const std::vector<std::uint32_t> extents = x11::Items32(extentsReply.get());
  // Without the window manager's extents the frame is unknown here.
  if (!haveClient || extents.size() < 4) return kNotKnown;
  auto* bounds = static_cast<Rect*>(value);
  bounds->left = client.left - static_cast<std::int32_t>(extents[0]);
  bounds->right = client.right + static_cast<std::int32_t>(extents[1]);
  bounds->top = client.top - static_cast<std::int32_t>(extents[2]);
  bounds->bottom = client.bottom + static_cast<std::int32_t>(extents[3]);
  return 0;
}

bool GetWindowRect(WindowHandle hWnd, Rect* rect) {
  if (hWnd <= 0 || rect == nullptr) return false;
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return false;
  Rect found;
  if (!ClientRect(connection, x11::TheBackend().root, static_cast<xcb_window_t>(hWnd), &found)) {
    return false;
  }
  *rect = found;
  return true;
}

void InvertScreenFrame(const Rect& rect, std::int32_t width) {
  const std::int32_t w = rect.right - rect.left;
  const std::int32_t h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || width <= 0) return;
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return;
  const xcb_window_t root = x11::TheBackend().root;

  // Four bands that never overlap, so that inverting twice restores every
  // pixel, also when the rectangle is thinner than two bands.
  const std::int32_t top = std::min(width, h);
  const std::int32_t bottom = std::min(width, h - top);
  const std::int32_t sideHeight = h - top - bottom;
  const std::int32_t left = std::min(width, w);
  const std::int32_t right = std::min(width, w - left);
  std::array<xcb_rectangle_t, 4> bands{};
  std::uint32_t count = 0;
  bands[count++] = Band(rect.left, rect.top, w, top);
  if (bottom > 0) bands[count++] = Band(rect.left, rect.bottom - bottom, w, bottom);
  if (sideHeight > 0) {
    bands[count++] = Band(rect.left, rect.top + top, left, sideHeight);
    if (right > 0) bands[count++] = Band(rect.right - right, rect.top + top, right, sideHeight);
  }

  const xcb_gcontext_t gc = xcb_generate_id(connection);
  // Values in the order of their mask bits: function, then subwindow mode.
  const std::uint32_t values[] = {XCB_GX_INVERT, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
  xcb_create_gc(connection, gc, root, XCB_GC_FUNCTION | XCB_GC_SUBWINDOW_MODE, values);
  xcb_poly_fill_rectangle(connection, root, gc, count, bands.data());
  xcb_free_gc(connection, gc);
  // Wait until the server has drawn: whoever looks at the screen next sees
  // the frame.
  const auto synced =
      x11::Await(connection, xcb_get_input_focus(connection), xcb_get_input_focus_reply);
  (void)synced;
  x11::DrainEvents(std::chrono::milliseconds(10));
}

}  // namespace platform
