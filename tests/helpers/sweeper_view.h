#pragma once
// Form1 without a window, for the sweeper helpers: every view call does
// nothing but the appearance timer, which the helper's own loop runs.
#include <functional>
#include <string>

#include "mainwindow/view.h"

namespace helpers {

class SweeperView final : public mainwindow::View {
 public:
  std::function<void(int milliseconds)> startAppearanceTimer;

  void SetCaption(const std::string&) override {}
  std::string GetText(mainwindow::TextBox) const override { return {}; }
  void SetText(mainwindow::TextBox, const std::string&) override {}
  void ShowPicture(mainwindow::Picture) override {}
  void SetDragCursor(bool) override {}
  void SetTimer1(bool) override {}
  void StartAppearanceTimer(int milliseconds) override {
    if (startAppearanceTimer) startAppearanceTimer(milliseconds);
  }
  void MessageBox(const std::string&, mainwindow::MessageIcon) override {}
  void SetVisible(bool) override {}
  void ShowPickHint(bool) override {}
};

// Which of the program's two sweeps a sweeper runs: Timer2's 500 ms tick,
// the extra sweep on appearance, or both as the program does.
struct SweepModes {
  bool tick = true;
  bool appearance = false;
};

// "--appearance" adds the extra sweep, "--appearance-only" drops the tick.
inline bool ParseSweepMode(const std::string& arg, SweepModes* modes) {
  if (arg == "--appearance") {
    *modes = {true, true};
  } else if (arg == "--appearance-only") {
    *modes = {false, true};
  } else {
    return false;
  }
  return true;
}

}  // namespace helpers
