// The extra sweep when a top-level window appears or changes its title: at
// once for the first change, then a quiet time in which further changes wait
// for one shared sweep at its end. Timer2's sweep goes on as before.
#include <sstream>
#include <string>

#include "mainwindow/layout.h"
#include "tests/unit/mainwindow/form1_fixture.h"

namespace {

using testing_support::WriteBytes;

struct Script {
  const char* name;
  // Steps: "change" (the desktop tells of a change), "heard-in-lookup" (the
  // next sweep's lookup reads a change), "tick" (Timer2), "quiet-end" (the
  // appearance timer fires; the script fails if it was not started).
  const char* steps;
  int sweeps;
  bool quietAtEnd;  // the appearance timer runs when the script ends
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

class Form1Appearance : public Form1Test, public ::testing::WithParamInterface<Script> {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    // One rule, one window that ignores requests: one request per sweep.
    WriteBytes(ruleFile, "[Quillfen]\r\n0=Nag,\r\n");
    desktop.AddWindow("Nag", "Register now");
  }

  static void HearOnce(platform::WindowHandle) {
    fake::Desktop::Instance().HearTopLevelChange();
    fake::Desktop::Instance().onFind = nullptr;
  }

  int sweeps() const { return static_cast<int>(desktop.posted.size()); }
};

TEST_P(Form1Appearance, SweepsAtOnceThenCoalescesInTheQuietTime) {
  const Script& script = GetParam();
  int ticks = 0, changes = 0;
  std::istringstream steps(script.steps);
  for (std::string step; steps >> step;) {
    if (step == "change") {
      ++changes;
      desktop.AnnounceTopLevelChange();
    } else if (step == "heard-in-lookup") {
      ++changes;
      desktop.onFind = HearOnce;
    } else if (step == "tick") {
      ++ticks;
      form.Timer2_Timer();
    } else if (step == "quiet-end") {
      ASSERT_EQ(view.appearanceTimer, mainwindow::kAppearanceQuietMilliseconds) << "no quiet time runs";
      view.appearanceTimer = -1;
      form.AppearanceTimer_Timer();
    } else {
      FAIL() << "unknown step " << step;
    }
  }
  EXPECT_EQ(sweeps(), script.sweeps);
  EXPECT_EQ(view.appearanceTimer >= 0, script.quietAtEnd);
  // A window that ignores requests gets no more than one per tick and one
  // per change.
  EXPECT_LE(sweeps(), ticks + changes);
}

const Script kScripts[] = {
    {"FirstChangeSweepsAtOnce", "change", 1, true},
    {"QuietTimeWithoutChangesEnds", "change quiet-end", 1, false},
    {"BurstInTheQuietTimeSharesOneSweepAtItsEnd", "change change change change quiet-end", 2, true},
    {"QuietTimeAfterTheSharedSweepEnds", "change change quiet-end quiet-end", 2, false},
    {"ChangeAfterTheQuietTimeSweepsAtOnce", "change quiet-end change", 2, true},
    {"TicksAloneStartNoQuietTime", "tick tick", 2, false},
    {"TickInTheQuietTimeIsStillASweep", "change tick quiet-end", 2, false},
    // The lookup may have passed the rule by the time it reads the change.
    {"ChangeReadByATicksLookupSweepsAgainAtOnce", "heard-in-lookup tick", 2, true},
    {"ChangeReadByAnExtraSweepWaitsForTheQuietTime", "heard-in-lookup change quiet-end", 2, true},
};

INSTANTIATE_TEST_SUITE_P(Scripts, Form1Appearance, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Form1AppearanceWatch, EndsWithTheForm) {
  fake::Desktop& desktop = fake::Desktop::Instance();
  desktop.Reset();
  testing_support::TempFolder folder;
  {
    fake::View view;
    mainwindow::Form1 form{view};
    form.Form_Load(folder.File("config.ini"));
    EXPECT_NE(desktop.changeHandler, nullptr);
  }
  EXPECT_EQ(desktop.changeHandler, nullptr);
}

}  // namespace
