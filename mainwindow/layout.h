#pragma once
// The main window as both front ends lay it out: the client area and, for each
// control, its kind, caption, tooltip and place in twips (1440 to the inch).
// The table order is the creation order, which is also the Tab order of the
// controls that take the focus: Text1, Command1, Text2, Text3, Command2,
// Command3, Command4.
namespace mainwindow {

enum class Control {
  Image1,
  Label1_0,
  Label1_1,
  Label1_2,
  Text1,
  Text2,
  Text3,
  Command2,
  Command3,
  Command4,
  Command1,
};

enum class ControlKind { Image, Label, TextBox, Button, DefaultButton };

struct ControlLayout {
  Control control;
  ControlKind kind;
  const char* caption;  // UTF-8
  const char* tooltip;  // nullptr for none
  int left, top, width, height;  // twips
};

inline constexpr ControlLayout kControls[] = {
    {Control::Image1, ControlKind::Image, "", nullptr, 360, 360, 480, 480},
    {Control::Label1_0, ControlKind::Label, "句柄", nullptr, 960, 255, 855, 255},
    {Control::Label1_1, ControlKind::Label, "窗口名", nullptr, 960, 495, 855, 255},
    {Control::Label1_2, ControlKind::Label, "类名", nullptr, 960, 735, 855, 255},
    {Control::Text1, ControlKind::TextBox, "", nullptr, 1680, 240, 1695, 270},
    {Control::Command1, ControlKind::DefaultButton, "添加(&A)", nullptr, 1680, 1200, 1215, 495},
    {Control::Text2, ControlKind::TextBox, "", nullptr, 1680, 480, 1695, 270},
    {Control::Text3, ControlKind::TextBox, "", nullptr, 1680, 720, 1695, 270},
    {Control::Command2, ControlKind::Button, "*", "通配窗口名", 3400, 480, 255, 255},
    {Control::Command3, ControlKind::Button, "*", "通配窗口类名", 3400, 720, 255, 255},
    {Control::Command4, ControlKind::Button, "↓", "隐藏窗口", 2880, 1200, 255, 495},
};

// Where the pick hint (Form1's kPickHint) shows while a pick waits for an
// activation: the free corner under the target picture. Only a front end
// whose desktop may wait (FLTK on Wayland) makes it.
struct HintLayout {
  int left, top, width, height;  // twips
};
inline constexpr HintLayout kPickHintPlace{120, 1110, 1500, 600};

inline constexpr int kClientWidthTwips = 4560;
inline constexpr int kClientHeightTwips = 1770;
inline constexpr int kTwipsPerInch = 1440;

// The timers' intervals.
inline constexpr int kTimer1Milliseconds = 100;  // picker inspection
inline constexpr int kTimer2Milliseconds = 500;  // rule sweep
inline constexpr int kTimer3Milliseconds = 500;  // Alt+Shift+Z poll
// The quiet time after a sweep run for a window's appearance: changes inside
// it wait for its end and share one sweep.
inline constexpr int kAppearanceQuietMilliseconds = 20;

}  // namespace mainwindow
