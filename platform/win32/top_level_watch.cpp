// Top-level changes from out-of-context WinEvent hooks: the events are queued
// to this thread and the hook procedure runs from its message loop, between
// other messages, never inside a desktop call of ours.
//
// FindWindow sees hidden windows too, so a window can be found from its
// creation on: creation is hooked beside showing and title changes. Wine 8.0
// delivers only EVENT_OBJECT_CREATE to another process (measured: no
// EVENT_OBJECT_SHOW, no EVENT_OBJECT_NAMECHANGE, nothing else of the range);
// there a title change waits for the periodic sweep.
#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/desktop.h"

namespace platform {

namespace {

struct Watch {
  TopLevelChangeHandler handler = nullptr;
  void* context = nullptr;
  std::array<HWINEVENTHOOK, 3> hooks{};
  // Windows whose creation was reported and that have not been shown since:
  // their first show is the same appearance, not a second one.
  std::array<HWND, 16> created{};
  std::size_t nextCreated = 0;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

// Top-level: a child of the desktop. Controls, message-only windows and the
// caret, cursor or scroll bars (other object ids) are not.
bool IsTopLevel(HWND hWnd, LONG idObject, LONG idChild) {
  return hWnd != nullptr && idObject == OBJID_WINDOW && idChild == CHILDID_SELF &&
         ::GetAncestor(hWnd, GA_PARENT) == ::GetDesktopWindow();
}

// The input-method windows the system makes, hidden, beside each program's
// first window ("Default IME"; the text services' one on Windows): counted,
// each appearance would cost a window that ignores close requests one more.
bool IsInputMethodWindow(HWND hWnd) {
  char className[16];
  const int length = ::GetClassNameA(hWnd, className, sizeof className);
  return length > 0 &&
         (lstrcmpA(className, "IME") == 0 || lstrcmpA(className, "MSCTFIME UI") == 0);
}

// False for the first show of a window whose creation was already reported.
bool IsNews(Watch& watch, DWORD event, HWND hWnd) {
  auto known = std::find(watch.created.begin(), watch.created.end(), hWnd);
  if (event == EVENT_OBJECT_CREATE) {
    watch.created[watch.nextCreated] = hWnd;
    watch.nextCreated = (watch.nextCreated + 1) % watch.created.size();
    return true;
  }
  if (event == EVENT_OBJECT_SHOW && known != watch.created.end()) {
    *known = nullptr;
    return false;
  }
  return true;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG idChild,
                         DWORD, DWORD) {
  Watch& watch = TheWatch();
  if (watch.handler == nullptr || !IsTopLevel(hWnd, idObject, idChild)) return;
  if (IsInputMethodWindow(hWnd)) return;
  if (IsNews(watch, event, hWnd)) watch.handler(watch.context);
}

void Unhook(Watch& watch) {
  for (HWINEVENTHOOK& hook : watch.hooks) {
    if (hook != nullptr) ::UnhookWinEvent(hook);
    hook = nullptr;
  }
}

}  // namespace

bool WatchTopLevelChanges(TopLevelChangeHandler handler, void* context) {
  Watch& watch = TheWatch();
  Unhook(watch);
  watch = Watch();
  if (handler == nullptr) return true;
  watch.handler = handler;
  watch.context = context;
  // One hook per event: a range from CREATE to NAMECHANGE would also bring
  // every focus, selection and location change (the cursor moving).
  const DWORD events[] = {EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, EVENT_OBJECT_NAMECHANGE};
  bool hooked = false;
  for (std::size_t i = 0; i < watch.hooks.size(); ++i) {
    watch.hooks[i] = ::SetWinEventHook(events[i], events[i], nullptr, OnWinEvent, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    hooked = hooked || watch.hooks[i] != nullptr;
  }
  return hooked;
}

}  // namespace platform
