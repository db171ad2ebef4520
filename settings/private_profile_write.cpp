#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "settings/file_access.h"
#include "settings/ini_document.h"
#include "settings/ini_edit.h"
#include "settings/private_profile.h"
#include "settings/profile_cache.h"

namespace settings {
namespace {

// kernel32 writes a CR or LF as it comes, which lets a value smuggle lines
// and whole sections into the file.
bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsIniSpace(s.front())) s.remove_prefix(1);
  return s;
}

}  // namespace

int WritePrivateProfileStringA(const char* app, const char* key, const char* text,
                               const char* fileName) {
  if (!fileName) return 0;
  if (!app) {
    if (!key && !text) ForgetAllProfiles();
    return 0;
  }
  if (HasLineBreak(app) || HasLineBreak(key) || HasLineBreak(text)) return 0;

  // Names are trimmed when a value is set, but matched as given when
  // something is deleted (as kernel32 does).
  const bool setting = key && text;
  const std::string_view section = setting ? TrimIni(app) : std::string_view(app);
  const std::string_view keyName = !key ? std::string_view() : setting ? TrimIni(key) : std::string_view(key);
  if (section.empty() || (key && keyName.empty())) return 0;
  // A key holding '=' would be read back as another key, and a line such as
  // "[x=a]" as a section header.
  if (setting && (keyName.find('=') != std::string_view::npos ||
                  (keyName.front() == '[' && (keyName.find(']') != std::string_view::npos ||
                                              std::strchr(text, ']') != nullptr))))
    return 0;

  const std::string path = NativePath(fileName);
  if (!setting && StatFile(path).kind == FileStamp::Kind::Missing) return 1;
  // From the read to the replacement: another writer's change made in
  // between would be lost.
  const FileWriteLock lock(path);
  if (!lock.acquired()) return 0;
  const FileStamp stamp = StatFile(path);
  if (stamp.kind == FileStamp::Kind::Folder || stamp.kind == FileStamp::Kind::Unreadable) return 0;

  DecodedProfile decoded;
  if (stamp.kind == FileStamp::Kind::File) {
    if (IsReadOnlyFile(path)) return 0;
    std::string bytes;
    FileStamp fresh;
    if (!ReadFileBytes(path, bytes, fresh)) return 0;
    decoded = DecodeProfile(bytes);
    // A UTF-16 file is kept UTF-16 only if it converts to the code page and
    // back without loss; otherwise rewriting it would change other lines.
    if (decoded.utf16 && EncodeProfile(decoded.text, true) != bytes) return 0;
  } else if (!setting) {
    return 1;
  }

  const IniDocument doc = ParseIni(std::move(decoded.text));
  std::optional<std::string> edited;
  if (setting) {
    edited = SetIniValue(doc, section, keyName, TrimLeft(text));
  } else if (key) {
    edited = DeleteIniKey(doc, section, keyName);
  } else {
    edited = DeleteIniSection(doc, section);
  }
  if (!edited) return 1;
  ForgetProfile(path);
  return ReplaceFileContents(path, EncodeProfile(*edited, decoded.utf16)) ? 1 : 0;
}

}  // namespace settings
