#include "rules/sweep.h"

#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "settings/code_page.h"
#include "settings/profile_scope.h"

namespace rules {

void SweepTick(settings::cInifile& Settings) {
  // One look at the file for the whole tick.
  const settings::ProfileSnapshot snapshot(Settings);
  WalkRules(Settings, [](const CloseRule& rule) {
    const bool anyClass = rule.className.empty();
    const bool anyTitle = rule.windowTitle.empty();
    // "," stops the tick where it stands; looking up (nullptr, nullptr) would
    // also match the topmost window of the desktop.
    if (anyClass && anyTitle) return false;
    const std::string className = settings::ToAnsi(rule.className);
    const std::string windowTitle = settings::ToAnsi(rule.windowTitle);
    const platform::WindowHandle found = platform::FindWindowA(
        anyClass ? nullptr : className.c_str(), anyTitle ? nullptr : windowTitle.c_str());
    platform::PostMessageA(found, platform::kWmClose, 0, 0);
    return true;
  });
}

}  // namespace rules
