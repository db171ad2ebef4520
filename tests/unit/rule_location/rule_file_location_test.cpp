/*
 * Checks the pure decisions behind the rule file's place. ChooseRuleFile is run on hand-built
 * facts for Linux and Windows layouts. XdgConfigHome and WindowsAppData are run on the inputs that
 * yield the user's configuration base. Each table row pairs inputs with the expected result; for
 * ChooseRuleFile that is the file name and the folder to create, which is empty when none is
 * needed.
 */
#include "rules/rule_file_location.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/user_folders.h"

namespace {

// Sets the folder, its writability, the Linux system folders and the configuration base; separator
// and case handling stay at RuleFileFacts' defaults.
rules::RuleFileFacts LinuxFacts(const char* exeFolder, bool writable, const char* configBase) {
  rules::RuleFileFacts facts;
  facts.executableFolder = exeFolder;
  facts.executableFolderWritable = writable;
  facts.systemFolders = {"/usr", "/bin", "/sbin", "/opt"};
  facts.userConfigBase = configBase;
  return facts;
}

// Adds the backslash separator and case-insensitive matching, so c:/PROGRAM FILES (X86)/quillfen
// still counts as inside a system folder.
rules::RuleFileFacts WindowsFacts(const char* exeFolder, bool writable, const char* configBase) {
  rules::RuleFileFacts facts;
  facts.executableFolder = exeFolder;
  facts.executableFolderWritable = writable;
  facts.systemFolders = {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Windows"};
  facts.userConfigBase = configBase;
  facts.separator = '\\';
  facts.caseInsensitive = true;
  return facts;
}

struct ChoiceCase {
  const char* what;
  rules::RuleFileFacts facts;
  const char* fileName;
  // Empty when the file stays beside the executable.
  const char* folderToCreate;
};

TEST(ChooseRuleFileTest, Table) {
  constexpr const char* kHome = "/home/ann/.config";
  constexpr const char* kAnnFile = "/home/ann/.config/quillfen/config.ini";
  constexpr const char* kAnnFolder = "/home/ann/.config/quillfen";
  constexpr const char* kAppData = "C:\\Users\\Ann\\AppData\\Roaming";
  constexpr const char* kAppDataFile = "C:\\Users\\Ann\\AppData\\Roaming\\Quillfen\\config.ini";
  constexpr const char* kAppDataFolder = "C:\\Users\\Ann\\AppData\\Roaming\\Quillfen";
  // The rows show the rule. A writable folder outside the system folders keeps config.ini beside
  // the executable. A folder that is read-only, or is a system folder or lies inside one, moves
  // the file to <base>/quillfen/config.ini, or <base>\Quillfen on Windows, and that folder must be
  // made. With no base, the file stays beside the executable. /usr2 is not inside /usr, and a base
  // of / gives /quillfen without a doubled slash.
  const ChoiceCase cases[] = {
      {"build tree", LinuxFacts("/home/ann/src/quillfen/build/linux", true, kHome),
       "/home/ann/src/quillfen/build/linux/config.ini", ""},
      {"USB stick", LinuxFacts("/media/ann/STICK", true, kHome), "/media/ann/STICK/config.ini", ""},
      {"installed, a user", LinuxFacts("/usr/bin", false, kHome), kAnnFile, kAnnFolder},
      {"installed, root may write /usr/bin", LinuxFacts("/usr/bin", true, "/root/.config"),
       "/root/.config/quillfen/config.ini", "/root/.config/quillfen"},
      {"/usr/local/bin", LinuxFacts("/usr/local/bin", true, kHome), kAnnFile, kAnnFolder},
      {"/opt", LinuxFacts("/opt/quillfen/bin", true, kHome), kAnnFile, kAnnFolder},
      {"/usr itself", LinuxFacts("/usr", true, kHome), kAnnFile, kAnnFolder},
      {"/usr2 is not inside /usr", LinuxFacts("/usr2/bin", true, kHome), "/usr2/bin/config.ini", ""},
      {"read-only mount", LinuxFacts("/media/ann/CDROM", false, kHome), kAnnFile, kAnnFolder},
      {"no configuration folder, read-only", LinuxFacts("/usr/bin", false, ""), "/usr/bin/config.ini", ""},
      {"no configuration folder, writable", LinuxFacts("/srv/tools", true, ""), "/srv/tools/config.ini", ""},
      {"the root folder", LinuxFacts("/", true, kHome), "/config.ini", ""},
      {"configuration base /", LinuxFacts("/usr/bin", false, "/"), "/quillfen/config.ini", "/quillfen"},

      {"unpacked zip", WindowsFacts("D:\\Tools\\Quillfen", true, kAppData), "D:\\Tools\\Quillfen\\config.ini", ""},
      {"Program Files", WindowsFacts("C:\\Program Files\\Quillfen", false, kAppData), kAppDataFile,
       kAppDataFolder},
      {"Program Files, elevated", WindowsFacts("C:\\Program Files\\Quillfen", true, kAppData), kAppDataFile,
       kAppDataFolder},
      {"case and slashes", WindowsFacts("c:/PROGRAM FILES (X86)/quillfen", true, kAppData), kAppDataFile,
       kAppDataFolder},
      {"Windows folder", WindowsFacts("C:\\Windows\\System32", true, kAppData), kAppDataFile, kAppDataFolder},
      {"a look-alike of Program Files", WindowsFacts("C:\\Program Files Tools\\Q", true, kAppData),
       "C:\\Program Files Tools\\Q\\config.ini", ""},
      {"root of a stick", WindowsFacts("E:", true, kAppData), "E:\\config.ini", ""},
      {"network share", WindowsFacts("\\\\srv\\tools", true, kAppData), "\\\\srv\\tools\\config.ini", ""},
      {"read-only share", WindowsFacts("\\\\srv\\tools", false, kAppData), kAppDataFile, kAppDataFolder},
      {"no APPDATA", WindowsFacts("C:\\Program Files\\Quillfen", false, ""),
       "C:\\Program Files\\Quillfen\\config.ini", ""},
  };
  // Each row is checked on its own; the what text names a failing row.
  for (const ChoiceCase& c : cases) {
    const rules::RuleFileChoice choice = rules::ChooseRuleFile(c.facts);
    EXPECT_EQ(choice.fileName, c.fileName) << c.what;
    EXPECT_EQ(choice.folderToCreate, c.folderToCreate) << c.what;
  }
}

// Passing the variable, HOME and the account home as arguments covers every combination without
// touching the environment. In the rows, trailing slashes are dropped, "/x/cfg//" gives "/x/cfg",
// a HOME of / gives "/.config", and a relative account home gives empty.
TEST(UserConfigBaseTest, XdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* account;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/cfg", "/home/a", "/home/acct", "/x/cfg"},
      {"/x/cfg//", "/home/a", "/home/acct", "/x/cfg"},
      // A relative XDG_CONFIG_HOME is ignored; so is one the shell did not
      // expand.
      {"cfg", "/home/a", "/home/acct", "/home/a/.config"},
      {"~/.config", "/home/a", "/home/acct", "/home/a/.config"},
      {"", "/home/a/", "/home/acct", "/home/a/.config"},
      {nullptr, "/home/a", "/home/acct", "/home/a/.config"},
      // No usable HOME: the account's home directory.
      {nullptr, nullptr, "/home/acct", "/home/acct/.config"},
      {nullptr, "", "/home/acct", "/home/acct/.config"},
      {nullptr, "relative", "/home/acct", "/home/acct/.config"},
      {nullptr, "/", "/home/acct", "/.config"},
      {nullptr, nullptr, "", ""},
      {nullptr, nullptr, "nonexistent", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings::XdgConfigHome(c.xdg, c.home, c.account), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " | " << (c.home ? c.home : "(unset)") << " | " << c.account;
  }
}

// An absolute APPDATA wins with its trailing backslash dropped. Otherwise the result is
// USERPROFILE\AppData\Roaming. With no profile, an unexpanded %USERPROFILE% or a bare C: yields
// empty.
TEST(UserConfigBaseTest, WindowsRules) {
  struct Case {
    const char* appData;
    const char* userProfile;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Users\\Ann\\AppData\\Roaming", "C:\\Users\\Ann", "C:\\Users\\Ann\\AppData\\Roaming"},
      {"C:\\Users\\Ann\\AppData\\Roaming\\", "", "C:\\Users\\Ann\\AppData\\Roaming"},
      {"\\\\srv\\profiles\\ann", "", "\\\\srv\\profiles\\ann"},
      {"", "C:\\Users\\Ann", "C:\\Users\\Ann\\AppData\\Roaming"},
      {"Roaming", "C:\\Users\\Ann", "C:\\Users\\Ann\\AppData\\Roaming"},
      {"%USERPROFILE%\\AppData\\Roaming", "", ""},
      {"C:", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings::WindowsAppData(c.appData, c.userProfile), c.expected) << c.appData << " | " << c.userProfile;
}

}  // namespace
