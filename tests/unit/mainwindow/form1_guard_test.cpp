/*
 * Drives the main form's close guard through scripted sequences of close attempts, hide clicks and
 * recall key polls. After each step it checks the cancel flag, whether exactly one new message box
 * appeared with its text and icon, and the window's visibility. One parameterised test replays
 * each GuardCase. Two further tests check that a hidden form still sweeps windows through Timer2,
 * and that recall needs Shift, Alt and Z down at the same poll.
 */
#include <vector>

#include "tests/unit/mainwindow/form1_fixture.h"

namespace {

using mainwindow::MessageIcon;

// One user action and what must follow it.
struct Step {
  char action;             // 'C' close attempt, 'H' hide button, 'R' Alt+Shift+Z held at a poll
  int cancel;              // close attempts only: the cancel flag expected
  const char* newMessage;  // the message box this step shows, nullptr for none
  // Visibility expected after the step; left unchecked for a close attempt whose expected cancel
  // flag is 0.
  bool visibleAfter;
};

struct GuardCase {
  const char* name;
  std::vector<Step> steps;
};

// Makes gtest report a failing parameter by its case name alone.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class CloseGuardTest : public Form1Test, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CloseGuardTest, FollowsTheSequence) {
  for (const Step& step : GetParam().steps) {
    // Counting before the step lets the checks below tell whether this step added no message or
    // exactly one.
    const std::size_t shownBefore = view.messages.size();
    switch (step.action) {
      case 'C':
        EXPECT_EQ(form.Form_Unload(), step.cancel);
        break;
      case 'H':
        form.Command4_Click();
        break;
      case 'R':
        // The keys are held for this one poll only and cleared afterwards, so later steps see none
        // down.
        desktop.keysDown = {platform::kVkShift, platform::kVkMenu, platform::kVkZ};
        form.Timer3_Timer();
        desktop.keysDown.clear();
        break;
    }
    if (step.newMessage == nullptr) {
      EXPECT_EQ(view.messages.size(), shownBefore) << "after " << step.action;
    } else {
      ASSERT_EQ(view.messages.size(), shownBefore + 1) << "after " << step.action;
      EXPECT_EQ(view.messages.back().text, step.newMessage);
      // The hide hint carries the Information icon; any other message expected here, the close
      // hint, carries none.
      const bool isHideHint = std::string(step.newMessage) == mainwindow::kHideHint;
      EXPECT_EQ(view.messages.back().icon,
                isHideHint ? MessageIcon::Information : MessageIcon::None);
    }
    // An accepted close (cancel 0) skips the visibility check; every other step checks it.
    if (step.action != 'C' || step.cancel != 0) {
      EXPECT_EQ(view.visible, step.visibleAfter);
    }
  }
}

const char* const kHide = mainwindow::kHideHint;
const char* const kClose = mainwindow::kCloseHint;

// Example: FirstCloseRefusedSecondEnds expects cancel 1 with the close hint on the first attempt,
// then cancel 0 with no message on the second.
const GuardCase kGuardCases[] = {
    {"FirstCloseRefusedSecondEnds", {{'C', 1, kClose, true}, {'C', 0, nullptr, true}}},
    {"HideHintOnlyOnce",
     {{'H', 0, kHide, false}, {'R', 0, nullptr, true}, {'H', 0, nullptr, false}}},
    {"HideThenRecallThenCloseEndsAtOnce",
     {{'H', 0, kHide, false}, {'R', 0, nullptr, true}, {'C', 0, nullptr, true}}},
    {"CloseWhileHiddenEnds", {{'H', 0, kHide, false}, {'C', 0, nullptr, false}}},
    {"RefusedCloseThenHideStillShowsTheHideHint",
     {{'C', 1, kClose, true}, {'H', 0, kHide, false}, {'C', 0, nullptr, false}}},
    {"RecallOfAVisibleWindowKeepsItVisible", {{'R', 0, nullptr, true}, {'C', 1, kClose, true}}},
};

// Names each instantiated test after its case, so a failure reads as
// Sequences/CloseGuardTest.FollowsTheSequence/<name>.
INSTANTIATE_TEST_SUITE_P(Sequences, CloseGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, HidingKeepsTheSweepGoing) {
  form.Command4_Click();
  const auto nag = desktop.AddWindow("Nag", "");
  // A class-only rule for Nag, written after the hide click, must still lead the sweep to post to
  // that window.
  testing_support::WriteBytes(ruleFile, "[Quillfen]\r\n0=Nag,\r\n");
  form.Timer2_Timer();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, nag);
}

// Only all three keys down at the same poll bring the window back.
TEST_F(Form1Test, RecallNeedsShiftAltAndZTogether) {
  const std::int32_t keys[] = {platform::kVkShift, platform::kVkMenu, platform::kVkZ};
  // The three low bits of combination pick which of the three keys are down; only 7 (binary 111)
  // holds all three.
  for (int combination = 0; combination < 8; ++combination) {
    // Starting hidden means a visible result can only come from this poll.
    view.visible = false;
    desktop.keysDown.clear();
    for (int bit = 0; bit < 3; ++bit) {
      if (combination & (1 << bit)) desktop.keysDown.push_back(keys[bit]);
    }
    desktop.keysDown.push_back(0x11);  // Ctrl neither helps nor hinders
    form.Timer3_Timer();
    EXPECT_EQ(view.visible, combination == 7) << "keys " << combination;
  }
}

}  // namespace
