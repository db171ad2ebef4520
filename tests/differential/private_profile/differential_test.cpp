// Runs the case tables through our private-profile functions and through
// kernel32's, in one process, on two copies of the same starting file, and
// reads every written file back through both.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>

#include "profile_cases.h"
#include "settings/code_page.h"
#include "settings/ini_file.h"
#include "settings/private_profile.h"
#include "text_files.h"

namespace differential {
namespace {

using Reader = DWORD (*)(const char*, const char*, const char*, char*, DWORD, const char*);
using Writer = int (*)(const char*, const char*, const char*, const char*);

// Thin wrappers that give ours and kernel32's functions one pointer type each, so the same driving
// code runs both.
DWORD OursRead(const char* app, const char* key, const char* def, char* out, DWORD size,
               const char* file) {
  return settings::GetPrivateProfileStringA(app, key, def, out, size, file);
}
DWORD Kernel32Read(const char* app, const char* key, const char* def, char* out, DWORD size,
                   const char* file) {
  return ::GetPrivateProfileStringA(app, key, def, out, size, file);
}
int OursWrite(const char* app, const char* key, const char* text, const char* file) {
  return settings::WritePrivateProfileStringA(app, key, text, file);
}
int Kernel32Write(const char* app, const char* key, const char* text, const char* file) {
  return ::WritePrivateProfileStringA(app, key, text, file);
}

// 0xFF is neither a lead nor a trail byte in code page 936, so it never
// belongs to an expected text; it marks bytes a read left alone.
constexpr char kUntouched = '\xFF';
// Spare bytes after the declared buffer size; any write into them shows that a read ran past its
// buffer.
constexpr DWORD kGuard = 16;

struct ReadResult {
  DWORD result = 0;
  std::string buffer;  // size + kGuard bytes
};

// Fills the whole buffer, guard included, with kUntouched before the call, so afterwards any other
// byte was written by the read; std::nullopt reaches the function as a null pointer.
ReadResult Read(Reader read, const std::optional<std::string>& section,
                const std::optional<std::string>& key, const std::optional<std::string>& def,
                DWORD size, const std::string& file) {
  ReadResult r;
  r.buffer.assign(size + kGuard, kUntouched);
  r.result = read(section ? section->c_str() : nullptr, key ? key->c_str() : nullptr,
                  def ? def->c_str() : nullptr, r.buffer.data(), size, file.c_str());
  return r;
}

// A value read's text: up to the NUL, or up to a byte left unwritten (Wine's
// cut inside a double-byte character).
std::string ValueText(const ReadResult& r) {
  // With neither a NUL nor 0xFF in the buffer, find_first_of gives npos and substr takes the whole
  // buffer.
  const auto end = r.buffer.find_first_of(std::string("\0\xFF", 2));
  return r.buffer.substr(0, end);
}

// Everything a file holds as seen through `read`: its sections, their keys
// and values.
std::string Dump(Reader read, const std::string& file) {
  // Lists are read into 64 KiB buffers, while values go into 255 bytes, as cInifile reads them;
  // the default "\x01" makes a missing key show up as that byte rather than as an empty value.
  const DWORD big = 1 << 16;
  std::string out;
  auto names = [](const ReadResult& r) {
    std::vector<std::string> list;
    // r.result counts the list's bytes up to its last name's NUL: "a\0bc\0" with result 5 gives a
    // and bc.
    for (std::size_t pos = 0; pos < r.result;) {
      const std::size_t end = r.buffer.find('\0', pos);
      list.push_back(r.buffer.substr(pos, end - pos));
      pos = end + 1;
    }
    return list;
  };
  for (const auto& section : names(Read(read, std::nullopt, std::nullopt, "", big, file))) {
    out += "[" + section + "]\n";
    for (const auto& key : names(Read(read, section, std::nullopt, "", big, file))) {
      out += key + "=" + ValueText(Read(read, section, key, "\x01", 255, file)) + "\n";
    }
  }
  return out;
}

std::optional<std::string> Convert(const std::optional<std::string>& utf8) {
  if (!utf8) return std::nullopt;
  // Keeps an absent argument absent, so it still reaches both functions as a null pointer.
  return AnsiOf(*utf8);
}

void RequireCodePage936() {
  // Both the system's ANSI code page and ours must be 936, since the expected texts and kUntouched
  // rest on it.
  ASSERT_EQ(GetACP(), 936u) << "run under LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8";
  ASSERT_EQ(settings::AnsiCodePage(), 936u);
}

class ReadAgainstKernel32 : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadAgainstKernel32, Agrees) {
  RequireCodePage936();
  const ReadCase& c = GetParam();
  CaseFolder folder(c.name);
  const std::string ours = folder.File("ours.ini");
  const std::string theirs = folder.File("kernel32.ini");
  // Without c.file both files stay absent, for cases that read a missing file.
  if (c.file) {
    WriteFileBytes(ours, FileBytes(*c.file));
    WriteFileBytes(theirs, FileBytes(*c.file));
  }
  const auto section = Convert(c.section);
  const auto key = Convert(c.key);
  const auto def = Convert(c.defaultText);
  const std::string text = AnsiOf(c.text);
  // A case that gives no result expects the length of its text, as a read that fits returns.
  const DWORD result = c.result.value_or(static_cast<DWORD>(text.size()));
  // No key asks for a list of keys, or of sections when there is no section either, with
  // NUL-separated entries.
  const bool list = !key;

  const ReadResult o = Read(OursRead, section, key, def, c.size, ours);
  const ReadResult k = Read(Kernel32Read, section, key, def, c.size, theirs);

  EXPECT_EQ(o.result, result);
  // The bytes from c.size on are the guard and must all still be 0xFF.
  EXPECT_EQ(o.buffer.substr(c.size), std::string(kGuard, kUntouched)) << "wrote past the buffer";
  if (c.size == 0) {
    EXPECT_EQ(o.buffer, std::string(kGuard, kUntouched)) << "size 0 must write nothing";
  } else if (o.result < c.size) {
    EXPECT_EQ(Printable(o.buffer.substr(0, o.result)), Printable(text));
    EXPECT_EQ(o.buffer[o.result], '\0');
    if (!list) {
      EXPECT_EQ(o.buffer.find('\0'), o.result) << "NUL inside the value";
    } else if (o.result + 2 == c.size) {
      EXPECT_EQ(o.buffer[o.result + 1], '\0') << "a cut list ends in two NULs, as on Windows";
    }
  }

  // kernel32's list is taken up to at most c.size bytes; a value is taken up to its NUL or its
  // first unwritten byte.
  const std::string kText = list ? k.buffer.substr(0, std::min<DWORD>(k.result, c.size))
                                 : ValueText(k);
  // c.wine tells how far kernel32, as run here, must match: fully, in text only, or with its own
  // return and text given by the case.
  switch (c.wine) {
    case Wine::Same:
      EXPECT_EQ(k.result, result) << "kernel32";
      EXPECT_EQ(Printable(kText), Printable(text)) << "kernel32";
      break;
    case Wine::SameText:
      EXPECT_EQ(Printable(kText), Printable(text)) << "kernel32 (" << c.why << ")";
      break;
    case Wine::Differs:
      EXPECT_EQ(k.result, c.wineReturn) << "kernel32 (" << c.why << ")";
      EXPECT_EQ(Printable(kText), Printable(AnsiOf(c.wineText))) << "kernel32 (" << c.why << ")";
      break;
  }
}

class WriteAgainstKernel32 : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteAgainstKernel32, Agrees) {
  RequireCodePage936();
  const WriteCase& c = GetParam();
  CaseFolder folder(c.name);
  std::string ours = folder.File("ours.ini");
  std::string theirs = folder.File("kernel32.ini");
  // MissingFolder points both at a subfolder that is never created; Folder points both at the case
  // folder itself, so the write targets a folder.
  if (c.target == Target::MissingFolder) {
    ours = folder.File("missing\\ours.ini");
    theirs = folder.File("missing\\kernel32.ini");
  } else if (c.target == Target::Folder) {
    ours = theirs = folder.File("");
  }
  // Both files start from the same bytes, so any difference afterwards comes from the two writers.
  const std::optional<std::string> before = c.file ? std::optional(FileBytes(*c.file)) : std::nullopt;
  if (before) {
    WriteFileBytes(ours, *before);
    WriteFileBytes(theirs, *before);
  }
  const auto section = Convert(c.section);
  const auto key = Convert(c.key);
  const auto text = Convert(c.text);
  auto call = [&](Writer write, const std::string& file) {
    return write(section ? section->c_str() : nullptr, key ? key->c_str() : nullptr,
                 text ? text->c_str() : nullptr, file.c_str());
  };

  const int o = call(OursWrite, ours);
  const int k = call(Kernel32Write, theirs);

  EXPECT_EQ(o != 0, c.succeeds) << "ours returned " << o;
  // Only a plain file target has contents to check; for the other targets only ours' return value
  // is compared.
  if (c.target != Target::File) return;
  const std::optional<std::string> after = ReadFileBytes(ours);
  // A failed write must leave the file as it was, including not creating it.
  if (!c.succeeds) {
    EXPECT_EQ(after.has_value(), before.has_value());
    if (after && before) {
      EXPECT_EQ(Printable(*after), Printable(*before)) << "file changed";
    }
  }
  if (c.fileAfter) {
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(Printable(*after), Printable(FileBytes(*c.fileAfter)));
  }
  if (after) {
    // Both readers must see the same sections, keys and values in the file ours wrote.
    EXPECT_EQ(Dump(OursRead, ours), Dump(Kernel32Read, ours)) << "ours reads its own file";
  }

  // When kernel32 is expected to differ, only its success is checked and the file comparisons are
  // skipped.
  if (c.wine == Wine::Differs) {
    EXPECT_EQ(k != 0, c.wineSucceeds) << "kernel32 (" << c.why << ")";
    return;
  }
  EXPECT_EQ(k != 0, c.succeeds) << "kernel32 returned " << k;
  if (!after) return;
  // The two files need not match byte for byte; they must read back the same through kernel32, and
  // kernel32's file the same through ours.
  EXPECT_EQ(Dump(Kernel32Read, ours), Dump(Kernel32Read, theirs))
      << "kernel32 reads ours' file otherwise than its own";
  EXPECT_EQ(Dump(OursRead, theirs), Dump(Kernel32Read, theirs)) << "ours reads kernel32's file";
}

std::string CaseName(const char* name) { return name; }

// Each case's name becomes its test name, so names in the tables must be unique and valid for
// gtest.
INSTANTIATE_TEST_SUITE_P(Table, ReadAgainstKernel32, testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return CaseName(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, WriteAgainstKernel32, testing::ValuesIn(WriteCases()),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace

// Prints a case as its name alone in gtest's failure messages.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

}  // namespace differential
