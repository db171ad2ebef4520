#include <xcb/shape.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/x11/connection.h"
#include "platform/x11/reply.h"
#include "platform/x11/x11_desktop.h"

namespace platform::x11 {

namespace {

xcb_rectangle_t Band(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  auto clampPosition = [](std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
  };
  auto clampSize = [](std::int32_t v) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 0, UINT16_MAX));
  };
  return {clampPosition(x), clampPosition(y), clampSize(width), clampSize(height)};
}

// Four bands along the inside of the rectangle that never overlap, so that
// inverting twice restores every pixel, also when the rectangle is thinner
// than two bands.
std::vector<xcb_rectangle_t> Bands(const Rect& rect, std::int32_t width) {
  const std::int32_t w = rect.right - rect.left;
  const std::int32_t h = rect.bottom - rect.top;
  const std::int32_t top = std::min(width, h);
  const std::int32_t bottom = std::min(width, h - top);
  const std::int32_t sideHeight = h - top - bottom;
  const std::int32_t left = std::min(width, w);
  const std::int32_t right = std::min(width, w - left);
  std::vector<xcb_rectangle_t> bands;
  bands.push_back(Band(rect.left, rect.top, w, top));
  if (bottom > 0) bands.push_back(Band(rect.left, rect.bottom - bottom, w, bottom));
  if (sideHeight > 0) {
    bands.push_back(Band(rect.left, rect.top + top, left, sideHeight));
    if (right > 0) bands.push_back(Band(rect.right - right, rect.top + top, right, sideHeight));
  }
  return bands;
}

// A compositor shows the windows' offscreen copies and repaints over the
// root whenever it likes: an inverted drawing there is not seen (picom's glx
// backend repaints every frame), or is wiped by the next repaint, after which
// the erasing call would leave an inverted frame behind.
// Under a Wayland compositor the X server is XWayland, whose root is never
// shown (rootless): drawing on it shows nothing, whether or not its window
// manager claims the compositing selection (sway's does, KWin's does not).
bool CompositorRunning(xcb_connection_t* connection, const x11::Atoms& atoms) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return true;
  if (atoms.compositingManager == XCB_NONE) return false;
  const auto owner =
      x11::Await(connection, xcb_get_selection_owner(connection, atoms.compositingManager),
                 xcb_get_selection_owner_reply);
  return owner && owner->owner != XCB_NONE;
}

void InvertOnRoot(xcb_connection_t* connection, xcb_window_t root,
                  const std::vector<xcb_rectangle_t>& bands) {
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  // Values in the order of their mask bits: function, then subwindow mode.
  const std::uint32_t values[] = {XCB_GX_INVERT, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
  xcb_create_gc(connection, gc, root, XCB_GC_FUNCTION | XCB_GC_SUBWINDOW_MODE, values);
  xcb_poly_fill_rectangle(connection, root, gc, static_cast<std::uint32_t>(bands.size()),
                          bands.data());
  xcb_free_gc(connection, gc);
}

const xcb_screen_t* ScreenOf(xcb_connection_t* connection, xcb_window_t root) {
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem > 0;
       xcb_screen_next(&screens)) {
    if (screens.data->root == root) return screens.data;
  }
  return nullptr;
}

// Red, the colour of the pen the frame is drawn with on Windows.
std::uint32_t FramePixel(xcb_connection_t* connection, const xcb_screen_t& screen) {
  const auto colour = x11::Await(
      connection, xcb_alloc_color(connection, screen.default_colormap, 0xFFFF, 0, 0),
      xcb_alloc_color_reply);
  return colour ? colour->pixel : screen.white_pixel;
}

// Windows on top of everything, shown by any compositor. They take no input
// (an empty input shape), so the pointer and WindowFromPoint see through
// them, and say they are a drag-and-drop icon, which compositors give no
// shadow.
std::vector<xcb_window_t> ShowBandWindows(xcb_connection_t* connection, const x11::Backend& backend,
                                          const std::vector<xcb_rectangle_t>& bands) {
  const xcb_screen_t* screen = ScreenOf(connection, backend.root);
  if (screen == nullptr) return {};
  const std::uint32_t values[] = {FramePixel(connection, *screen), 1};
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
  std::vector<xcb_window_t> windows;
  for (const xcb_rectangle_t& band : bands) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, backend.root, band.x, band.y,
                      std::max<std::uint16_t>(band.width, 1), std::max<std::uint16_t>(band.height, 1),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (shape != nullptr && shape->present) {
      xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                           XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, backend.atoms.netWmWindowType,
                        XCB_ATOM_ATOM, 32, 1, &backend.atoms.netWmWindowTypeDnd);
    xcb_map_window(connection, window);
    windows.push_back(window);
  }
  return windows;
}

}  // namespace

void InvertScreenFrame(WindowHandle hWnd, const Rect& rect, std::int32_t width) {
  xcb_connection_t* connection = x11::Connected();
  if (connection == nullptr) return;
  x11::Backend& backend = x11::TheBackend();
  const auto framed = backend.frameBands.find(static_cast<std::uint32_t>(hWnd));
  if (framed != backend.frameBands.end()) {
    // The second call for a window takes its bands away wherever the window
    // went meanwhile, also when it is gone: nothing stays on the screen.
    for (xcb_window_t window : framed->second) xcb_destroy_window(connection, window);
    backend.frameBands.erase(framed);
  } else {
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0 || width <= 0) return;
    const std::vector<xcb_rectangle_t> bands = Bands(rect, width);
    if (CompositorRunning(connection, backend.atoms)) {
      backend.frameBands[static_cast<std::uint32_t>(hWnd)] =
          ShowBandWindows(connection, backend, bands);
    } else {
      InvertOnRoot(connection, backend.root, bands);
    }
  }
  // Wait until the server has drawn: whoever looks at the screen next sees
  // the frame.
  const auto synced =
      x11::Await(connection, xcb_get_input_focus(connection), xcb_get_input_focus_reply);
  (void)synced;
  x11::DrainEvents(std::chrono::milliseconds(10));
}

}  // namespace platform::x11
