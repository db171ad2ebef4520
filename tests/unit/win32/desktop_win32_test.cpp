// The Win32 backend against the real user32. Runs without an X display under
// Wine, where top-level windows cannot be created: those cases skip, and the
// end-to-end suite runs this program again on a display, with the target
// helper's path in QUILLFEN_TARGET_EXE for the cases that need a window of
// another process (the backend passes over and never closes our own).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "platform/desktop.h"

namespace {

using platform::WindowHandle;

WindowHandle ToHandle(HWND hWnd) { return HandleToLong(hWnd); }

// A close request that leaked into our own queue (a post to handle 0 is a
// thread message to the caller).
bool CloseRequestQueued() {
  MSG message;
  return ::PeekMessageW(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
}

TEST(FindWindowA, BothSidesWildcardFindsNothing) {
  // user32 itself answers (NULL, NULL) with the topmost window.
  EXPECT_EQ(platform::FindWindowA(nullptr, nullptr), 0);
}

struct RefusedTarget {
  const char* name;
  HWND hWnd;
};

void PrintTo(const RefusedTarget& target, std::ostream* out) { *out << target.name; }

class PostMessageARefuses : public ::testing::TestWithParam<RefusedTarget> {};

TEST_P(PostMessageARefuses, TargetsThatAreNotOneWindow) {
  const HWND target = GetParam().hWnd;
  if (target == nullptr && std::strcmp(GetParam().name, "no window") != 0) {
    GTEST_SKIP() << "this system has no " << GetParam().name;
  }
  while (CloseRequestQueued()) {
  }
  EXPECT_EQ(platform::PostMessageA(ToHandle(target), platform::kWmClose, 0, 0), 0);
  EXPECT_FALSE(CloseRequestQueued());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PostMessageARefuses,
    ::testing::Values(RefusedTarget{"no window", nullptr},
                      RefusedTarget{"broadcast", HWND_BROADCAST},
                      RefusedTarget{"desktop window", ::GetDesktopWindow()},
                      RefusedTarget{"shell window", ::GetShellWindow()}),
    [](const ::testing::TestParamInfo<RefusedTarget>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

TEST(Inspection, NoWindowGivesEmptyTexts) {
  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::GetClassNameA(0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(platform::GetWindowTextA(0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(platform::GetClassNameA(0, nullptr, 0), 0);
}

TEST(Frame, NoWindowHasNoBounds) {
  platform::Rect rect{1, 2, 3, 4};
  EXPECT_NE(platform::DwmGetWindowAttribute(0, platform::kDwmwaExtendedFrameBounds, &rect,
                                            sizeof rect),
            0);
  EXPECT_FALSE(platform::GetWindowRect(0, &rect));
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.bottom, 4);
}

// A hidden window of this process. A message-only one needs no display even
// under Wine; a top-level one (what FindWindow lists, hidden ones included)
// needs X there, and its cases skip without one.
// A hidden window of this process at 10,20 sized 300x200.
HWND CreateOwnWindow(const wchar_t* className, const wchar_t* title, HWND parent) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  ::RegisterClassW(&windowClass);
  return ::CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, parent,
                           nullptr, windowClass.hInstance, nullptr);
}

class OwnWindow : public ::testing::Test {
 protected:
  void create(HWND parent) {
    window_ = CreateOwnWindow(L"QuillfenUnitTarget", L"Quillfen unit target", parent);
  }
  void TearDown() override {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }

  HWND window_ = nullptr;
};

class MessageOnlyWindow : public OwnWindow {
 protected:
  void SetUp() override {
    create(HWND_MESSAGE);
    ASSERT_NE(window_, nullptr);
  }
};

class TopLevelWindow : public OwnWindow {
 protected:
  void SetUp() override {
    create(nullptr);
    if (window_ == nullptr) GTEST_SKIP() << "no top-level window without a display here";
  }
};

TEST_F(MessageOnlyWindow, OurOwnWindowIsNeverSentACloseRequest) {
  // A rule or a pick naming Quillfen itself would end it at every start.
  while (CloseRequestQueued()) {
  }
  EXPECT_EQ(platform::PostMessageA(ToHandle(window_), platform::kWmClose, 0, 0), 0);
  MSG message;
  EXPECT_EQ(::PeekMessageW(&message, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE), 0);
}

TEST_F(MessageOnlyWindow, TextsAreCutToTheBuffer) {
  char buffer[300];
  EXPECT_EQ(platform::GetClassNameA(ToHandle(window_), buffer, sizeof buffer), 18);
  EXPECT_STREQ(buffer, "QuillfenUnitTarget");
  EXPECT_EQ(platform::GetWindowTextA(ToHandle(window_), buffer, sizeof buffer), 20);
  EXPECT_STREQ(buffer, "Quillfen unit target");
  EXPECT_EQ(platform::GetWindowTextA(ToHandle(window_), buffer, 9), 8);
  EXPECT_STREQ(buffer, "Quillfen");
}

TEST_F(TopLevelWindow, WindowRectangleIsTheWindowsPlace) {
  platform::Rect rect;
  ASSERT_TRUE(platform::GetWindowRect(ToHandle(window_), &rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 310);
  EXPECT_EQ(rect.bottom, 220);
}

// A shown top-level window of another process: the target helper.
class TargetProcess : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "QuillfenUnitTarget";
  static constexpr const char* kTitle = "Quillfen unit target";

  void SetUp() override {
    const char* exe = std::getenv("QUILLFEN_TARGET_EXE");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "QUILLFEN_TARGET_EXE names no target helper";
    std::string command = std::string("\"") + exe + "\" --class " + kClass + " --title \"" +
                          kTitle + "\" --at 10,20,300,200";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process_))
        << "cannot start " << exe;
    // The window can be found before it is shown; being shown is what counts
    // here, as for a user's window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      HWND found = ::FindWindowA(kClass, kTitle);
      DWORD owner = 0;
      if (found != nullptr && ::GetWindowThreadProcessId(found, &owner) &&
          owner == process_.dwProcessId && ::IsWindowVisible(found)) {
        target_ = found;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the target helper showed no window within 30 s";
  }

  void TearDown() override {
    if (process_.hProcess == nullptr) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 0);
      ::WaitForSingleObject(process_.hProcess, 10000);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }

  HWND createOwnWindow(const wchar_t* className, const wchar_t* title) {
    own_ = CreateOwnWindow(className, title, nullptr);
    return own_;
  }

  PROCESS_INFORMATION process_{};
  HWND target_ = nullptr;
  HWND own_ = nullptr;
};

struct Lookup {
  const char* className;
  const char* windowName;
  bool found;
};

TEST_F(TargetProcess, FindWindowAMatchesWholeTextsIgnoringCase) {
  const Lookup lookups[] = {
      {"QuillfenUnitTarget", nullptr, true},
      {"quillfenunittarget", nullptr, true},
      {nullptr, "Quillfen unit target", true},
      {nullptr, "QUILLFEN UNIT TARGET", true},
      {"QuillfenUnitTarget", "Quillfen unit target", true},
      {"QuillfenUnit", nullptr, false},
      {nullptr, "Quillfen unit", false},
      {"QuillfenUnitTarget", "another title", false},
  };
  for (const Lookup& lookup : lookups) {
    const WindowHandle found = platform::FindWindowA(lookup.className, lookup.windowName);
    EXPECT_EQ(found, lookup.found ? ToHandle(target_) : 0)
        << (lookup.className ? lookup.className : "(any)") << " / "
        << (lookup.windowName ? lookup.windowName : "(any)");
  }
}

TEST_F(TargetProcess, LookupPassesOverOurOwnWindows) {
  // Our window with the target's names, above it in the Z order: user32
  // finds ours first, the backend walks on to the target.
  ASSERT_NE(createOwnWindow(L"QuillfenUnitTarget", L"Quillfen unit target"), nullptr);
  ::SetWindowPos(own_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(::FindWindowA(kClass, kTitle), own_);
  EXPECT_EQ(platform::FindWindowA(kClass, kTitle), ToHandle(target_));
  EXPECT_EQ(platform::FindWindowA(nullptr, kTitle), ToHandle(target_));
  EXPECT_EQ(platform::PostMessageA(ToHandle(own_), platform::kWmClose, 0, 0), 0);
  ::DestroyWindow(own_);
  // Only our own window matches: nothing is found.
  ASSERT_NE(createOwnWindow(L"QuillfenUnitOwn", L"Quillfen unit own"), nullptr);
  ASSERT_EQ(::FindWindowA("QuillfenUnitOwn", nullptr), own_);
  EXPECT_EQ(platform::FindWindowA("QuillfenUnitOwn", nullptr), 0);
  EXPECT_EQ(platform::FindWindowA(nullptr, "Quillfen unit own"), 0);
  ::DestroyWindow(own_);
}

TEST_F(TargetProcess, ClosedWindowIsGoneFromEveryCall) {
  const WindowHandle target = ToHandle(target_);
  ASSERT_NE(platform::PostMessageA(target, platform::kWmClose, 0, 0), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::IsWindow(target_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(::IsWindow(target_)) << "the target did not close on WM_CLOSE";
  char buffer[300];
  EXPECT_EQ(platform::FindWindowA(kClass, nullptr), 0);
  EXPECT_EQ(platform::GetClassNameA(target, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(platform::PostMessageA(target, platform::kWmClose, 0, 0), 0);
  platform::Rect rect{1, 2, 3, 4};
  EXPECT_FALSE(platform::GetWindowRect(target, &rect));
  EXPECT_EQ(rect.right, 3);
}

}  // namespace
