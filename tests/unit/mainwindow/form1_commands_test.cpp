/*
 * Tests Form1's commands against the fake desktop and view. Add (Command1_Click) closes
 * PickedWindow whatever the first box says and stores the class and title boxes as a rule in the
 * INI file, skipping the rule when both are blank or the list is full. Close requests to
 * Quillfen's own windows are never delivered; the wildcard buttons blank their boxes; Timer2's
 * sweep applies stored rules.
 */
#include <filesystem>
#include <string>

#include "rules/rule_store.h"
#include "tests/unit/mainwindow/form1_fixture.h"

namespace {

using mainwindow::TextBox;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

TEST_F(Form1Test, LoadShowsIdlePictureAndTitleAndOpensTheRuleStore) {
  EXPECT_EQ(view.caption, "Quillfen V1.00");
  EXPECT_EQ(mainwindow::ApplicationTitle(), "Quillfen V1.00");
  EXPECT_EQ(view.picture, mainwindow::Picture::Idle);
  EXPECT_EQ(form.Settings.Path(), ruleFile);
  EXPECT_EQ(form.Settings.Section(), "Quillfen");
  EXPECT_FALSE(view.timer1);
}

TEST_F(Form1Test, AddBeforeAnythingWasPickedStoresTheTypedRuleAndClosesNothing) {
  const auto bystander = desktop.AddWindow("Notepad", "Untitled");
  // Nothing picked: a post to window 0 is recorded but not delivered, and the rule is still
  // stored.
  view.texts = {"", "Untitled", "Notepad"};
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, 0);
  EXPECT_FALSE(desktop.posted[0].delivered);
  EXPECT_NE(desktop.posted[0].window, bystander);
  EXPECT_EQ(ReadBytes(ruleFile), "[Quillfen]\r\n0=Notepad,Untitled\r\n");
}

TEST_F(Form1Test, AddClosesThePickedWindowNotWhatText1Says) {
  const auto picked = desktop.AddWindow("Ad", "Buy now");
  const auto other = desktop.AddWindow("Other", "");
  form.PickedWindow = picked;
  // The first box names another window; only PickedWindow decides what is closed.
  view.texts = {std::to_string(other), "Buy now", "Ad"};
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, picked);
  EXPECT_EQ(desktop.posted[0].message, platform::kWmClose);
  // The boxes keep their texts.
  EXPECT_EQ(view.texts[2], "Ad");
}

TEST_F(Form1Test, AddWithBothBoxesBlankStoresNothingButStillClosesThePickedWindow) {
  // Enter right after start-up: a stored "," would stop every later rule.
  form.PickedWindow = desktop.AddWindow("Ad", "Buy now");
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, form.PickedWindow);
  EXPECT_TRUE(desktop.posted[0].delivered);
  // Both boxes blank, so no rule file is written at all.
  EXPECT_FALSE(std::filesystem::exists(ruleFile));
  view.texts = {"", "", "Ad"};
  form.Command1_Click();
  EXPECT_EQ(ReadBytes(ruleFile), "[Quillfen]\r\n0=Ad,\r\n");
}

TEST_F(Form1Test, AddWithQuillfenItselfPickedClosesNothingAndStoresTheRule) {
  // Press and release on the crosshair without leaving the window, then Enter.
  form.PickedWindow = desktop.AddOwnWindow("QuillfenMainWindow", "Quillfen V1.00");
  // A pick of Quillfen's own window delivers nothing, while the rule is still stored.
  view.texts = {std::to_string(form.PickedWindow), "Quillfen V1.00", "QuillfenMainWindow"};
  form.Command1_Click();
  for (const auto& post : desktop.posted) EXPECT_FALSE(post.delivered);
  EXPECT_EQ(ReadBytes(ruleFile), "[Quillfen]\r\n0=QuillfenMainWindow,Quillfen V1.00\r\n");
  // The stored rule stays harmless: the sweeps that follow pass Quillfen over.
  form.Timer2_Timer();
  form.Timer2_Timer();
  for (const auto& post : desktop.posted) EXPECT_FALSE(post.delivered);
}

TEST_F(Form1Test, RuleMatchingQuillfenAndAnotherWindowClosesTheOther) {
  const auto other = desktop.AddWindow("QuillfenMainWindow", "Quillfen V1.00");
  desktop.AddOwnWindow("QuillfenMainWindow", "Quillfen V1.00");
  WriteBytes(ruleFile, "[Quillfen]\r\n0=QuillfenMainWindow,Quillfen V1.00\r\n");
  // The sweep skips the own window and closes only the other match.
  form.Timer2_Timer();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, other);
  EXPECT_TRUE(desktop.posted[0].delivered);
}

TEST_F(Form1Test, AddToAFullListStillSendsTheCloseRequest) {
  std::string full = "[Quillfen]\r\n";
  // Fills slots 0 to kSlotCount - 1 with "A," rules.
  for (int slot = 0; slot < rules::kSlotCount; ++slot) full += std::to_string(slot) + "=A,\r\n";
  WriteBytes(ruleFile, full);
  form.PickedWindow = desktop.AddWindow("Ad", "");
  view.texts = {"", "", "Ad"};
  form.Command1_Click();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_TRUE(desktop.posted[0].delivered);
  // The file is unchanged byte for byte: no slot was free.
  EXPECT_EQ(ReadBytes(ruleFile), full);
}

TEST_F(Form1Test, WildcardButtonsBlankTheirBox) {
  view.texts = {"42", "Title", "Class"};
  form.Command2_Click();
  EXPECT_EQ(view.texts, (std::array<std::string, 3>{"42", "", "Class"}));
  view.texts = {"42", "Title", "Class"};
  form.Command3_Click();
  EXPECT_EQ(view.texts, (std::array<std::string, 3>{"42", "Title", ""}));
}

TEST_F(Form1Test, RuleAddedIsAppliedByTheNextSweep) {
  const auto nag = desktop.AddWindow("Nag", "Register now");
  // A title-only rule; the blank class matches any class.
  view.texts = {"", "Register now", ""};
  form.Command1_Click();
  desktop.posted.clear();
  form.Timer2_Timer();
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].window, nag);
}

}  // namespace
