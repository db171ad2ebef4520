#pragma once
// The controls of the main window: ids, kinds, captions, tooltips and places
// in twips. The table order is the creation order, which is also the Tab order
// of the WS_TABSTOP controls: Text1, Command1, Text2, Text3, Command2,
// Command3, Command4.
#include <windows.h>

#include <span>

namespace mainwindow::win32 {

// Command1 is IDOK so that the dialog manager presses it for Enter. Ids stay
// clear of IDCANCEL, which Esc sends and nothing answers.
enum ControlId : int {
  kCommand1 = IDOK,
  kImage1 = 100,
  kLabel1_0,
  kLabel1_1,
  kLabel1_2,
  kText1,
  kText2,
  kText3,
  kCommand2,
  kCommand3,
  kCommand4,
};

enum class ControlKind { Image, Label, TextBox, Button, DefaultButton };

struct ControlSpec {
  ControlId id;
  ControlKind kind;
  const wchar_t* caption;
  const wchar_t* tooltip;  // nullptr for none
  int left, top, width, height;  // twips
};

std::span<const ControlSpec> Controls();

// The client area, in twips.
inline constexpr int kClientWidthTwips = 4560;
inline constexpr int kClientHeightTwips = 1770;

}  // namespace mainwindow::win32
