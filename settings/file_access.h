#pragma once
// The few file operations the private-profile functions need, for each OS:
// identifying a file, reading it whole, replacing it atomically, and keeping
// other writers out meanwhile. One implementation file per OS.
#include <chrono>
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

// Puts `contents` in place of the file's. Normally a temporary file beside
// `path` is written, flushed and moved over it, so a crash leaves the old
// file or the new one, whole; the replacement keeps the old file's mode,
// owner and group (Linux), or its ACL, owner, attributes and streams
// (Windows). Where that cannot be done (no new file may be made in the
// folder, or the owner could not be kept) the file is rewritten in place and
// flushed instead. On failure no temporary is left behind. Temporaries that a
// killed writer left (older than a minute) are removed.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

// A lock on one file that every writer of ours takes, across processes, from
// the read a write starts with to the replacement it ends with, so that two
// writers never lose each other's changes. The system releases it when its
// holder dies: a crash never leaves the file locked, and nothing is created
// beside the file. Readers take no lock (a replacement is atomic). Taken
// again by this process while it holds it, it only counts: the program has
// one thread. A file system without locks is written without one.
class FileWriteLock {
 public:
  static constexpr std::chrono::milliseconds kPatience{5000};

  explicit FileWriteLock(const std::string& path, std::chrono::milliseconds patience = kPatience);
  ~FileWriteLock();
  FileWriteLock(const FileWriteLock&) = delete;
  FileWriteLock& operator=(const FileWriteLock&) = delete;

  // False when another process held the lock for the whole wait; the caller
  // then must not write.
  bool acquired() const { return acquired_; }

 private:
  std::string path_;
  bool acquired_ = false;
};

std::int64_t NowNs();

// The prefix and suffix of our temporary files' names.
std::string TemporaryNamePrefix(const std::string& baseName);
inline constexpr std::string_view kTemporarySuffix = ".tmp";
bool IsOurStaleTemporaryName(std::string_view name, const std::string& prefix);
// A temporary's name beside `baseName`, unique among processes and calls.
std::string TemporaryName(const std::string& baseName, unsigned long processId);
// A temporary older than this was left by a writer that died.
inline constexpr std::int64_t kStaleTemporaryNs = 60'000'000'000;

}  // namespace settings
