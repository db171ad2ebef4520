/*
 * Picks where the rule file goes. ChooseRuleFile works only on a RuleFileFacts value, so it can be
 * run with any paths. CurrentRuleFileFacts fills that value for this process from the settings
 * layer. LocateRuleFile joins the two and creates the per-user folder before returning the name,
 * so the folder exists before any write.
 */
#include "rules/rule_file_location.h"

#include <algorithm>

#include "rules/rule_store.h"
#include "settings/executable_folder.h"
#include "settings/user_folders.h"

namespace rules {
namespace {

char Folded(char c, bool caseInsensitive) {
  return caseInsensitive && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c, const RuleFileFacts& facts) {
  return c == facts.separator || (facts.caseInsensitive && c == '/');
}

// `path` is `folder` or lies inside it; "/usr2" is not inside "/usr".
bool Inside(const std::string& path, const std::string& folder, const RuleFileFacts& facts) {
  if (folder.empty() || path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    // On a case-insensitive system, '/' and the separator count as the same character, so
    // "C:/Program Files" lies inside "C:\Program Files".
    const bool bothSeparators = IsSeparator(path[i], facts) && IsSeparator(folder[i], facts);
    if (!bothSeparators && Folded(path[i], facts.caseInsensitive) != Folded(folder[i], facts.caseInsensitive))
      return false;
  }
  // After a matching prefix, the next path byte must be a separator, so "/usr2" fails against
  // "/usr". A folder that ends in a separator itself, such as "C:\", already marks the boundary.
  return path.size() == folder.size() || IsSeparator(path[folder.size()], facts) ||
         IsSeparator(folder.back(), facts);
}

std::string Joined(const std::string& folder, std::string_view name, char separator) {
  std::string path = folder;
  // A separator is added only when missing, so a root base such as "C:\" does not gain a second
  // one.
  if (path.empty() || path.back() != separator) path += separator;
  path += name;
  return path;
}

}  // namespace

RuleFileChoice ChooseRuleFile(const RuleFileFacts& facts) {
  const bool inSystemFolder =
      std::any_of(facts.systemFolders.begin(), facts.systemFolders.end(),
                  [&](const std::string& folder) { return Inside(facts.executableFolder, folder, facts); });
  // An empty userConfigBase keeps the file beside the executable even when that folder is
  // read-only or a system one.
  if ((facts.executableFolderWritable && !inSystemFolder) || facts.userConfigBase.empty())
    return {Joined(facts.executableFolder, kFileName, facts.separator), std::string()};
  // The XDG convention is a lower-case folder; Windows shows the product name.
  const std::string folder =
      Joined(facts.userConfigBase, facts.separator == '\\' ? "Quillfen" : "quillfen", facts.separator);
  return {Joined(folder, kFileName, facts.separator), folder};
}

RuleFileFacts CurrentRuleFileFacts() {
  RuleFileFacts facts;
  facts.executableFolder = settings::ExecutableFolder();
  facts.executableFolderWritable = settings::FolderWritable(facts.executableFolder);
  facts.systemFolders = settings::SystemProgramFolders();
  facts.userConfigBase = settings::UserConfigBase();
  facts.separator = settings::PathSeparator();
  facts.caseInsensitive = facts.separator == '\\';
  return facts;
}

std::string LocateRuleFile() {
  const RuleFileChoice choice = ChooseRuleFile(CurrentRuleFileFacts());
  if (!choice.folderToCreate.empty()) settings::MakePrivateFolder(choice.folderToCreate);
  return choice.fileName;
}

}  // namespace rules
