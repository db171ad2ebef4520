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
// page made of it, so the program sees what the file will hold.
std::string HandOver(std::string& field) {
  if (IsAscii(field)) return field;
  std::string ansi = ToAnsi(field);
  field = FromAnsi(ansi);
  return ansi;
}

std::string Read(const char* section, const char* key, const std::string& defaultText,
                 std::uint32_t size, const std::string& path) {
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
  const std::string section = HandOver(section_);
  const std::string key = HandOver(key_);
  const std::string defaultText = HandOver(default_);
  const std::string path = HandOver(path_);
  return Read(section.c_str(), key.c_str(), defaultText, kValueBuffer, path);
}

void cInifile::Value(std::string& sValue) {
  std::erase(sValue, '\0');
  const std::string value = HandOver(sValue);
  const std::string section = HandOver(section_);
  const std::string key = HandOver(key_);
  const std::string path = HandOver(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

void cInifile::DeleteKey() {
  const std::string section = HandOver(section_);
  const std::string key = HandOver(key_);
  const std::string path = HandOver(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
}

void cInifile::DeleteSection() {
  const std::string section = HandOver(section_);
  const std::string path = HandOver(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
}

std::string cInifile::INISection() {
  const std::string section = HandOver(section_);
  const std::string defaultText = HandOver(default_);
  const std::string path = HandOver(path_);
  return Read(section.c_str(), nullptr, defaultText, kListBuffer, path);
}

void cInifile::INISection(std::string& sSection) {
  const std::string text = HandOver(sSection);
  const std::string section = HandOver(section_);
  const std::string path = HandOver(path_);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, text.c_str(), path.c_str());
}

std::string cInifile::Sections() {
  const std::string defaultText = HandOver(default_);
  const std::string path = HandOver(path_);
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
