#pragma once
// cInifile: the accessor object for one INI file. It remembers a path, a
// section, a key and a default text; every value read or write, deletion and
// list read goes to the file through the private-profile functions.
//
// Texts are UTF-8. A field handed to the file is converted to the ANSI code
// page and, after the call, holds its round trip (a character the code page
// cannot hold does not survive).
#include <cstdint>
#include <string>
#include <vector>

namespace settings {

class cInifile {
 public:
  std::int32_t LastReturnCode() const { return lastReturnCode_; }
  bool Success() const { return lastReturnCode_ != 0; }

  const std::string& Default() const { return default_; }
  void Default(std::string sDefault) { default_ = std::move(sDefault); }
  const std::string& Path() const { return path_; }
  void Path(std::string sPath) { path_ = std::move(sPath); }
  const std::string& Key() const { return key_; }
  void Key(std::string sKey) { key_ = std::move(sKey); }
  const std::string& Section() const { return section_; }
  void Section(std::string sSection) { section_ = std::move(sSection); }

  // The value of Key in Section, or Default when there is none; at most 254
  // bytes in the ANSI code page.
  std::string Value();
  // NUL characters are removed from sValue first; the caller keeps the
  // cleaned text. Sets LastReturnCode.
  void Value(std::string& sValue);

  void DeleteKey();
  void DeleteSection();

  // Key names of Section, each followed by one NUL.
  std::string INISection();
  // Removes the whole of Section (the text is ignored, as the platform does).
  void INISection(std::string& sSection);
  // Section names of the file, each followed by one NUL.
  std::string Sections();

  // The arrays are 0-based here; iCount is their size.
  void EnumerateCurrentSection(std::vector<std::string>& sKey, std::int32_t& iCount);
  void EnumerateAllSections(std::vector<std::string>& sSections, std::int32_t& iCount);

  std::int32_t CLngDefault(const std::string& sString, std::int32_t lDefault) const;

 private:
  std::string path_;
  std::string section_;
  std::string key_;
  std::string default_;
  std::int32_t lastReturnCode_ = 0;
};

}  // namespace settings
