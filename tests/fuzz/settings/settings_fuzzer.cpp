// libFuzzer target for the private-profile parser and writer. The input is a
// file body, optionally followed by two NUL bytes and a script of operations
// (reads with odd buffer sizes, writes, deletes) applied to that file.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/code_page.h"
#include "settings/private_profile.h"

namespace {

// Guard bytes placed after each read buffer: if any of them changes, the parser wrote beyond the
// size it was given.
constexpr std::size_t kGuard = 16;
constexpr char kGuardByte = '\xA5';
// The size used for reads that should see a whole value or name list, 65536 bytes; a cut read is
// compared against one of these.
constexpr std::uint32_t kWhole = 1 << 16;

// Aborting makes libFuzzer count the input as a crash and keep it.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}
void Check(bool ok, const char* what, const std::string& detail = "") {
  if (!ok) Fail(what, detail);
}

// Made on first use: one mkdtemp directory under TMPDIR (or /tmp when unset or empty), holding
// fuzz.ini for every run. The atexit lambda must not capture anything, so it reads the directory
// from a static copy, then removes the file and the directory.
const std::string& FilePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/settings-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) Fail("mkdtemp");
    static std::string forCleanup = dir;
    std::atexit([] {
      unlink((forCleanup + "/fuzz.ini").c_str());
      rmdir(forCleanup.c_str());
    });
    return dir + "/fuzz.ini";
  }();
  return path;
}

// Each run replaces the file with its own body, so no run sees another's writes.
void WriteBody(const std::string& bytes) {
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (f == nullptr) Fail("cannot write the body");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// nullopt when the file cannot be opened, so comparing two calls also holds when the file is
// absent both times.
std::optional<std::string> Body() {
  FILE* f = std::fopen(FilePath().c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// A null optional becomes a NULL argument; a null section and key, for example, read the list of
// section names, as Entries relies on.
const char* Ptr(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

// A name or text for a failure message: NULL, or quoted with odd bytes escaped.
std::string Show(const std::optional<std::string>& s) {
  if (!s) return "NULL";
  std::string out = "\"";
  for (const char ch : *s) {
    const auto b = static_cast<unsigned char>(ch);
    // Only printable ASCII other than the quote and backslash passes through; a tab shows as \x09
    // and a quote as \x22, so the output stays unambiguous.
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out + "\"";
}

struct Read {
  std::uint32_t result;
  std::string text;  // the bytes before the result's NUL
};

// One read with every guarantee checked: nothing written past `size`,
// nothing at all for size 0, a NUL at the returned count, and a value with no
// NUL inside it.
Read Get(const std::optional<std::string>& section, const std::optional<std::string>& key,
         const std::optional<std::string>& def, std::uint32_t size) {
  // size bytes for the call plus the guard: for size 5 the buffer has 21 bytes, and bytes 5 to 20
  // must keep their guard value.
  std::string buffer(size + kGuard, kGuardByte);
  const std::uint32_t result = settings::GetPrivateProfileStringA(
      Ptr(section), Ptr(key), Ptr(def), buffer.data(), size, FilePath().c_str());
  Check(buffer.compare(size, kGuard, std::string(kGuard, kGuardByte)) == 0, "wrote past size");
  // Size 0 leaves no room even for the NUL, so only a zero result is demanded and no buffer byte
  // is inspected.
  if (size == 0) {
    Check(result == 0, "size 0 returned non-zero");
    return {0, ""};
  }
  // The text must end before the last byte: size 4 allows at most 3 text bytes, followed by the
  // NUL at index result.
  Check(result < size, "result not below size", std::to_string(result));
  Check(buffer[result] == '\0', "no NUL at the returned count");
  // Only value reads are checked for inner NULs; name lists (null key) are NUL-separated and Names
  // splits them.
  if (key) Check(std::memchr(buffer.data(), '\0', result) == nullptr, "NUL inside a value");
  return {result, buffer.substr(0, result)};
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}
std::string Trim(std::string s) {
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return s.substr(i);
}
// Lowers ASCII A-Z only and leaves bytes above 0x7F alone, so name matches in CheckOthersKept
// ignore only ASCII case.
std::string Fold(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}
bool HasLineBreak(const std::optional<std::string>& s) {
  return s && s->find_first_of("\r\n") != std::string::npos;
}

// A NUL ends a name, and the text's end ends the last one: "a\0b" gives {"a","b"}, while "a\0\0b"
// gives {"a","","b"}.
std::vector<std::string> Names(const Read& list) {
  std::vector<std::string> names;
  for (std::size_t pos = 0; pos < list.text.size();) {
    std::size_t end = list.text.find('\0', pos);
    if (end == std::string::npos) end = list.text.size();
    names.push_back(list.text.substr(pos, end - pos));
    pos = end + 1;
  }
  return names;
}

struct Entry {
  std::string section, key, value;
};

// What the file holds as seen by reads, capped so a huge body stays quick.
std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  // With a null key, the outer read lists sections and the inner one lists a section's keys.
  // Values are read with the default "\x01", as CheckOthersKept reads them, so the same read gives
  // back the same text.
  for (const auto& section : Names(Get(std::nullopt, std::nullopt, "", kWhole))) {
    if (Trim(section).empty()) continue;
    for (const auto& key : Names(Get(section, std::nullopt, "", kWhole))) {
      // The cap counts entries across all sections, and the function returns as soon as 64 are
      // held.
      if (entries.size() >= 64) return entries;
      if (Trim(key).empty()) continue;
      entries.push_back({section, key, Get(section, key, "\x01", kWhole).text});
    }
  }
  return entries;
}

// A value as a read gives it back after it was written.
std::string ReadsBackAs(const std::string& written) {
  // After trimming, one matching pair of outer quotes, single or double, is removed: "  \"a b\" "
  // reads back as "a b", while a lone "\"" stays as it is.
  std::string v = Trim(written);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

// NULs become spaces because the A-functions take C strings, which would end at the first NUL.
std::string Text(FuzzedDataProvider& in, std::size_t max) {
  std::string s = in.ConsumeRandomLengthString(max);
  for (char& c : s) {
    if (c == '\0') c = ' ';
  }
  return s;
}

std::optional<std::string> Name(FuzzedDataProvider& in, const std::vector<Entry>& entries,
                                bool section) {
  // 0 gives a null name, 1 a name already in the file (so writes hit existing entries), and 2 or 3
  // fresh text of up to 24 bytes; case 1 falls through to fresh text when there are no entries.
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::nullopt;
    case 1:
      if (!entries.empty()) {
        const Entry& e = entries[in.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)];
        return section ? e.section : e.key;
      }
      [[fallthrough]];
    default:
      return Text(in, 24);
  }
}

std::uint32_t Size(FuzzedDataProvider& in) {
  static constexpr std::uint32_t kSizes[] = {0, 1, 2, 3, 4, 5, 8, 13, 254, 255, 256, 8192};
  if (in.ConsumeBool()) return in.PickValueInArray(kSizes);
  return in.ConsumeIntegralInRange<std::uint32_t>(0, 600);
}

// A read of any shape: a value read is the start of the whole value, cut
// where the code page allows.
void CheckedRead(FuzzedDataProvider& in, const std::vector<Entry>& entries) {
  const auto section = Name(in, entries, true);
  // A key is drawn only with a section; without one the key is null too.
  const auto key = section ? Name(in, entries, false) : std::nullopt;
  const auto def = in.ConsumeBool() ? std::optional(Text(in, 16)) : std::nullopt;
  const std::uint32_t size = Size(in);
  const Read part = Get(section, key, def, size);
  // Name lists, null keys and size 0 get only the guarantees already checked in Get.
  if (!section || !key || size == 0) return;
  const Read whole = Get(section, key, def, kWhole);
  // size - 1 bytes remain for text once the NUL is placed; CutWithoutSplitting gives the length
  // the cut read must return for the whole value.
  Check(whole.text.compare(0, part.text.size(), part.text) == 0, "cut read is no prefix");
  Check(part.result == settings::CutWithoutSplitting(whole.text, size - 1),
        "value not cut at the last whole character",
        "G(" + Show(section) + ", " + Show(key) + ", " + Show(def) + ", " + std::to_string(size) +
            ") gave " + Show(part.text) + ", whole " + Show(whole.text));
}

void CheckOthersKept(const std::vector<Entry>& before, const std::string& section,
                     const std::optional<std::string>& key, const std::string& call) {
  for (const Entry& e : before) {
    // Skips entries the call may touch: the same section and, when a key is given, the same key,
    // compared after trimming and ASCII folding.
    if (Fold(Trim(e.section)) == Fold(section) && (!key || Fold(Trim(e.key)) == Fold(*key))) {
      continue;
    }
    const Read now = Get(e.section, e.key, "\x01", kWhole);
    Check(now.text == e.value, "another entry changed",
          call + ": " + Show(e.section) + "/" + Show(e.key) + " was " + Show(e.value) + ", now " +
              Show(now.text));
  }
}

void CheckedWrite(FuzzedDataProvider& in, const std::vector<Entry>& entries, bool utf16) {
  const int kind = in.ConsumeIntegralInRange(0, 2);  // write, delete key, delete section
  const auto section = Name(in, entries, true);
  // Deleting a section passes a null key, and deleting a key passes a null text.
  const auto key = kind == 2 ? std::nullopt : Name(in, entries, false);
  const auto text = kind == 0 ? std::optional(Text(in, 300)) : std::nullopt;
  // Taken before the call, so a refused call can be shown to leave the file unchanged byte for
  // byte.
  const auto before = Body();
  const std::string call = "W(" + Show(section) + ", " + Show(key) + ", " + Show(text) + ")";
  const int result = settings::WritePrivateProfileStringA(Ptr(section), Ptr(key), Ptr(text),
                                                          FilePath().c_str());
  // A CR or LF in any argument must be refused with 0 and must not change the file.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(text)) {
    Check(result == 0, "line break accepted", call);
    Check(Body() == before, "refused write changed the file", call);
    return;
  }
  // A key that would read back as another key, or a line that would read as
  // a section header, would shadow entries already there.
  const std::string k = key ? Trim(*key) : "";
  // Key "a=b" would read back as key "a"; key "[x" with text "y]" could form a line that reads as
  // a header, since "[xy]" contains ']'.
  if (section && text && (k.find('=') != std::string::npos ||
                          (k.starts_with('[') && (k + *text).find(']') != std::string::npos))) {
    Check(result == 0, "key that reads back as something else accepted", call);
    Check(Body() == before, "refused write changed the file", call);
    return;
  }
  // Nothing more is checked without a section, or when the body begins with the bytes FF FE.
  if (!section || utf16) return;
  const std::string s = Trim(*section);
  if (s.empty() || (key && k.empty())) return;
  // Past the refusals and blank names, the write must succeed, and a written value must read back
  // as ReadsBackAs predicts.
  Check(result != 0, "write failed", call);
  if (key && text) {
    const std::string expected = ReadsBackAs(*text);
    const Read back = Get(*section, *key, "\x01", kWhole);
    Check(back.text == expected, "value does not read back",
          call + " reads " + Show(back.text) + ", expected " + Show(expected));
  }
  // Compares against the entries read before this write, since the caller re-reads them only
  // afterwards.
  CheckOthersKept(entries, s, key ? std::optional(Trim(*key)) : std::nullopt, call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The body ends at the first pair of NUL bytes and the script starts after them: "ab\0\0xyz"
  // gives body "ab" and script "xyz". With no pair, the whole input is the body and the script is
  // empty.
  const std::size_t split = input.find(std::string("\0\0", 2));
  const std::string body = input.substr(0, split);
  FuzzedDataProvider in(data + (split == std::string::npos ? size : split + 2),
                        split == std::string::npos ? 0 : size - split - 2);

  // An empty script makes ConsumeBool false, so UTF-8 is chosen.
  settings::OverrideAnsiCodePage(in.ConsumeBool() ? settings::kCodePageGbk
                                                  : settings::kCodePageUtf8);
  WriteBody(body);
  // rfind at position 0 tests only the prefix: true when the body starts with FF FE.
  const bool utf16 = body.rfind("\xFF\xFE", 0) == 0;
  std::vector<Entry> entries = Entries();
  // At most 8 operations. Entries is re-read after every write, so later names and checks match
  // the file as it now stands; reads leave it unchanged.
  for (int op = 0; op < 8 && in.remaining_bytes() > 0; ++op) {
    if (in.ConsumeBool()) {
      CheckedRead(in, entries);
    } else {
      CheckedWrite(in, entries, utf16);
      entries = Entries();
    }
  }
  return 0;
}
