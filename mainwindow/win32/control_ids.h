#pragma once
// The child-window ids of the main window's controls, and its timers' ids.
#include <windows.h>

#include "mainwindow/layout.h"

namespace mainwindow::win32 {

// Command1 is IDOK so that the dialog manager presses it for Enter. The others
// count up from 100 in the order of Control, clear of IDCANCEL, which Esc
// sends and nothing answers.
constexpr int IdOf(Control control) {
  return control == Control::Command1 ? IDOK : 100 + static_cast<int>(control);
}

enum TimerId : UINT_PTR { kTimer1 = 1, kTimer2, kTimer3, kAppearanceTimer };

}  // namespace mainwindow::win32
