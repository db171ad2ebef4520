// quillfen_frame_probe HWND FLAG-DIR
// Calls picker::InvertWindowFrame(HWND) once each time a file named draw1,
// draw2, ... appears in FLAG-DIR, and prints "drawn N <dwm result> <window
// rectangle>" after each call; a file named quit ends it. Under Wine, drawing
// on the screen reaches the X server only from a process that has a window
// and pumps messages: the probe keeps a small window of its own, shown at
// X,Y of its third argument (default 1180,700) away from the target.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "picker/picker.h"
#include "platform/desktop.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollIntervalMs = 50;

struct Probe {
  platform::WindowHandle target = 0;
  std::wstring flagDir;
  int drawn = 0;
};

bool FlagExists(const Probe& probe, const std::wstring& name) {
  const std::wstring path = probe.flagDir + L"\\" + name;
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Poll(HWND window, Probe& probe) {
  if (FlagExists(probe, L"quit")) {
    ::DestroyWindow(window);
    return;
  }
  if (!FlagExists(probe, L"draw" + std::to_wstring(probe.drawn + 1))) return;
  picker::InvertWindowFrame(probe.target);
  ++probe.drawn;
  platform::Rect bounds;
  const std::int32_t dwm = platform::DwmGetWindowAttribute(
      probe.target, platform::kDwmwaExtendedFrameBounds, &bounds, sizeof bounds);
  platform::Rect rect;
  platform::GetWindowRect(probe.target, &rect);
  std::printf("drawn %d %ld %ld %ld %ld %ld\n", probe.drawn, static_cast<long>(dwm),
              static_cast<long>(rect.left), static_cast<long>(rect.top),
              static_cast<long>(rect.right), static_cast<long>(rect.bottom));
  std::fflush(stdout);
}

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_TIMER && wParam == kPollTimer) {
    auto* probe = reinterpret_cast<Probe*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (probe != nullptr) Poll(hWnd, *probe);
    return 0;
  } else if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quillfen_frame_probe HWND FLAG-DIR [X,Y]\n");
    return 2;
  }
  Probe probe;
  probe.target = static_cast<platform::WindowHandle>(std::wcstol(argv[1], nullptr, 10));
  probe.flagDir = argv[2];
  long x = 1180, y = 700;
  if (argc > 3) std::swscanf(argv[3], L"%ld,%ld", &x, &y);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"QuillfenFrameProbe";
  ::RegisterClassW(&windowClass);
  const HWND window =
      ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"frame probe", WS_POPUP,
                        x, y, 60, 60, nullptr, nullptr, windowClass.hInstance, &probe);
  if (window == nullptr || ::SetTimer(window, kPollTimer, kPollIntervalMs, nullptr) == 0) {
    std::fprintf(stderr, "frame probe: no window (error %lu)\n", ::GetLastError());
    return 1;
  }
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window);
  std::printf("ready\n");
  std::fflush(stdout);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}
