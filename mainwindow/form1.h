#pragma once
// Form1: the state and event handlers of Quillfen's one window, free of any
// toolkit. A front end creates the window, calls Form_Load before showing it,
// runs Timer2 and Timer3 every 500 ms from then on, Timer1 every 100 ms while
// the view asks for it, and forwards clicks, presses and close attempts here.
#include <cstdint>
#include <string>

#include "mainwindow/view.h"
#include "platform/desktop.h"
#include "settings/ini_file.h"

namespace mainwindow {

// "Quillfen V1.00": the product name and version of the build.
const std::string& ApplicationTitle();

// The two hint texts (shown in message boxes).
extern const char* const kHideHint;
extern const char* const kCloseHint;

class Form1 {
 public:
  explicit Form1(View& view) : view_(view) {}

  // The rule file is the executable's folder and "config.ini" unless given.
  void Form_Load();
  void Form_Load(const std::string& ruleFileName);

  void Command1_Click();  // Add
  void Command2_Click();  // title wildcard
  void Command3_Click();  // class-name wildcard
  void Command4_Click();  // hide

  void Image1_MouseDown();  // picker press
  void Image1_MouseUp();    // picker release

  void Timer1_Timer();  // picker inspection, 100 ms
  void Timer2_Timer();  // rule sweep, 500 ms
  void Timer3_Timer();  // Alt+Shift+Z poll, 500 ms

  // Called for every attempt to close the window; returns the cancel flag
  // (non-zero keeps the window).
  int Form_Unload();

  settings::cInifile Settings;
  platform::WindowHandle PickedWindow = 0;
  platform::WindowHandle FramedWindow = 0;
  int HideHintShown = 0;
  std::int32_t CloseAllowed = 0;

 private:
  View& view_;
};

}  // namespace mainwindow
