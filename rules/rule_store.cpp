#include "rules/rule_store.h"

#include "rules/rule_file_location.h"
#include "settings/profile_scope.h"

namespace rules {

std::string RuleFileName() { return LocateRuleFile(); }

void OpenRuleStore(settings::cInifile& Settings) { OpenRuleStore(Settings, RuleFileName()); }

void OpenRuleStore(settings::cInifile& Settings, const std::string& fileName) {
  Settings.Path(fileName);
  Settings.Section(std::string(kSectionName));
}

std::string ReadSlot(settings::cInifile& Settings, int slot) {
  Settings.Key(std::to_string(slot));
  return Settings.Value();
}

void AppendRule(settings::cInifile& Settings, const std::string& className,
                const std::string& windowTitle) {
  // What reads back as "," would end every sweep there, hiding the rules
  // after it.
  const CloseRule stored = SplitRule(className + "," + windowTitle);
  if (stored.className.empty() && stored.windowTitle.empty()) return;
  // Another copy adding a rule at the same moment would otherwise find the
  // same free slot.
  const settings::ProfileWriteLock lock(Settings);
  const settings::ProfileSnapshot snapshot(Settings);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (ReadSlot(Settings, slot).empty()) {
      std::string value = className + "," + windowTitle;
      Settings.Value(value);
      return;
    }
  }
}

CloseRuleView SplitRuleView(std::string_view value) {
  const auto firstComma = value.find(',');
  if (firstComma == std::string_view::npos) return {value, std::string_view()};
  const auto title = value.substr(firstComma + 1);
  return {value.substr(0, firstComma), title.substr(0, title.find(','))};
}

}  // namespace rules
