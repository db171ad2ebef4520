#include "rules/sweep.h"

#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "settings/code_page.h"
#include "settings/profile_scope.h"

namespace rules {

void SweepTick(settings::cInifile& Settings) {
  // One look at the file for the whole tick.
  const settings::ProfileSnapshot snapshot(Settings);
  // The lookup's texts, in buffers kept from rule to rule and tick to tick:
  // an idle program sweeps 1001 rules twice a second.
  static std::string className;
  static std::string windowTitle;
  WalkRules(Settings, [](const CloseRuleView& rule) {
    const bool anyClass = rule.className.empty();
    const bool anyTitle = rule.windowTitle.empty();
    // "," stops the tick where it stands; looking up (nullptr, nullptr) would
    // also match the topmost window of the desktop.
    if (anyClass && anyTitle) return false;
    settings::ToAnsi(rule.className, className);
    settings::ToAnsi(rule.windowTitle, windowTitle);
    const platform::WindowHandle found = platform::FindWindowA(
        anyClass ? nullptr : className.c_str(), anyTitle ? nullptr : windowTitle.c_str());
    platform::PostMessageA(found, platform::kWmClose, 0, 0);
    return true;
  });
}

}  // namespace rules
