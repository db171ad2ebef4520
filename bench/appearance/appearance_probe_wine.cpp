// appearance_probe_wine SAMPLES TITLE
// Opens SAMPLES windows titled TITLE, one at a time at random moments, and
// prints for each the milliseconds from the call that creates and shows it to
// the WM_CLOSE that a sweeper in the same Wine prefix posts it, or "timeout"
// after 3 s. run-wine-bench.sh starts the sweepers.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <random>

namespace {

HWND awaited = nullptr;
bool closeArrived = false;

double NowMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    if (hWnd == awaited) closeArrived = true;
    return 0;  // the probe destroys it itself
  }
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

// Handles messages until `until` (milliseconds of NowMs) or, when asked,
// until the awaited window's WM_CLOSE arrives.
void Pump(double until, bool untilClose) {
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (untilClose && closeArrived) return;
    const double left = until - NowMs();
    if (left <= 0) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: appearance_probe_wine SAMPLES TITLE\n");
    return 64;
  }
  const int samples = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
  const wchar_t* title = argv[2];
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"AppearingBench";
  ::RegisterClassW(&windowClass);

  // Random moments: the 500 ms tick is met at every phase alike.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> pause(0, 499);
  for (int n = 0; n < samples; ++n) {
    Pump(NowMs() + pause(random), false);
    closeArrived = false;
    const double created = NowMs();
    awaited = ::CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 100, 100,
                                300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (awaited == nullptr) return 1;
    ::ShowWindow(awaited, SW_SHOWNORMAL);
    Pump(created + 3000, true);
    if (closeArrived) {
      std::printf("%.3f\n", NowMs() - created);
    } else {
      std::printf("timeout\n");
    }
    std::fflush(stdout);
    ::DestroyWindow(awaited);
    awaited = nullptr;
  }
  return 0;
}
