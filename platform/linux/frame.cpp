// Frames around picked windows: X11 draws them for X windows. A native
// window gets none: a Wayland client cannot draw over other clients'
// windows, and nothing must be left on the screen.
#include "platform/common/handle_range.h"
#include "platform/x11/x11_desktop.h"

namespace platform {

namespace {
// HRESULT E_INVALIDARG: the caller falls back to GetWindowRect.
constexpr std::int32_t kNotKnown = static_cast<std::int32_t>(0x80070057);
}  // namespace

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size) {
  if (!IsXHandle(hWnd)) return kNotKnown;
  return x11::DwmGetWindowAttribute(hWnd, attribute, value, size);
}

bool GetWindowRect(WindowHandle hWnd, Rect* rect) {
  return IsXHandle(hWnd) && x11::GetWindowRect(hWnd, rect);
}

void InvertScreenFrame(WindowHandle hWnd, const Rect& rect, std::int32_t width) {
  // X11 also draws for handle 0 (nothing, as the rectangle is empty).
  if (hWnd == 0 || IsXHandle(hWnd)) x11::InvertScreenFrame(hWnd, rect, width);
}

}  // namespace platform
