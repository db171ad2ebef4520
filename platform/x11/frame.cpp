/*
 * Stands in for the Windows calls that report a window's outer and client rectangles. The client
 * rectangle is the window's geometry placed at its origin in root coordinates. The outer one
 * widens it by the window manager's _NET_FRAME_EXTENTS or, without those, takes the root child
 * holding the window.
 */
#include "platform/x11/connection.h"
#include "platform/x11/properties.h"
#include "platform/x11/reply.h"
#include "platform/x11/window_scan.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

// HRESULT E_INVALIDARG: the caller falls back to GetWindowRect.
constexpr std::int32_t kNotKnown = static_cast<std::int32_t>(0x80070057);

// The client area of a window in root coordinates.
bool ClientRect(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, Rect* rect) {
  // Both requests go out before either reply is awaited, so the two answers share one round trip.
  const auto geometryCookie = xcb_get_geometry(connection, window);
  const auto originCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
  const auto geometry = x11::Await(connection, geometryCookie, xcb_get_geometry_reply);
  const auto origin = x11::Await(connection, originCookie, xcb_translate_coordinates_reply);
  if (!geometry || !origin) return false;
  rect->left = origin->dst_x;
  rect->top = origin->dst_y;
  // Width and height exclude the X border: an origin of (100, 50) with a 640x480 geometry gives
  // right 740 and bottom 530.
  rect->right = origin->dst_x + geometry->width;
  rect->bottom = origin->dst_y + geometry->height;
  return true;
}

// The outer edge of the root child that holds a client, its X border
// included: the frame of a window manager that publishes no extents (i3,
// twm), or the window itself where nothing reparents it (dwm, no manager).
// Only for a client or a root child; a widget inside a window has no frame.
bool HoldingFrameRect(xcb_connection_t* connection, const x11::Backend& backend,
                      xcb_window_t window, bool isClient, Rect* rect) {
  const xcb_window_t holder = x11::RootChildrenHolding(connection, backend.root, {window}).front();
  // A window that is not its own holder counts only as a client; otherwise it sits inside another
  // window and has no frame.
  if (holder == XCB_NONE || (holder != window && !isClient)) return false;
  const auto geometry =
      x11::Await(connection, xcb_get_geometry(connection, holder), xcb_get_geometry_reply);
  if (!geometry) return false;
  const std::int32_t border = geometry->border_width;
  rect->left = geometry->x;
  rect->top = geometry->y;
  // The border lies on both sides: at x 10 with width 200 and border 1, the right edge is 212.
  rect->right = geometry->x + geometry->width + 2 * border;
  rect->bottom = geometry->y + geometry->height + 2 * border;
  return true;
}

}  // namespace

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size) {
  // Only the extended frame bounds attribute is answered; anything else, a null or too small
  // buffer, or a non-positive handle gets kNotKnown.
  if (attribute != kDwmwaExtendedFrameBounds || value == nullptr || size < sizeof(Rect) ||
      hWnd <= 0) {
    return kNotKnown;
  }
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return kNotKnown;
  const x11::Backend& backend = x11::TheBackend();
  const auto window = static_cast<xcb_window_t>(hWnd);
  // At most four 32-bit items: left, right, top and bottom, the order used for the bounds below.
  const auto extentsCookie = xcb_get_property(connection, 0, window, backend.atoms.netFrameExtents,
                                              XCB_ATOM_CARDINAL, 0, 4);
  // Length zero: the reply only has to show whether the window carries WM_STATE, the mark of a
  // managed client.
  const auto wmStateCookie = xcb_get_property(connection, 0, window, backend.atoms.wmState,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
  Rect client;
  const bool haveClient = ClientRect(connection, backend.root, window, &client);
  const auto extentsReply = x11::Await(connection, extentsCookie, xcb_get_property_reply);
  const auto wmState = x11::Await(connection, wmStateCookie, xcb_get_property_reply);
  const std::vector<std::uint32_t> extents = x11::Items32(extentsReply.get());
  if (!haveClient) return kNotKnown;
  auto* bounds = static_cast<Rect*>(value);
  // Fewer than four items means no extents were published, so the root child holding the window
  // gives the bounds.
  if (extents.size() < 4) {
    Rect frame;
    if (!HoldingFrameRect(connection, backend, window, x11::HasProperty(wmState.get()), &frame)) {
      return kNotKnown;
    }
    *bounds = frame;
    return 0;
  }
  // Each extent widens its side: client left 100 with a left extent of 4 gives 96.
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

}  // namespace platform::x11
