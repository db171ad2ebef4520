#pragma once
// Form1: the state and event handlers of Quillfen's one window, free of any
// toolkit. A front end creates the window, calls Form_Load before showing it,
// runs Timer2 and Timer3 every 500 ms from then on, Timer1 every 100 ms while
// the view asks for it, the appearance timer when asked, and forwards clicks,
// presses and close attempts here.
#include <cstdint>
#include <string>

#include "mainwindow/view.h"
#include "picker/picker.h"
#include "platform/desktop.h"
#include "settings/ini_file.h"

namespace mainwindow {

// "Quillfen V1.00": the product name and version of the build.
const std::string& ApplicationTitle();

// The two hint texts (shown in message boxes).
extern const char* const kHideHint;
extern const char* const kCloseHint;
// Shown in the window while a pick waits for the user to activate a window.
extern const char* const kPickHint;

class Form1 {
 public:
  explicit Form1(View& view) : view_(view) {}
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // The rule file is the executable's folder and "config.ini" unless given.
  void Form_Load();
  void Form_Load(const std::string& ruleFileName);

  void Command1_Click();  // Add
  void Command2_Click();  // title wildcard
  void Command3_Click();  // class-name wildcard
  void Command4_Click();  // hide

  void Image1_MouseDown();  // picker press
  void Image1_MouseUp();    // picker release

  // Picker inspection, 100 ms; after a release over a window the desktop
  // cannot name, the wait for the user to activate the window to pick.
  void Timer1_Timer();
  void Timer2_Timer();  // rule sweep, 500 ms
  void Timer3_Timer();  // Alt+Shift+Z poll, 500 ms

  // A top-level window appeared or changed its class or title (the desktop
  // calls this from Form_Load on): one extra sweep at once, so that a window
  // a rule matches is asked to close before the next Timer2 tick. After it
  // comes a quiet time; changes inside it share one more sweep at its end.
  void TopLevelChanged();
  void AppearanceTimer_Timer();  // the quiet time is over

  // Called for every attempt to close the window; returns the cancel flag
  // (non-zero keeps the window).
  int Form_Unload();

  settings::cInifile Settings;
  platform::WindowHandle PickedWindow = 0;
  platform::WindowHandle FramedWindow = 0;
  int HideHintShown = 0;
  std::int32_t CloseAllowed = 0;

 private:
  static void onTopLevelChanged(void* form) { static_cast<Form1*>(form)->TopLevelChanged(); }
  void sweep();
  void appearanceSweep();
  void showPicked(const picker::Inspection& found);
  void stopAwaitingActivation();

  View& view_;
  bool watching_ = false;
  bool sweeping_ = false;
  bool quiet_ = false;          // the appearance timer runs
  bool changePending_ = false;  // a change came during a sweep or the quiet time
  bool awaitingActivation_ = false;  // the pick is the next window activated
  std::uint64_t activationMark_ = 0;
};

}  // namespace mainwindow
