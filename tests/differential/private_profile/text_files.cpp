/*
 * Prepares the texts and files for the differential cases. UTF-8 table text goes through UTF-16
 * into the ANSI code page by Windows' own conversions, or into UTF-16LE bytes when it starts with
 * FF FE. Whole files are written and read in binary mode. Bytes are escaped for failure messages.
 * Each CaseFolder makes an emptied folder under a parent named by the process id, hands out ANSI
 * paths inside it, and removes the folder when destroyed, and the parent too once no other case
 * folder is left in it.
 */
#include "text_files.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

namespace differential {
namespace {

// This uses the two-call pattern: the first call, with no output buffer, returns the length
// needed, and the second fills a string of exactly that length. An empty input gives 0 and an
// empty string.
std::wstring Wide(const std::string& s, UINT codePage) {
  const int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// No default character is passed, so characters the code page cannot hold come out as its default
// character, which the tests expect to be '?'.
std::string Narrow(const std::wstring& w, UINT codePage) {
  const int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

}  // namespace

std::string AnsiOf(const std::string& utf8) { return Narrow(Wide(utf8, CP_UTF8), CP_ACP); }

std::string FileBytes(const std::string& utf8) {
  // rfind with position 0 only tests for the prefix. Without the byte-order mark the text becomes
  // ANSI bytes.
  if (utf8.rfind("\xFF\xFE", 0) != 0) return AnsiOf(utf8);
  // The two mark bytes are not valid UTF-8, so they are cut off before the rest is converted.
  const std::wstring w = Wide(utf8.substr(2), CP_UTF8);
  std::string bytes = "\xFF\xFE";
  // Each 16-bit unit is written low byte first, which is little-endian, and a surrogate pair gives
  // two units.
  for (const wchar_t c : w) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

void WriteFileBytes(const std::string& ansiPath, const std::string& bytes) {
  FILE* f = std::fopen(ansiPath.c_str(), "wb");
  // Nothing is reported if the file cannot be opened; the case then fails later, when it compares
  // contents.
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::optional<std::string> ReadFileBytes(const std::string& ansiPath) {
  FILE* f = std::fopen(ansiPath.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  // The loop ends when fread returns 0, at end of file or on a read error.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The backslash is escaped too, so literal text such as \x41 in the bytes cannot be mistaken
    // for an escaped byte.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// The process id in the parent's name keeps parallel test processes apart. remove_all first clears
// what an earlier run left. These filesystem calls throw on failure.
CaseFolder::CaseFolder(const std::string& name) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) /
                                       ("quillfen-differential-" + std::to_string(GetCurrentProcessId())) /
                                       name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The path is kept in ANSI because callers pass it to the A functions of kernel32.
  path_ = Narrow(folder.wstring(), CP_ACP);
}

CaseFolder::~CaseFolder() {
  std::error_code ignored;
  const std::filesystem::path folder(Wide(path_, CP_ACP));
  std::filesystem::remove_all(folder, ignored);
  // Removing a folder that is not empty fails and is ignored, so the parent survives while other
  // case folders still use it.
  std::filesystem::remove(folder.parent_path(), ignored);  // only once it is empty
}

std::string CaseFolder::File(const std::string& name) const {
  return name.empty() ? path_ : path_ + "\\" + name;
}

}  // namespace differential
