#pragma once
// The few file operations the private-profile functions need, for each OS:
// identifying a file, reading it whole, and replacing it atomically.
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

struct FileStamp {
  enum class Kind { Missing, File, Folder, Unreadable };
  Kind kind = Kind::Missing;
  // Identity (Linux). Windows would need a file handle per question; there the
  // change time stands in, as a file that replaces another has its own.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t birthNs = 0;  // creation time (Windows)
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;  // since 1970-01-01 UTC
  // Status change time: it moves even when someone puts the modification
  // time back.
  std::int64_t changeNs = 0;

  bool operator==(const FileStamp&) const = default;
};

// Larger files are treated as unreadable rather than pulled into memory.
inline constexpr std::uint64_t kMaxFileBytes = 64u << 20;

// The file name as the OS wants it: UTF-8 on both (converted to UTF-16 inside
// the Windows calls), from bytes in the ANSI code page.
std::string NativePath(const char* ansiFileName);

FileStamp StatFile(const std::string& path);

// The stamp is taken from the open file, so it never describes newer contents
// than those read.
bool ReadFileBytes(const std::string& path, std::string& bytes, FileStamp& stamp);

// No write permission bit (no FILE_ATTRIBUTE_READONLY on Windows), or not
// writable by us. Checked explicitly: root may write anything.
bool IsReadOnlyFile(const std::string& path);

// Writes a temporary file beside `path`, flushes it to disk and renames it
// over `path`. On failure nothing is left behind and `path` is untouched.
// Temporaries that a killed writer left (older than a minute) are removed.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

std::int64_t NowNs();

// The prefix and suffix of our temporary files' names, for tests.
std::string TemporaryNamePrefix(const std::string& baseName);
inline constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace settings
