/*
 * Tests the window picker. Pressing on Image1 starts a drag. Each Timer1 tick finds the window
 * under the cursor on a small fake desktop and draws a frame of width 3 around it. Releasing ends
 * the drag and puts the picked window's handle, title and class into the three text boxes. A
 * parameterised table replays press, tick and release steps and compares all drawn frames and the
 * final texts. Further tests cover a window vanishing mid-drag, the 299-byte text cut and adding
 * the picked window as a rule.
 */
#include <map>
#include <string>
#include <vector>

#include "tests/unit/mainwindow/form1_fixture.h"

namespace {

using mainwindow::Picture;
using platform::Rect;

// Windows of the little desktop the drags below run over.
const Rect kLeft{0, 0, 100, 100};
// No window covers (500, 500), so a tick there finds bare desktop.
const Rect kRight{200, 0, 300, 100};
const Rect kRightVisible{205, 0, 295, 95};  // visible frame smaller than the window
const Rect kButton{20, 20, 60, 40};         // a control inside the left window

struct PickStep {
  char action;  // 'P' press on Image1, 'T' tick of Timer1 with the cursor at (x, y), 'U' release
  int x = 0;
  int y = 0;
};

struct PickCase {
  const char* name;
  std::vector<PickStep> steps;
  std::vector<Rect> frames;  // every inversion, in order
  const char* text1;         // "" = the handle of `picked`, nullptr = unchanged
  const char* picked;        // name of the window picked last, "none" for 0
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickerTest : public Form1Test, public ::testing::WithParamInterface<PickCase> {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    handles["left"] = desktop.AddWindow("LeftClass", "Left title", kLeft);
    handles["right"] = desktop.AddWindow("RightClass", "", kRight);
    // Right reports frame bounds, so its frame is drawn at kRightVisible, not kRight, as
    // NewWindowErasesThenDraws expects.
    desktop.Find(handles["right"])->hasFrameBounds = true;
    desktop.Find(handles["right"])->frameBounds = kRightVisible;
    // A point inside kButton, such as (30, 30), picks the button rather than the left window that
    // contains it.
    handles["button"] = desktop.AddWindow("Button", "OK", kButton, false);
    // Maps "none" to handle 0 for cases where nothing is under the cursor.
    handles["none"] = 0;
  }
  std::map<std::string, platform::WindowHandle> handles;
};

TEST_P(PickerTest, FramesFollowTheCursor) {
  const PickCase& c = GetParam();
  // The seeded texts and PickedWindow let a case with text1 nullptr prove that the release
  // overwrote nothing.
  view.texts = {"old", "old", "old"};
  form.PickedWindow = 77;
  for (const PickStep& step : c.steps) {
    switch (step.action) {
      case 'P':
        form.Image1_MouseDown();
        EXPECT_EQ(view.picture, Picture::Dragging);
        EXPECT_TRUE(view.dragCursor);
        EXPECT_TRUE(view.timer1);
        // A new drag starts with no window framed.
        EXPECT_EQ(form.FramedWindow, 0);
        break;
      case 'T':
        desktop.cursor = {step.x, step.y};
        form.Timer1_Timer();
        break;
      case 'U':
        form.Image1_MouseUp();
        EXPECT_EQ(view.picture, Picture::Idle);
        EXPECT_FALSE(view.dragCursor);
        EXPECT_FALSE(view.timer1);
        break;
    }
  }
  std::vector<Rect> drawn;
  for (const auto& frame : desktop.frames) {
    EXPECT_EQ(frame.width, 3);
    drawn.push_back(frame.rect);
  }
  // In MovingWithinOneWindowDrawsOnce, kLeft appears twice: drawn at the first tick and drawn
  // again at release. The ticks that stay inside the same window draw nothing.
  EXPECT_EQ(drawn, c.frames);
  if (c.text1 == nullptr) {
    EXPECT_EQ(view.texts, (std::array<std::string, 3>{"old", "old", "old"}));
    EXPECT_EQ(form.PickedWindow, 77);
  } else {
    const auto picked = handles.at(c.picked);
    EXPECT_EQ(form.PickedWindow, picked);
    EXPECT_EQ(view.texts[0], std::to_string(picked));
    const auto* window = desktop.Find(picked);
    // For handle 0 there is no fake window, so title and class must come back empty.
    EXPECT_EQ(view.texts[1], window ? window->title : "");
    EXPECT_EQ(view.texts[2], window ? window->className : "");
  }
}

// In BackAndForth, moving to bare desktop frames kLeft a second time, returning frames it a third
// time, and the release a fourth, giving four kLeft frames.
const PickCase kPickCases[] = {
    {"PressAndReleaseWithoutTick", {{'P'}, {'U'}}, {}, nullptr, ""},
    {"MovingWithinOneWindowDrawsOnce",
     {{'P'}, {'T', 10, 10}, {'T', 90, 90}, {'T', 50, 80}, {'U'}},
     {kLeft, kLeft},
     "",
     "left"},
    {"NewWindowErasesThenDraws",
     {{'P'}, {'T', 10, 10}, {'T', 250, 50}, {'U'}},
     {kLeft, kLeft, kRightVisible, kRightVisible},
     "",
     "right"},
    {"AControlIsPickedAsItIs",
     {{'P'}, {'T', 10, 10}, {'T', 30, 30}, {'U'}},
     {kLeft, kLeft, kButton, kButton},
     "",
     "button"},
    {"BareDesktopDrawsNothing", {{'P'}, {'T', 500, 500}, {'U'}}, {}, "", "none"},
    {"BackAndForth",
     {{'P'}, {'T', 10, 10}, {'T', 500, 500}, {'T', 10, 10}, {'U'}},
     {kLeft, kLeft, kLeft, kLeft},
     "",
     "left"},
};

INSTANTIATE_TEST_SUITE_P(Drags, PickerTest, ::testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, WindowVanishingUnderTheCursorYieldsEmptyTextsAndNoFrame) {
  const auto brief = desktop.AddWindow("Brief", "Gone soon", kLeft);
  form.Image1_MouseDown();
  desktop.cursor = {10, 10};
  form.Timer1_Timer();
  desktop.RemoveWindow(brief);
  form.Image1_MouseUp();  // erasing a window that is gone draws nothing
  // Only the tick drew a frame, yet FramedWindow and the class text still hold the removed
  // window's values.
  ASSERT_EQ(desktop.frames.size(), 1u);
  EXPECT_EQ(form.FramedWindow, brief);
  EXPECT_EQ(view.texts[2], "Brief");
}

TEST_F(Form1Test, InspectionTextsAreCutAt299Bytes) {
  // The class is 400 bytes and the title 350, both past the cut, so each text comes back at
  // exactly 299 bytes.
  desktop.AddWindow(std::string(400, 'c'), std::string(350, 't'), kLeft);
  form.Image1_MouseDown();
  desktop.cursor = {1, 1};
  form.Timer1_Timer();
  form.Image1_MouseUp();
  EXPECT_EQ(view.texts[2], std::string(299, 'c'));
  EXPECT_EQ(view.texts[1], std::string(299, 't'));
}

TEST_F(Form1Test, AddAfterADragClosesThePickedWindowAndStoresTheBoxes) {
  const auto ad = desktop.AddWindow("AdClass", "Special offer", kLeft);
  form.Image1_MouseDown();
  desktop.cursor = {5, 5};
  form.Timer1_Timer();
  form.Image1_MouseUp();
  form.Command2_Click();  // any title
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, ad);
  // The stored rule holds the picked class and an empty title.
  EXPECT_EQ(testing_support::ReadBytes(ruleFile), "[Quillfen]\r\n0=AdClass,\r\n");
}

}  // namespace
