// quillfen_target --class NAME --title TITLE [--ignore-close] [--log FILE]
//                 [--at X,Y,W,H] [--retitle MS TITLE]
// A shown top-level window that end-to-end tests aim rules at. It writes
// "ready <hwnd>" (stdout and log) once shown, and "close <GetTickCount64>" to
// the log for every WM_CLOSE it receives. It then closes, or with
// --ignore-close stays and keeps counting. With --retitle it takes the new
// title MS milliseconds after it was shown and logs "retitled".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Posted by wmain once the window has been shown; its handler prints and logs the ready line and
// starts the retitle timer, so neither happens before the show is processed.
constexpr UINT kShownMessage = WM_APP + 1;
constexpr UINT_PTR kRetitleTimer = 1;

struct Options {
  std::wstring className = L"QuillfenTarget";
  std::wstring title = L"Quillfen target";
  std::wstring logFile;
  bool ignoreClose = false;
  // Stored as left, top, right, bottom: the default is a 320 by 200 window at 100,100, and --at
  // replaces it.
  RECT placement{100, 100, 420, 300};
  // Negative means no retitle; any value from 0 up starts the one-shot retitle timer when the
  // window is shown.
  int retitleAfterMs = -1;
  std::wstring newTitle;
};

// Keeps options_ by reference, so the Options passed in must outlive the window. The log is opened
// in append mode, so several runs can share one file.
class TargetWindow {
 public:
  explicit TargetWindow(const Options& options) : options_(options) {
    if (!options.logFile.empty()) log_ = ::_wfopen(options.logFile.c_str(), L"ab");
  }
  ~TargetWindow() {
    if (log_ != nullptr) std::fclose(log_);
  }

  // The object pointer comes from the last argument of CreateWindowExW and is saved at
  // WM_NCCREATE. Any message that arrives before that finds no pointer and goes straight to
  // DefWindowProcW.
  static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TargetWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hWnd, msg, wParam, lParam);
    return self->handle(hWnd, msg, wParam, lParam);
  }

 private:
  LRESULT handle(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case kShownMessage:
        note("ready %ld", HandleToLong(hWnd));
        std::printf("ready %ld\n", HandleToLong(hWnd));
        std::fflush(stdout);
        if (options_.retitleAfterMs >= 0) {
          ::SetTimer(hWnd, kRetitleTimer, static_cast<UINT>(options_.retitleAfterMs), nullptr);
        }
        return 0;
      case WM_TIMER:
        // Any other timer falls through to DefWindowProcW.
        if (wParam != kRetitleTimer) break;
        ::KillTimer(hWnd, kRetitleTimer);
        ::SetWindowTextW(hWnd, options_.newTitle.c_str());
        note("retitled");
        return 0;
      // Returning 0 here keeps DefWindowProcW from destroying the window, so with --ignore-close
      // every further WM_CLOSE is logged again.
      case WM_CLOSE:
        note("close %llu", static_cast<unsigned long long>(::GetTickCount64()));
        if (!options_.ignoreClose) ::DestroyWindow(hWnd);
        return 0;
      case WM_DESTROY:
        note("destroyed");
        ::PostQuitMessage(0);
        return 0;
      // Clearing the pointer means nothing after the last message can reach the TargetWindow,
      // whose lifetime ends with wmain.
      case WM_NCDESTROY:
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        break;
    }
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
  }

  // Writes a printf-style line to the log and flushes it, so a test reading the file sees each
  // line at once; without --log it does nothing.
  template <typename... Args>
  void note(const char* format, Args... args) {
    if (log_ == nullptr) return;
    std::fprintf(log_, format, args...);
    std::fputc('\n', log_);
    std::fflush(log_);
  }

  const Options& options_;
  FILE* log_ = nullptr;
};

// Returns false on any unknown argument or an option missing its value, which wmain turns into the
// usage text and exit 2. --retitle needs two values after it.
bool ParseOptions(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == L"--ignore-close") {
      options.ignoreClose = true;
    } else if (arg == L"--class" && hasValue) {
      options.className = argv[++i];
    } else if (arg == L"--title" && hasValue) {
      options.title = argv[++i];
    } else if (arg == L"--retitle" && i + 2 < argc) {
      options.retitleAfterMs = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
      options.newTitle = argv[++i];
    } else if (arg == L"--log" && hasValue) {
      options.logFile = argv[++i];
    } else if (arg == L"--at" && hasValue) {
      long x = 0, y = 0, w = 0, h = 0;
      // Width and height become right and bottom: "--at 10,20,300,200" gives RECT{10,20,310,220}.
      // Fewer than four numbers rejects the whole command line.
      if (std::swscanf(argv[++i], L"%ld,%ld,%ld,%ld", &x, &y, &w, &h) != 4) return false;
      options.placement = RECT{x, y, x + w, y + h};
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: quillfen_target --class NAME --title TITLE [--ignore-close] "
                 "[--log FILE] [--at X,Y,W,H] [--retitle MS TITLE]\n");
    return 2;
  }
  TargetWindow target(options);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TargetWindow::Proc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = options.className.c_str();
  if (::RegisterClassW(&windowClass) == 0) {
    std::fprintf(stderr, "target: RegisterClass failed (error %lu)\n", ::GetLastError());
    return 1;
  }
  // Width and height are taken back out of the stored rectangle for CreateWindowExW.
  const RECT& at = options.placement;
  const HWND window = ::CreateWindowExW(
      0, options.className.c_str(), options.title.c_str(), WS_OVERLAPPEDWINDOW, at.left, at.top,
      at.right - at.left, at.bottom - at.top, nullptr, nullptr, windowClass.hInstance, &target);
  if (window == nullptr) {
    std::fprintf(stderr, "target: CreateWindow failed (error %lu)\n", ::GetLastError());
    return 1;
  }
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
  // Readiness is announced from the queue, after the show has been handled.
  ::PostMessageW(window, kShownMessage, 0, 0);

  MSG message;
  // Ends when WM_DESTROY's PostQuitMessage makes GetMessageW return 0, or when GetMessageW fails
  // and returns -1.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
