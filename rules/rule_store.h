#pragma once
// The persistent list of close rules: section "Quillfen" of config.ini (where
// it lives: rule_file_location.h), keys "0" to "1000", each value a class
// name, a comma and a window title. The list ends at the first empty slot.
#include <string>
#include <string_view>

#include "settings/ini_file.h"

namespace rules {

inline constexpr std::string_view kSectionName = "Quillfen";
inline constexpr std::string_view kFileName = "config.ini";
inline constexpr int kSlotCount = 1001;

// A rule; an empty side matches any window on that side.
struct CloseRule {
  std::string className;
  std::string windowTitle;
};

// config.ini beside the executable, or in the user's configuration folder
// (created here) when the executable's folder is not the user's to write.
std::string RuleFileName();

// Points Settings at the rule file and section. Reads nothing: a missing file
// is an empty list.
void OpenRuleStore(settings::cInifile& Settings);
void OpenRuleStore(settings::cInifile& Settings, const std::string& fileName);

// Stores className "," windowTitle in the first empty slot; a full list
// stores nothing, and so does a rule that would read back as "," (it would
// end every sweep there). Other processes' writes to the file wait until the
// slot is taken. Failures show only in Settings.LastReturnCode().
void AppendRule(settings::cInifile& Settings, const std::string& className,
                const std::string& windowTitle);

// A rule as a walk hands it over: views into the value just read, valid
// while the visit runs.
struct CloseRuleView {
  std::string_view className;
  std::string_view windowTitle;
  operator CloseRule() const { return {std::string(className), std::string(windowTitle)}; }
};

// Splits a stored value at its commas: field 0 is the class, field 1 the
// title, further fields are ignored. A value without a comma (a hand edit such
// as "0=Notepad", or a rule whose class name filled the whole read) is a
// class-only rule.
CloseRuleView SplitRuleView(std::string_view value);
inline CloseRule SplitRule(std::string_view value) { return SplitRuleView(value); }

// Reads slot `slot` of the list; empty when the slot is empty or absent.
std::string ReadSlot(settings::cInifile& Settings, int slot);

// Hands each rule of the list to `visit` (as a CloseRuleView, which converts
// to a CloseRule) in slot order, up to the first empty slot. `visit` returns
// false to stop the walk.
template <typename Visit>
void WalkRules(settings::cInifile& Settings, Visit&& visit) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Two reads per rule, one for the end test and one for the split; a
    // caller that walks under a settings::ProfileSnapshot pays one look at
    // the file for all of them.
    if (ReadSlot(Settings, slot).empty()) return;
    const std::string value = Settings.Value();
    if (!visit(SplitRuleView(value))) return;
  }
}

}  // namespace rules
