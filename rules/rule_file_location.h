#pragma once
// Where config.ini lives. A copy run from a folder its user can write (a
// build tree, an unpacked zip, a USB stick) keeps the file beside itself; an
// installed copy keeps one file per user in that user's configuration folder,
// so no rule is lost to a folder the user cannot write.
#include <string>
#include <vector>

namespace rules {

// What the choice depends on; paths without a trailing separator.
struct RuleFileFacts {
  std::string executableFolder;
  bool executableFolderWritable = false;
  // Installed programs' folders (/usr, Program Files): a copy inside one never
  // writes beside itself, even for root or an elevated administrator, whose
  // rules would otherwise land among the system's files and differ from those
  // the same person gets unelevated.
  std::vector<std::string> systemFolders;
  // $XDG_CONFIG_HOME or %APPDATA%; empty when the user has none.
  std::string userConfigBase;
  char separator = '/';
  // Windows: paths compare without regard to ASCII case.
  bool caseInsensitive = false;
};

struct RuleFileChoice {
  std::string fileName;
  // The folder to create before first use (the user's Quillfen folder);
  // empty when the file lives beside the executable.
  std::string folderToCreate;
};

// Beside the executable when its folder is writable and no system folder;
// otherwise <userConfigBase>/quillfen/config.ini (Quillfen\config.ini on
// Windows). With no configuration folder known, beside the executable: reads
// still find a file placed there, writes fail as in any read-only folder.
RuleFileChoice ChooseRuleFile(const RuleFileFacts& facts);

// The facts of this process.
RuleFileFacts CurrentRuleFileFacts();

// The choice for this process, with the user's Quillfen folder created when
// the file lives there. Settings' writer, like Windows's, never creates a
// folder, so this happens at start rather than at the first Add. A folder
// that cannot be made leaves the name as it is: reads see an empty list,
// writes fail and leave nothing, as in any read-only folder.
std::string LocateRuleFile();

}  // namespace rules
