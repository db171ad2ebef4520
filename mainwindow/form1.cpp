#include "mainwindow/form1.h"

#include "mainwindow/app_title.h"
#include "mainwindow/layout.h"
#include "picker/picker.h"
#include "rules/rule_store.h"
#include "rules/sweep.h"

namespace mainwindow {

const char* const kHideHint = "隐藏窗口后，使用热键 ALT+SHIFT+Z 呼出";
const char* const kCloseHint = "隐藏窗口请点击小箭头！";
const char* const kPickHint = "请单击要选取的窗口";

const std::string& ApplicationTitle() {
  static const std::string title = kApplicationTitle;
  return title;
}

Form1::~Form1() {
  if (watching_) platform::WatchTopLevelChanges(nullptr, nullptr);
}

void Form1::Form_Load() { Form_Load(rules::RuleFileName()); }

void Form1::Form_Load(const std::string& ruleFileName) {
  view_.ShowPicture(Picture::Idle);
  rules::OpenRuleStore(Settings, ruleFileName);
  view_.SetCaption(ApplicationTitle());
  platform::WatchTopLevelChanges(&Form1::onTopLevelChanged, this);
  watching_ = true;
}

void Form1::Command1_Click() {
  // Add settles the pick: a window activated later must not change it.
  stopAwaitingActivation();
  platform::PostMessageA(PickedWindow, platform::kWmClose, 0, 0);
  rules::AppendRule(Settings, view_.GetText(TextBox::Text3), view_.GetText(TextBox::Text2));
}

void Form1::Command2_Click() { view_.SetText(TextBox::Text2, std::string()); }

void Form1::Command3_Click() { view_.SetText(TextBox::Text3, std::string()); }

void Form1::Command4_Click() {
  if (HideHintShown == 0) {
    view_.MessageBox(kHideHint, MessageIcon::Information);
    HideHintShown = 1;
    CloseAllowed = 1;
  }
  view_.SetVisible(false);
}

void Form1::Image1_MouseDown() {
  stopAwaitingActivation();
  view_.ShowPicture(Picture::Dragging);
  view_.SetDragCursor(true);
  FramedWindow = 0;
  view_.SetTimer1(true);
}

void Form1::Image1_MouseUp() {
  view_.ShowPicture(Picture::Idle);
  view_.SetDragCursor(false);
  view_.SetTimer1(false);
  picker::InvertWindowFrame(FramedWindow);
  // Released over a window the desktop cannot name (a native Wayland window
  // where the compositor does not tell where windows lie): the window the
  // user activates next is the pick. Until then nothing is picked.
  if (platform::PickByActivationNeeded(&activationMark_)) {
    awaitingActivation_ = true;
    showPicked(picker::Inspection());
    view_.ShowPickHint(true);
    view_.SetTimer1(true);
  }
}

void Form1::Timer1_Timer() {
  if (awaitingActivation_) {
    const platform::WindowHandle activated = platform::ActivatedWindowSince(activationMark_);
    if (activated == 0) return;
    stopAwaitingActivation();
    // No frame: the desktop that cannot name the window under the pointer
    // cannot draw around it either.
    showPicked(picker::Inspect(activated));
    return;
  }
  showPicked(picker::InspectWindowUnderCursor());
  if (FramedWindow != PickedWindow) {
    picker::InvertWindowFrame(FramedWindow);
    picker::InvertWindowFrame(PickedWindow);
    FramedWindow = PickedWindow;
  }
}

void Form1::showPicked(const picker::Inspection& found) {
  PickedWindow = found.window;
  view_.SetText(TextBox::Text1, std::to_string(PickedWindow));
  view_.SetText(TextBox::Text3, found.className);
  view_.SetText(TextBox::Text2, found.title);
}

void Form1::stopAwaitingActivation() {
  if (!awaitingActivation_) return;
  awaitingActivation_ = false;
  view_.ShowPickHint(false);
  view_.SetTimer1(false);
}

void Form1::Timer2_Timer() {
  sweep();
  if (changePending_ && !quiet_) appearanceSweep();
}

void Form1::TopLevelChanged() {
  if (sweeping_ || quiet_) {
    changePending_ = true;
    return;
  }
  appearanceSweep();
}

void Form1::AppearanceTimer_Timer() {
  quiet_ = false;
  if (changePending_) appearanceSweep();
}

void Form1::sweep() {
  sweeping_ = true;
  rules::SweepTick(Settings);
  // The lookups read what the window system said meanwhile, and on X11 that
  // no longer wakes the event loop: hear it now. A change it tells of was
  // perhaps too late for the rules already looked up, so it is pending.
  platform::PumpDesktopEvents();
  sweeping_ = false;
}

// The quiet time starts when the sweep ends, so extra sweeps start at least
// that far apart however long one takes.
void Form1::appearanceSweep() {
  changePending_ = false;
  quiet_ = true;
  sweep();
  view_.StartAppearanceTimer(kAppearanceQuietMilliseconds);
}

void Form1::Timer3_Timer() {
  const int down = (platform::GetAsyncKeyState(platform::kVkShift) & 0x8000) &
                   (platform::GetAsyncKeyState(platform::kVkMenu) & 0x8000) &
                   (platform::GetAsyncKeyState(platform::kVkZ) & 0x8000);
  if (down != 0) view_.SetVisible(true);
}

int Form1::Form_Unload() {
  if (CloseAllowed == 0) {
    CloseAllowed = 1;
    view_.MessageBox(kCloseHint, MessageIcon::None);
    return 1;
  }
  return 0;
}

}  // namespace mainwindow
