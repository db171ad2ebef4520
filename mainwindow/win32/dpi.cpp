/*
 * Finds a window's DPI and, for it, turns twips into pixels, a frame into an outer rectangle, and
 * the system message font into a sized font. Each newer user32 function is looked up once by name
 * and kept in a function-local static. When a lookup finds nothing or the call fails, the older
 * system-DPI call is used instead, and the font height is rescaled by hand.
 */
#include "mainwindow/win32/dpi.h"

#include "mainwindow/layout.h"

namespace mainwindow::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// Yields null when user32 has no such export, so every caller checks before calling.
template <typename Fn>
Fn user32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The DPI that metrics of the DPI-unaware calls are scaled for.
UINT systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A non-positive result falls back to 96, so callers never scale by zero.
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    // A result of 0 falls through to the system DPI.
    if (dpi != 0) return dpi;
  }
  return systemDpi();
}

// MulDiv rounds to the nearest pixel: 255 twips at 120 DPI is 255*120/1440 = 21.25, giving 21.
int TwipsToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch); }

RECT OuterRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustForDpi = user32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, clientWidth, clientHeight};
  // Without the per-DPI call, AdjustWindowRectEx measures the frame at the system DPI instead.
  if (adjustForDpi == nullptr || !adjustForDpi(&rect, style, FALSE, exStyle, dpi))
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return rect;
}

HFONT CreateMessageFont(UINT dpi) {
  static const auto parametersForDpi =
      user32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parametersForDpi != nullptr &&
      parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The unaware call gives a height for the system DPI, so it is scaled by dpi/system: -12 at 96
  // becomes -18 at 144, sign kept.
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace mainwindow::win32
