#pragma once
// What the rule file's place depends on, asked of the OS: the user's base
// folder for configuration, the folders that hold installed programs, whether
// this user can create files in a folder, and creating a private folder.
// Paths are UTF-8, without a trailing separator.
#include <string>
#include <vector>

namespace settings {

// Linux: $XDG_CONFIG_HOME, else $HOME/.config, else the account's home
// directory/.config. Windows: %APPDATA%, else %USERPROFILE%\AppData\Roaming.
// Empty when none of them is known. Running as root, a $XDG_CONFIG_HOME or
// $HOME that belongs to another user (sudo -E) is passed over, so root never
// creates folders of its own in someone else's home.
std::string UserConfigBase();

// Folders whose programs never keep files beside themselves, even when this
// user could write there (root, an elevated administrator): /usr, /bin,
// /sbin and /opt; on Windows the Program Files folders and the Windows
// folder.
std::vector<std::string> SystemProgramFolders();

// Whether this user can create files in `folder`: access(2) for the
// effective user on Linux (read-only mounts included); on Windows a hidden
// temporary file created and deleted there, as ACLs, read-only media and
// network shares each answer differently.
bool FolderWritable(const std::string& folder);

// Creates `folder` and its missing parents, each new one readable only by
// this user (mode 0700 on Linux). True when `folder` is a folder afterwards.
bool MakePrivateFolder(const std::string& folder);

// The rules behind UserConfigBase, free of the OS so tests can walk them. A
// null or empty value is unset; a relative one is ignored, as the XDG base
// directory rules ask.
std::string XdgConfigHome(const char* xdgConfigHome, const char* home, const std::string& accountHome);
std::string WindowsAppData(const std::string& appData, const std::string& userProfile);

}  // namespace settings
