#include "settings/ini_file.h"

#include <algorithm>

#include "settings/code_page.h"
#include "settings/private_profile.h"
#include "settings/unicode_text.h"

namespace settings {
namespace {

constexpr std::uint32_t kValueBuffer = 255;
constexpr std::uint32_t kListBuffer = 8192;

// A text handed to the file, in the code page. The field keeps what the code
// page made of it, so the program sees what the file will hold. ASCII, the
// common case on every read of the sweep, passes without a copy.
class HandOver {
 public:
  explicit HandOver(std::string& field) : text_(&field) {
    if (IsAscii(field)) return;
    converted_ = ToAnsi(field);
    field = FromAnsi(converted_);
    text_ = &converted_;
  }
  const char* c_str() const { return text_->c_str(); }

 private:
  std::string converted_;
  const std::string* text_;
};

std::string Read(const char* section, const char* key, const HandOver& defaultText,
                 std::uint32_t size, const HandOver& path) {
  if (size == kValueBuffer) {
    char buffer[kValueBuffer];
    const std::uint32_t n =
        GetPrivateProfileStringA(section, key, defaultText.c_str(), buffer, size, path.c_str());
    return FromAnsi(std::string_view(buffer, n));
  }
  std::string buffer(size, '\0');
  const std::uint32_t n =
      GetPrivateProfileStringA(section, key, defaultText.c_str(), buffer.data(), size, path.c_str());
  buffer.resize(n);
  return FromAnsi(buffer);
}

// Splits a NUL-separated list; text after the last NUL is not taken.
std::vector<std::string> SplitList(const std::string& list, bool keepEmpty) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  for (std::size_t next; (next = list.find('\0', pos)) != std::string::npos; pos = next + 1) {
    if (next != pos || keepEmpty) names.push_back(list.substr(pos, next - pos));
  }
  return names;
}

}  // namespace

std::string cInifile::Value() {
  const HandOver section(section_);
  const HandOver key(key_);
  const HandOver defaultText(default_);
  const HandOver path(path_);
  return Read(section.c_str(), key.c_str(), defaultText, kValueBuffer, path);
}

void cInifile::Value(std::string& sValue) {
  std::erase(sValue, '\0');
  const HandOver value(sValue);
  const HandOver section(section_);
  const HandOver key(key_);
  const HandOver path(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

void cInifile::DeleteKey() {
  const HandOver section(section_);
  const HandOver key(key_);
  const HandOver path(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
}

void cInifile::DeleteSection() {
  const HandOver section(section_);
  const HandOver path(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
}

std::string cInifile::INISection() {
  const HandOver section(section_);
  const HandOver defaultText(default_);
  const HandOver path(path_);
  return Read(section.c_str(), nullptr, defaultText, kListBuffer, path);
}

void cInifile::INISection(std::string& sSection) {
  const HandOver text(sSection);
  const HandOver section(section_);
  const HandOver path(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, text.c_str(), path.c_str());
}

std::string cInifile::Sections() {
  const HandOver defaultText(default_);
  const HandOver path(path_);
  return Read(nullptr, nullptr, defaultText, kListBuffer, path);
}

void cInifile::EnumerateCurrentSection(std::vector<std::string>& sKey, std::int32_t& iCount) {
  sKey = SplitList(INISection(), true);
  iCount = static_cast<std::int32_t>(sKey.size());
}

void cInifile::EnumerateAllSections(std::vector<std::string>& sSections, std::int32_t& iCount) {
  sSections = SplitList(Sections(), false);
  iCount = static_cast<std::int32_t>(sSections.size());
}

}  // namespace settings
