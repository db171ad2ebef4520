/*
 * Builds the text of the benchmark's rule file from generated slot rules and walks every slot
 * through a cInifile the way the sweep reads it.
 */
#include "rule_file.h"

#include <optional>

#include "settings/profile_scope.h"

namespace bench {

std::string RuleForSlot(int slot) {
  const std::string n = std::to_string(slot);
  // Six rule shapes cycle by slot remainder; for example, slot 7 gives remainder 1, a rule with an
  // empty class and a numbered title.
  switch (slot % 6) {
    case 0:
      return "Notepad,无标题 - 记事本 " + n;
    case 1:
      return ",广告弹窗 - 限时优惠第" + n + "期";
    case 2:
      return "#32770,Update Reminder " + n;
    case 3:
      // Unlike the other shapes, this one carries no slot number, so every slot with remainder 3
      // stores the same text.
      return "Chrome_WidgetWin_1,";
    case 4:
      return "TrayNotifyPopup" + n + ",系统提示";
    default:
      return ",Sponsored offer (" + n + ") - Limited time only";
  }
}

std::string RuleFileText() {
  std::string text = "; rules of the window closer\r\n[Quillfen]\r\n";
  for (int slot = 0; slot < kSlots; ++slot) {
    text += std::to_string(slot) + "=" + RuleForSlot(slot) + "\r\n";
  }
  text += "\r\n[Other]\r\nkey=value\r\n";
  return text;
}

std::size_t WalkAllSlots(settings::cInifile& Settings, bool oneLook) {
  std::optional<settings::ProfileSnapshot> snapshot;
  // The snapshot stays alive until return, so all reads of the walk share it; without it, each
  // Value() checks the file on its own.
  if (oneLook) snapshot.emplace(Settings);
  std::size_t bytes = 0;
  for (int n = 0; n < kSlots; ++n) {
    Settings.Key(std::to_string(n));
    bytes += Settings.Value().size();
    // Each slot is read twice, as the sweep does.
    bytes += Settings.Value().size();
  }
  return bytes;
}

}  // namespace bench
