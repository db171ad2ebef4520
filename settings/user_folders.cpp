/*
 * Finds where per-user configuration lives and probes and creates folders, with the choice of base
 * folder split in two: XdgConfigHome and WindowsAppData hold the fallback rules and take their
 * inputs as arguments, while each platform's UserConfigBase gathers those inputs from the
 * environment and the account. Only one of the two platform blocks is compiled, and both give
 * UTF-8 paths with trailing separators cut.
 */
#include "settings/user_folders.h"

#include "settings/unicode_text.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace settings {
namespace {

std::string WithoutTrailingSeparators(std::string path, const char* separators) {
  // size > 1 keeps a lone root: "/" stays "/", while "/home/a//" becomes "/home/a".
  while (path.size() > 1 && std::string_view(separators).find(path.back()) != std::string_view::npos)
    path.pop_back();
  return path;
}

// Only a drive path such as C:\x or a path starting with two backslashes counts; C:x, relative to
// the drive's current folder, does not.
bool WindowsAbsolute(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
  return drive || unc;
}

}  // namespace

std::string XdgConfigHome(const char* xdgConfigHome, const char* home, const std::string& accountHome) {
  // A relative XDG_CONFIG_HOME falls through to the home folders instead of being used.
  if (xdgConfigHome && xdgConfigHome[0] == '/') return WithoutTrailingSeparators(xdgConfigHome, "/");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (!accountHome.empty() && accountHome[0] == '/') {
    base = accountHome;
  } else {
    return std::string();
  }
  base = WithoutTrailingSeparators(base, "/");
  // Keeps a home of "/" giving "/.config" rather than "//.config".
  if (base != "/") base += '/';
  return base + ".config";
}

std::string WindowsAppData(const std::string& appData, const std::string& userProfile) {
  if (WindowsAbsolute(appData)) return WithoutTrailingSeparators(appData, "\\/");
  if (WindowsAbsolute(userProfile))
    return WithoutTrailingSeparators(userProfile, "\\/") + "\\AppData\\Roaming";
  return std::string();
}

#ifdef _WIN32

namespace {

// Goes through the UTF-16LE byte string and copies it into wchar_t, which is two bytes on Windows.
std::wstring Wide(const std::string& utf8) {
  const std::string bytes = Utf8ToUtf16le(utf8);
  std::wstring wide(bytes.size() / 2, L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  return wide;
}

std::string Environment(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::string();
    // A result below the buffer size is the length copied; otherwise it is the size needed, and
    // the loop tries again with that size, as the variable may have grown in between: a
    // 300-character value first returns 301, then 300 into the 301-unit buffer.
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);  // n counts the terminator when the buffer was short
  }
  return Utf16leToUtf8(std::string_view(reinterpret_cast<const char*>(value.data()),
                                        value.size() * sizeof(wchar_t)));
}

}  // namespace

std::string UserConfigBase() {
  return WindowsAppData(Environment(L"APPDATA"), Environment(L"USERPROFILE"));
}

std::vector<std::string> SystemProgramFolders() {
  std::vector<std::string> folders;
  // Unset or non-absolute variables are skipped, so the list can hold fewer than four folders, and
  // two variables naming the same folder give it twice.
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"}) {
    const std::string folder = Environment(name);
    if (WindowsAbsolute(folder)) folders.push_back(WithoutTrailingSeparators(folder, "\\/"));
  }
  return folders;
}

bool FolderWritable(const std::string& folder) {
  // A probe rather than the folder's ACL: a write-protected stick or a share
  // exported read-only grants the ACL and still refuses the file.
  const std::wstring probe =
      Wide(folder) + L"\\~quillfen-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool MakePrivateFolder(const std::string& folder) {
  // Each prefix in turn; the drive and a share's server part fail, harmlessly.
  const std::wstring path = Wide(folder);
  // For C:\a\b the prefixes C: and C:\a are tried, then the full path; at > 0 skips the empty
  // prefix of a path that starts with a separator.
  for (std::size_t at = path.find_first_of(L"\\/", 0); at != std::wstring::npos;
       at = path.find_first_of(L"\\/", at + 1)) {
    if (at > 0) CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
  // Results of CreateDirectoryW are not checked; success is judged by whether a folder is there
  // now, so a folder that already existed counts too.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

#else

namespace {

// Reads the effective user's home directory from the account database, with 16384 bytes for its
// strings; any failure gives an empty string.
std::string AccountHome() {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return std::string();
  return found->pw_dir;
}

bool OwnedByAnotherUser(const char* path) {
  struct stat st {};
  // A null or missing path counts as not owned by another user.
  return path && stat(path, &st) == 0 && st.st_uid != geteuid();
}

}  // namespace

std::string UserConfigBase() {
  const bool root = geteuid() == 0;
  // Only root passes over variables that point at another user's folder; every other user gets
  // them as they are.
  const auto usable = [root](const char* name) -> const char* {
    const char* value = std::getenv(name);
    return root && OwnedByAnotherUser(value) ? nullptr : value;
  };
  return XdgConfigHome(usable("XDG_CONFIG_HOME"), usable("HOME"), AccountHome());
}

std::vector<std::string> SystemProgramFolders() { return {"/usr", "/bin", "/sbin", "/opt"}; }

bool FolderWritable(const std::string& folder) {
  struct stat st {};
  // AT_EACCESS checks for the effective user, and X_OK is asked as well, since creating a file in
  // a folder needs search permission there.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MakePrivateFolder(const std::string& folder) {
  // Each prefix in turn; those that exist answer EEXIST and keep their mode.
  for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  // Success is judged by what is there afterwards, so an existing folder counts.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

#endif

}  // namespace settings
