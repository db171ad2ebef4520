#pragma once
// Files and texts for the differential cases: the table is written in UTF-8,
// files and names go to kernel32 in the ANSI code page.
#include <optional>
#include <string>

namespace differential {

// UTF-8 to the ANSI code page, by Windows' own conversion (not ours).
std::string AnsiOf(const std::string& utf8);

// The bytes of a starting file given in UTF-8: ANSI, or UTF-16LE when the
// text starts with the byte-order mark FF FE.
std::string FileBytes(const std::string& utf8);

void WriteFileBytes(const std::string& ansiPath, const std::string& bytes);
std::optional<std::string> ReadFileBytes(const std::string& ansiPath);

// `s` written n times.
std::string Repeat(const std::string& s, int n);

// Control and non-ASCII bytes as \xNN, so that a failing comparison reads.
std::string Printable(const std::string& bytes);

// A fresh folder for one case under the temporary folder, removed afterwards.
class CaseFolder {
 public:
  explicit CaseFolder(const std::string& name);
  ~CaseFolder();
  CaseFolder(const CaseFolder&) = delete;
  CaseFolder& operator=(const CaseFolder&) = delete;

  // The ANSI path of `name` inside the folder; "" gives the folder itself.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace differential
