// The Win32 backend against the real user32. Runs without an X display under
// Wine, where top-level windows cannot be created: those cases skip, and the
// end-to-end suite runs this program again on a display.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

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
class OwnWindow : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kClass = L"QuillfenUnitTarget";
  static constexpr const wchar_t* kTitle = L"Quillfen unit target";

  void create(HWND parent) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, parent,
                                nullptr, windowClass.hInstance, nullptr);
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

struct Lookup {
  const char* className;
  const char* windowName;
  bool found;
};

TEST_F(TopLevelWindow, FindWindowAMatchesWholeTextsIgnoringCase) {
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
    EXPECT_EQ(found, lookup.found ? ToHandle(window_) : 0)
        << (lookup.className ? lookup.className : "(any)") << " / "
        << (lookup.windowName ? lookup.windowName : "(any)");
  }
}

TEST_F(MessageOnlyWindow, CloseRequestReachesOurOwnWindow) {
  // A rule may match the program's own window; its close guard handles that.
  while (CloseRequestQueued()) {
  }
  EXPECT_NE(platform::PostMessageA(ToHandle(window_), platform::kWmClose, 0, 0), 0);
  MSG message;
  ASSERT_NE(::PeekMessageW(&message, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE), 0);
  EXPECT_EQ(message.hwnd, window_);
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

TEST_F(TopLevelWindow, DestroyedWindowIsGoneFromEveryCall) {
  const WindowHandle stale = ToHandle(window_);
  ::DestroyWindow(window_);
  window_ = nullptr;
  char buffer[300];
  EXPECT_EQ(platform::FindWindowA("QuillfenUnitTarget", nullptr), 0);
  EXPECT_EQ(platform::GetClassNameA(stale, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(platform::PostMessageA(stale, platform::kWmClose, 0, 0), 0);
  platform::Rect rect{1, 2, 3, 4};
  EXPECT_FALSE(platform::GetWindowRect(stale, &rect));
  EXPECT_EQ(rect.right, 3);
}

}  // namespace
