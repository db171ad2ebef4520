/*
 * Stands in for the window's view: each override stores what Form1 sends in a public field, and
 * tests read those fields or write the boxes' texts before calling Form1.
 */
#pragma once
// A view that remembers what Form1 asked of it.
#include <array>
#include <string>
#include <vector>

#include "mainwindow/view.h"

namespace fake {

class View : public mainwindow::View {
 public:
  struct Message {
    std::string text;
    mainwindow::MessageIcon icon;
  };

  void SetCaption(const std::string& text) override { caption = text; }
  std::string GetText(mainwindow::TextBox box) const override {
    // The TextBox value indexes texts, which holds three boxes.
    return texts[static_cast<int>(box)];
  }
  void SetText(mainwindow::TextBox box, const std::string& text) override {
    texts[static_cast<int>(box)] = text;
  }
  void ShowPicture(mainwindow::Picture shown) override { picture = shown; }
  void SetDragCursor(bool crosshair) override { dragCursor = crosshair; }
  void SetTimer1(bool enabled) override { timer1 = enabled; }
  void StartAppearanceTimer(int milliseconds) override { appearanceTimer = milliseconds; }
  void MessageBox(const std::string& text, mainwindow::MessageIcon icon) override {
    messages.push_back({text, icon});
  }
  void SetVisible(bool shown) override { visible = shown; }
  void ShowPickHint(bool shown) override { pickHint = shown; }

  std::string caption;
  std::array<std::string, 3> texts;
  // Starts as Dragging, so seeing Idle proves Form1 called ShowPicture.
  mainwindow::Picture picture = mainwindow::Picture::Dragging;
  bool dragCursor = false;
  bool timer1 = false;
  int appearanceTimer = -1;  // the interval it was started with, -1 while it does not run
  bool visible = true;
  bool pickHint = false;
  std::vector<Message> messages;
};

}  // namespace fake
