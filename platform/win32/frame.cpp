#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/handle.h"

namespace platform {

namespace {

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// Importing dwmapi statically would stop the exe from starting where the DLL
// is missing. dwmapi is a KnownDLL, so the plain search cannot pick up a copy
// planted beside the exe. The module stays loaded for the rest of the run.
DwmGetWindowAttributeFn LoadDwmGetWindowAttribute() {
  const HMODULE dwmapi = ::LoadLibraryW(L"dwmapi.dll");
  if (dwmapi == nullptr) return nullptr;
  return reinterpret_cast<DwmGetWindowAttributeFn>(
      reinterpret_cast<void*>(::GetProcAddress(dwmapi, "DwmGetWindowAttribute")));
}

bool Selected(HGDIOBJ previous) { return previous != nullptr && previous != HGDI_ERROR; }

}  // namespace

std::int32_t DwmGetWindowAttribute(WindowHandle hWnd, std::uint32_t attribute, void* value,
                                   std::uint32_t size) {
  static const DwmGetWindowAttributeFn query = LoadDwmGetWindowAttribute();
  if (query == nullptr) return static_cast<std::int32_t>(E_NOTIMPL);
  return static_cast<std::int32_t>(query(win32::ToHwnd(hWnd), attribute, value, size));
}

bool GetWindowRect(WindowHandle hWnd, Rect* rect) {
  RECT bounds{};
  if (!::GetWindowRect(win32::ToHwnd(hWnd), &bounds)) return false;
  *rect = Rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  return true;
}

// The handle is not needed: inverting the screen is always seen on Windows.
void InvertScreenFrame(WindowHandle, const Rect& rect, std::int32_t width) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return;
  const int previousMode = ::SetROP2(screen, R2_NOT);
  const HPEN pen = ::CreatePen(PS_INSIDEFRAME, width, RGB(255, 0, 0));
  const HGDIOBJ previousPen = pen != nullptr ? ::SelectObject(screen, pen) : nullptr;
  const HGDIOBJ previousBrush = ::SelectObject(screen, ::GetStockObject(NULL_BRUSH));
  // Without our pen the context's default pen would invert a 1-pixel outline,
  // and without the hollow brush the default white brush would invert the
  // whole interior: draw only with both in place, or leave the screen alone.
  if (previousMode != 0 && Selected(previousPen) && Selected(previousBrush)) {
    ::Rectangle(screen, rect.left, rect.top, rect.right, rect.bottom);
  }
  if (Selected(previousBrush)) ::SelectObject(screen, previousBrush);
  if (Selected(previousPen)) ::SelectObject(screen, previousPen);
  if (pen != nullptr) ::DeleteObject(pen);
  if (previousMode != 0) ::SetROP2(screen, previousMode);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace platform
