/*
 * Runs sweep ticks against a fake desktop and checks which windows receive close requests. Each
 * test writes a rule file into a scratch folder and adds fake windows from bottom to top. It then
 * runs rules::SweepTick with a cInifile bound to that file and reads back the list of messages the
 * fake recorded as posted. SetUp empties the shared fake and opens the rule store before each
 * test. TearDown drops any code page override, so a GBK test cannot affect the next one.
 */
#include "rules/sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_store.h"
#include "settings/code_page.h"
#include "tests/fake/fake_desktop.h"
#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// ownProcess makes AddWindows create the window with AddOwnWindow instead of AddWindow.
struct TestWindow {
  const char* className;
  const char* title;
  bool ownProcess = false;  // Quillfen's own window
};

// expectedPosts holds, in slot order, the window each processed rule's close request must reach.
// Its length is the number of rules the tick should act on, so a rule after a blank or missing
// slot must not appear in it.
struct SweepCase {
  const char* name;
  const char* rules;                 // the [Quillfen] section's lines
  std::vector<TestWindow> windows;   // bottom to top: the last is topmost
  std::vector<int> expectedPosts;    // indexes into windows, -1 for "no window"
};

// gtest calls this to show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepTest : public ::testing::TestWithParam<SweepCase> {
 protected:
  // The rule store is opened before any file is written, so MissingFileDoesNothing runs against a
  // path with no file behind it.
  void SetUp() override {
    fake::Desktop::Instance().Reset();
    rules::OpenRuleStore(Settings, fileName);
  }
  // Passing 0 removes any code page override, so GBK settings cannot carry into later tests.
  void TearDown() override { settings::OverrideAnsiCodePage(0); }

  // Handles come back in the order given, so case indexes map straight onto them, and the last
  // window added is the topmost.
  std::vector<platform::WindowHandle> AddWindows(const std::vector<TestWindow>& windows) {
    std::vector<platform::WindowHandle> handles;
    fake::Desktop& desktop = fake::Desktop::Instance();
    for (const auto& w : windows) {
      handles.push_back(w.ownProcess ? desktop.AddOwnWindow(w.className, w.title)
                                     : desktop.AddWindow(w.className, w.title));
    }
    return handles;
  }

  // Every posted message must be a close request. Only the target handles are returned, in posting
  // order.
  std::vector<platform::WindowHandle> PostedTo() const {
    std::vector<platform::WindowHandle> posted;
    for (const auto& p : fake::Desktop::Instance().posted) {
      EXPECT_EQ(p.message, platform::kWmClose);
      posted.push_back(p.window);
    }
    return posted;
  }

  // This member is declared before fileName because members are initialised in declaration order
  // and fileName is built from folder.
  TempFolder folder;
  std::string fileName = folder.File("config.ini");
  settings::cInifile Settings;
};

// Only one tick runs, and each expected entry stands for one rule's post. The comparison therefore
// also checks that processing stops where the rule list ends.
TEST_P(SweepTest, PostsOneCloseRequestPerRuleInSlotOrder) {
  const SweepCase& c = GetParam();
  WriteBytes(fileName, std::string("[Quillfen]\r\n") + c.rules);
  const auto handles = AddWindows(c.windows);
  rules::SweepTick(Settings);

  std::vector<platform::WindowHandle> expected;
  // Index -1 maps to handle 0, the handle posted to when a rule finds no window. For example,
  // NoMatchPostsToNoWindow expects {0, handles[0]}.
  for (int index : c.expectedPosts) expected.push_back(index < 0 ? 0 : handles[index]);
  EXPECT_EQ(PostedTo(), expected);
}

// Reading the cases: ClassAndTitleMustBothMatch expects index 2, the only window that matches both
// parts. TitleCutAtItsComma matches the title "Hello", not "Hello, world". BlankRuleStopsTheTick
// posts only for slot 0 because slot 1 is blank, and GapEndsTheList stops at the missing slot 2.
const SweepCase kSweepCases[] = {
    {"EmptyList", "", {{"Notepad", "Untitled"}}, {}},
    {"ClassOnly", "0=Notepad,\r\n", {{"Notepad", "Untitled"}, {"Other", "x"}}, {0}},
    {"TitleOnly", "0=,Untitled\r\n", {{"Other", "x"}, {"Notepad", "Untitled"}}, {1}},
    {"ClassAndTitleMustBothMatch", "0=A,B\r\n",
     {{"A", "C"}, {"D", "B"}, {"A", "B"}, {"a", "c"}}, {2}},
    {"ClassAndTitleNoPair", "0=A,B\r\n", {{"A", "C"}, {"D", "B"}}, {-1}},
    {"CaseInsensitive", "0=notepad,UNTITLED\r\n", {{"Notepad", "Untitled"}}, {0}},
    {"WholeStringOnly", "0=,Untitled\r\n", {{"Notepad", "Untitled - Notepad"}}, {-1}},
    {"NoMatchPostsToNoWindow", "0=Missing,\r\n1=Notepad,\r\n", {{"Notepad", ""}}, {-1, 0}},
    {"OnlyTheTopmostOfSeveralMatches", "0=Ad,\r\n", {{"Ad", "1"}, {"Ad", "2"}}, {1}},
    {"BlankRuleStopsTheTick", "0=A,\r\n1=,\r\n2=B,\r\n", {{"A", ""}, {"B", ""}}, {0}},
    {"BlankRuleFirst", "0=,\r\n1=A,\r\n", {{"A", ""}}, {}},
    {"GapEndsTheList", "0=A,\r\n1=B,\r\n3=C,\r\n", {{"A", ""}, {"B", ""}, {"C", ""}}, {0, 1}},
    {"EntryWithoutCommaIsClassOnly", "0=Notepad\r\n", {{"Notepad", "Untitled"}}, {0}},
    {"TitleCutAtItsComma", "0=,Hello, world\r\n", {{"X", "Hello"}, {"Y", "Hello, world"}}, {0}},
    {"EmptyValueEndsTheList", "0=\r\n1=A,\r\n", {{"A", ""}}, {}},
    {"KeysAreReadBySlotNumberNotFileOrder", "1=B,\r\n0=A,\r\n", {{"A", ""}, {"B", ""}}, {0, 1}},
    {"Utf8Title", "0=,记事本\r\n", {{"Notepad", "记事本"}}, {0}},
    {"ARuleFindsTheSameWindowAgain", "0=A,\r\n1=,T\r\n", {{"A", "T"}}, {0, 0}},
    // Quillfen never asks itself to close: a rule matching its own window
    // finds the next match, or none.
    {"OwnWindowAloneMatchesNothing", "0=QuillfenMainWindow,\r\n",
     {{"QuillfenMainWindow", "Quillfen V1.00", true}}, {-1}},
    {"OwnWindowIsPassedOverForTheNextMatch", "0=,Quillfen V1.00\r\n",
     {{"Other", "Quillfen V1.00"}, {"QuillfenMainWindow", "Quillfen V1.00", true}}, {0}},
};

INSTANTIATE_TEST_SUITE_P(Rules, SweepTest, ::testing::ValuesIn(kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no file written, the tick must not even look for windows, so findCalls stays 0.
TEST_F(SweepTest, MissingFileDoesNothing) {
  AddWindows({{"Notepad", ""}});
  rules::SweepTick(Settings);
  EXPECT_TRUE(PostedTo().empty());
  EXPECT_EQ(fake::Desktop::Instance().findCalls, 0);
}

// The file is read again on every tick, so the second tick follows the edited rule.
TEST_F(SweepTest, HandEditIsSeenOnTheNextTick) {
  const auto handles = AddWindows({{"A", ""}, {"B", ""}});
  WriteBytes(fileName, "[Quillfen]\r\n0=A,\r\n");
  rules::SweepTick(Settings);
  WriteBytes(fileName, "[Quillfen]\r\n0=B,\r\n");
  rules::SweepTick(Settings);
  EXPECT_EQ(PostedTo(), (std::vector<platform::WindowHandle>{handles[0], handles[1]}));
}

// One tick reads one version of the file: an edit that lands mid-tick is
// applied whole by the next tick, never half by this one.
TEST_F(SweepTest, EditDuringATickIsSeenWholeByTheNext) {
  const auto handles = AddWindows({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
  WriteBytes(fileName, "[Quillfen]\r\n0=A,\r\n1=B,\r\n");
  static std::string* editedFile;
  editedFile = &fileName;
  // The lambda captures nothing, so it reaches fileName through the static pointer. It rewrites
  // the file at the first window lookup, after the first tick has already read its rules.
  fake::Desktop::Instance().onFind = [](platform::WindowHandle) {
    WriteBytes(*editedFile, "[Quillfen]\r\n0=C,\r\n1=D,\r\n");
  };
  rules::SweepTick(Settings);
  fake::Desktop::Instance().onFind = nullptr;
  // The first tick still posted to A and B. This tick picks up C and D from the rewritten file.
  rules::SweepTick(Settings);
  EXPECT_EQ(PostedTo(), (std::vector<platform::WindowHandle>{handles[0], handles[1], handles[2], handles[3]}));
}

// The fake keeps a window after its close request, so each of the three ticks posts to it again.
TEST_F(SweepTest, WindowThatIgnoresTheRequestIsAskedAgainEveryTick) {
  const auto handles = AddWindows({{"Nag", ""}});
  WriteBytes(fileName, "[Quillfen]\r\n0=Nag,\r\n");
  for (int tick = 0; tick < 3; ++tick) rules::SweepTick(Settings);
  EXPECT_EQ(PostedTo(), std::vector<platform::WindowHandle>(3, handles[0]));
}

// The hook removes each window as soon as it is found. The first post therefore targets a handle
// that no longer exists (delivered is false), and the second rule finds nothing and posts to
// handle 0.
TEST_F(SweepTest, WindowVanishingBetweenLookupAndRequestIsHarmless) {
  AddWindows({{"Brief", ""}});
  WriteBytes(fileName, "[Quillfen]\r\n0=Brief,\r\n1=Brief,\r\n");
  fake::Desktop::Instance().onFind = [](platform::WindowHandle found) {
    fake::Desktop::Instance().RemoveWindow(found);
  };
  rules::SweepTick(Settings);
  const auto& posted = fake::Desktop::Instance().posted;
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_FALSE(posted[0].delivered);
  EXPECT_EQ(posted[1].window, 0);
}

TEST_F(SweepTest, GbkRulesMatchGbkTitles) {
  settings::OverrideAnsiCodePage(settings::kCodePageGbk);
  // "记事本" in GBK, as the file and the window system both hold it.
  const std::string gbkTitle = "\xBC\xC7\xCA\xC2\xB1\xBE";
  WriteBytes(fileName, "[Quillfen]\r\n0=," + gbkTitle + "\r\n");
  const auto handles = AddWindows({{"Other", "x"}, {"Notepad", gbkTitle.c_str()}});
  rules::SweepTick(Settings);
  EXPECT_EQ(PostedTo(), (std::vector<platform::WindowHandle>{handles[1]}));
}

// Fills every slot from 0 to kSlotCount - 1 with a class-only rule. Only C1000 exists, so every
// other slot posts to handle 0. The last post lands on the window only if the final slot is 1000.
TEST_F(SweepTest, FullListOfRulesIsWalkedToTheEnd) {
  std::string lines;
  for (int slot = 0; slot < rules::kSlotCount; ++slot) {
    lines += std::to_string(slot) + "=C" + std::to_string(slot) + ",\r\n";
  }
  WriteBytes(fileName, "[Quillfen]\r\n" + lines);
  const auto handles = AddWindows({{"C1000", ""}});
  rules::SweepTick(Settings);
  const auto posted = PostedTo();
  ASSERT_EQ(posted.size(), static_cast<std::size_t>(rules::kSlotCount));
  EXPECT_EQ(posted.back(), handles[0]);
}

}  // namespace
