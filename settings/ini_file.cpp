#include "settings/ini_file.h"

#include <algorithm>

#include "settings/code_page.h"
#include "settings/private_profile.h"
#include "settings/profile_read.h"
#include "settings/unicode_text.h"

namespace settings {
namespace {

constexpr std::uint32_t kListBuffer = 8192;

// The last conversion of one field, reused while the field holds the same
// text in the same code page: the sweep hands over the same section and file
// name thousands of times a second.
struct Conversion {
  std::uint32_t codePage = 0;
  std::string utf8;
  std::string ansi;
  std::string roundTrip;
};

struct FieldConversions {
  Conversion section;
  Conversion key;
  Conversion defaultText;
  Conversion path;
};

FieldConversions& Conversions() {
  static FieldConversions conversions;
  return conversions;
}

// A text handed to the file, in the code page. The field keeps what the code
// page made of it, so the program sees what the file will hold. When that
// round trip cannot change the text (ASCII, or valid UTF-8 with UTF-8 as the
// code page) the field passes as it is.
class HandOver {
 public:
  explicit HandOver(std::string& field, Conversion* memo = nullptr) : text_(&field) {
    if (SameInAnsi(field)) return;
    const std::uint32_t codePage = AnsiCodePage();
    Conversion& c = memo ? *memo : own_;
    if (!memo || c.codePage != codePage || c.utf8 != field) {
      c.codePage = codePage;
      c.utf8 = field;
      c.ansi = ToAnsi(field);
      c.roundTrip = FromAnsi(c.ansi);
    }
    if (field != c.roundTrip) field = c.roundTrip;
    text_ = &c.ansi;
  }
  const char* c_str() const { return text_->c_str(); }

 private:
  Conversion own_;
  const std::string* text_;
};

std::string Read(const char* section, const char* key, const HandOver& defaultText,
                 std::uint32_t size, const HandOver& path) {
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

// The fields of the last value read that passed to the file as they are:
// a walk changes only the key from read to read, and comparing the other
// three with their last texts costs less than checking them again.
struct PlainReadFields {
  std::uint32_t codePage = 0;
  std::string section;
  std::string defaultText;
  std::string path;

  bool Same(const std::string& s, const std::string& d, const std::string& p) const {
    return codePage == AnsiCodePage() && path == p && section == s && defaultText == d;
  }
};

PlainReadFields& LastPlainRead() {
  static PlainReadFields fields;
  return fields;
}

}  // namespace

// The same result as GetPrivateProfileStringA into a 255-byte buffer, taken
// from the converted copy the cache keeps of each value.
std::string cInifile::Value() {
  PlainReadFields& plain = LastPlainRead();
  FieldConversions& memo = Conversions();
  const IniEntry* entry = nullptr;
  // Both texts a HandOver gives live on: the field or the memo.
  const char* defaultText = default_.c_str();
  if (plain.Same(section_, default_, path_)) {
    const HandOver key(key_, &memo.key);
    entry = FindReadEntry(section_.c_str(), key.c_str(), path_.c_str());
  } else {
    const HandOver section(section_, &memo.section);
    const HandOver key(key_, &memo.key);
    const HandOver defaultField(default_, &memo.defaultText);
    const HandOver path(path_, &memo.path);
    entry = FindReadEntry(section.c_str(), key.c_str(), path.c_str());
    defaultText = defaultField.c_str();
    if (SameInAnsi(section_) && SameInAnsi(default_) && SameInAnsi(path_)) {
      plain.codePage = AnsiCodePage();
      plain.section = section_;
      plain.defaultText = default_;
      plain.path = path_;
    }
  }
  if (entry) return std::string(ReadBackUtf8(*entry));
  const std::string_view fallback = PrepareDefault(defaultText);
  return FromAnsi(fallback.substr(0, CutWithoutSplitting(fallback, kReadBackBuffer - 1)));
}

void cInifile::Value(std::string& sValue) {
  std::erase(sValue, '\0');
  const HandOver value(sValue);
  const HandOver section(section_, &Conversions().section);
  const HandOver key(key_, &Conversions().key);
  const HandOver path(path_, &Conversions().path);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

void cInifile::DeleteKey() {
  const HandOver section(section_, &Conversions().section);
  const HandOver key(key_, &Conversions().key);
  const HandOver path(path_, &Conversions().path);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
}

void cInifile::DeleteSection() {
  const HandOver section(section_, &Conversions().section);
  const HandOver path(path_, &Conversions().path);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
}

std::string cInifile::INISection() {
  const HandOver section(section_, &Conversions().section);
  const HandOver defaultText(default_, &Conversions().defaultText);
  const HandOver path(path_, &Conversions().path);
  return Read(section.c_str(), nullptr, defaultText, kListBuffer, path);
}

void cInifile::INISection(std::string& sSection) {
  const HandOver text(sSection);
  const HandOver section(section_, &Conversions().section);
  const HandOver path(path_, &Conversions().path);
  lastReturnCode_ = WritePrivateProfileStringA(section.c_str(), nullptr, text.c_str(), path.c_str());
}

std::string cInifile::Sections() {
  const HandOver defaultText(default_, &Conversions().defaultText);
  const HandOver path(path_, &Conversions().path);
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
