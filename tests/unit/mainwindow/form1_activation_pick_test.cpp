// Picking where the desktop cannot name the window under the pointer (a
// native Wayland window under wlroots' protocol): after a release over such
// a place the window the user activates next is the pick.
#include <string>

#include "tests/unit/mainwindow/form1_fixture.h"

namespace {

using platform::Rect;

const Rect kXWindow{0, 0, 100, 100};  // a window the desktop can name
const platform::Point kOverXWindow{10, 10};
const platform::Point kOverNativeWindow{500, 500};  // nothing the desktop names

class ActivationPickTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    desktop.blindWhereNothingIsFound = true;
    xWindow = desktop.AddWindow("XClass", "X title", kXWindow);
    native = desktop.AddWindow("org.example.Native", "Native window");
  }

  // Press, one tick at the point, release there.
  void DragTo(platform::Point point) {
    form.Image1_MouseDown();
    desktop.cursor = point;
    form.Timer1_Timer();
    form.Image1_MouseUp();
  }

  platform::WindowHandle xWindow = 0;
  platform::WindowHandle native = 0;
};

TEST_F(ActivationPickTest, ReleaseOverANativeWindowWaitsWithAHintThenTakesTheNextActivation) {
  desktop.Activate(native);  // before the drag: not the pick
  view.texts = {"old", "old", "old"};
  DragTo(kOverNativeWindow);
  EXPECT_TRUE(view.pickHint);
  EXPECT_TRUE(view.timer1);
  EXPECT_FALSE(view.dragCursor);
  EXPECT_EQ(view.picture, mainwindow::Picture::Idle);
  EXPECT_EQ(form.PickedWindow, 0);
  EXPECT_EQ(view.texts, (std::array<std::string, 3>{"0", "", ""}));

  form.Timer1_Timer();  // nothing activated yet
  EXPECT_TRUE(view.pickHint);
  EXPECT_EQ(form.PickedWindow, 0);

  desktop.Activate(native);
  form.Timer1_Timer();
  EXPECT_EQ(form.PickedWindow, native);
  EXPECT_EQ(view.texts, (std::array<std::string, 3>{std::to_string(native), "Native window", "org.example.Native"}));
  EXPECT_FALSE(view.pickHint);
  EXPECT_FALSE(view.timer1);
  EXPECT_TRUE(desktop.frames.empty());  // no frame around a window the desktop cannot place

  // A later activation changes nothing; Add closes exactly the pick.
  desktop.Activate(xWindow);
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, native);
  EXPECT_EQ(testing_support::ReadBytes(ruleFile), "[Quillfen]\r\n0=org.example.Native,Native window\r\n");
}

TEST_F(ActivationPickTest, ReleaseOverAWindowTheDesktopNamesPicksItAtOnce) {
  DragTo(kOverXWindow);
  EXPECT_FALSE(view.pickHint);
  EXPECT_FALSE(view.timer1);
  EXPECT_EQ(form.PickedWindow, xWindow);
}

TEST_F(ActivationPickTest, QuillfensOwnWindowActivatedIsNoPick) {
  const auto own = desktop.AddOwnWindow("Quillfen", "Quillfen V1.00");
  DragTo(kOverNativeWindow);
  desktop.Activate(own);  // the user clicks back on Quillfen
  form.Timer1_Timer();
  EXPECT_TRUE(view.pickHint);
  EXPECT_EQ(form.PickedWindow, 0);
}

// What ends the wait without a pick: Add (it stores the boxes as typed), or
// a new drag.
TEST_F(ActivationPickTest, AddOrANewPressEndsTheWait) {
  DragTo(kOverNativeWindow);
  view.texts = {"0", "Typed title", "TypedClass"};
  form.Command1_Click();
  EXPECT_FALSE(view.pickHint);
  EXPECT_FALSE(view.timer1);
  desktop.Activate(native);
  form.Timer1_Timer();  // a tick already queued when Add came
  EXPECT_EQ(form.PickedWindow, 0);
  EXPECT_EQ(testing_support::ReadBytes(ruleFile), "[Quillfen]\r\n0=TypedClass,Typed title\r\n");

  DragTo(kOverNativeWindow);
  form.Image1_MouseDown();
  EXPECT_FALSE(view.pickHint);
  EXPECT_TRUE(view.timer1);  // the drag's own ticks
  desktop.Activate(native);
  desktop.cursor = kOverXWindow;
  form.Timer1_Timer();
  EXPECT_EQ(form.PickedWindow, xWindow);  // the tick inspects under the cursor again
}

}  // namespace
