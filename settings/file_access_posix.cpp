// File operations on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <unordered_map>

#include "settings/code_page.h"
#include "settings/file_access.h"

namespace settings {
// Every cached read asks for the time. The coarse clock is the one the kernel
// normally stamps files with, costs a fraction of the precise one, and is
// never ahead of it, so a file's age comes out no larger than it is.
std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.kind = S_ISDIR(st.st_mode) ? FileStamp::Kind::Folder
           : S_ISREG(st.st_mode) ? FileStamp::Kind::File
                                 : FileStamp::Kind::Unreadable;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.changeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& baseName) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TemporaryNamePrefix(baseName);
  const std::int64_t now = NowNs();
  while (const dirent* entry = readdir(dir)) {
    struct stat st;
    if (IsOurStaleTemporaryName(entry->d_name, prefix) &&
        fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        now - StampOf(st).mtimeNs > kStaleTemporaryNs)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

bool WriteAll(int fd, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string NativePath(const char* ansiFileName) {
  // File names are bytes; only a non-UTF-8 code page needs translating.
  return AnsiCodePage() == kCodePageUtf8 ? std::string(ansiFileName) : FromAnsi(ansiFileName);
}

FileStamp StatFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    FileStamp s;
    if (errno != ENOENT && errno != ENOTDIR) s.kind = FileStamp::Kind::Unreadable;
    return s;
  }
  return StampOf(st);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, FileStamp& stamp) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok) stamp = StampOf(st);
  ok = ok && stamp.kind == FileStamp::Kind::File && stamp.size <= kMaxFileBytes;
  bytes.clear();
  if (ok) {
    bytes.resize(static_cast<std::size_t>(stamp.size));
    std::size_t total = 0;
    while (total < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + total, bytes.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    bytes.resize(total);
  }
  close(fd);
  return ok;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

namespace {

// Locks this process holds: the descriptor that carries the flock, and how
// many scopes asked for it.
struct HeldLock {
  int fd = -1;  // -1: the file system has no locks, writes go ahead without
  int depth = 0;
};

std::unordered_map<std::string, HeldLock>& HeldLocks() {
  static std::unordered_map<std::string, HeldLock> held;
  return held;
}

bool SameFile(int fd, const std::string& path) {
  struct stat byFd, byPath;
  return fstat(fd, &byFd) == 0 && stat(path.c_str(), &byPath) == 0 && byFd.st_dev == byPath.st_dev &&
         byFd.st_ino == byPath.st_ino;
}

// Errors that mean "no locks here" rather than "locked by someone".
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

// A descriptor of the file to lock, made empty when it does not exist yet
// (the write is about to create it anyway). O_NONBLOCK: a FIFO in its place
// must not hang us.
int OpenForLock(const std::string& path) {
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = open(path.c_str(), O_RDWR | flags);
  if (fd < 0 && errno != ENOENT) fd = open(path.c_str(), O_RDONLY | flags);
  if (fd < 0 && errno == ENOENT) fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | flags, 0666);
  return fd;
}

enum class LockAttempt { Locked, Busy, Unsupported, Retry };

LockAttempt TryLock(const std::string& path, int& fdOut) {
  const int fd = OpenForLock(path);
  if (fd < 0) return errno == EEXIST ? LockAttempt::Retry : LockAttempt::Unsupported;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK || error == EINTR) return LockAttempt::Busy;
    return LocksUnsupported(error) ? LockAttempt::Unsupported : LockAttempt::Busy;
  }
  // The holder we waited for may have replaced the file: the lock on the
  // old one guards nothing.
  if (!SameFile(fd, path)) {
    close(fd);
    return LockAttempt::Retry;
  }
  fdOut = fd;
  return LockAttempt::Locked;
}

// The replacement carries the lock from the moment it gets the file's name,
// so that a writer waiting on the old file finds the new one locked too.
void CarryLockOver(const std::string& path, int replacementFd) {
  auto found = HeldLocks().find(path);
  if (found == HeldLocks().end() || found->second.fd < 0 || flock(replacementFd, LOCK_EX | LOCK_NB) != 0) {
    close(replacementFd);
    return;
  }
  close(found->second.fd);
  found->second.fd = replacementFd;
}

bool LockHeld(const std::string& path) {
  const auto found = HeldLocks().find(path);
  return found != HeldLocks().end() && found->second.fd >= 0;
}

}  // namespace

FileWriteLock::FileWriteLock(const std::string& path, std::chrono::milliseconds patience) : path_(path) {
  HeldLock& held = HeldLocks()[path_];
  if (held.depth > 0) {
    ++held.depth;
    acquired_ = true;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    int fd = -1;
    const LockAttempt attempt = TryLock(path_, fd);
    if (attempt == LockAttempt::Locked || attempt == LockAttempt::Unsupported) {
      held.fd = fd;
      held.depth = 1;
      acquired_ = true;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (attempt == LockAttempt::Busy) {
      usleep(static_cast<useconds_t>(pause.count()));
      pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
  }
  HeldLocks().erase(path_);
}

FileWriteLock::~FileWriteLock() {
  if (!acquired_) return;
  auto found = HeldLocks().find(path_);
  if (found == HeldLocks().end() || --found->second.depth > 0) return;
  if (found->second.fd >= 0) close(found->second.fd);
  HeldLocks().erase(found);
}

namespace {

// The owner, group, mode and ACL of `old`, given to the replacement; false
// when any of them cannot be kept.
bool KeepAttributes(int fd, int oldFd, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    // Only root may give a file away; anyone may pick one of their groups.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  }
  const char* const kAcl = "system.posix_acl_access";
  const ssize_t aclSize = oldFd >= 0 ? fgetxattr(oldFd, kAcl, nullptr, 0) : -1;
  if (aclSize > 0) {
    std::string acl(static_cast<std::size_t>(aclSize), '\0');
    const ssize_t got = fgetxattr(oldFd, kAcl, acl.data(), acl.size());
    if (got < 0 || fsetxattr(fd, kAcl, acl.data(), static_cast<std::size_t>(got), 0) != 0) return false;
  }
  // Last: a change of owner clears the set-id bits.
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// Truncate and write the file itself, as kernel32 does: for a writable file
// in a folder where no file may be made or replaced.
bool RewriteInPlace(const std::string& target, std::string_view contents) {
  const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, contents) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  // Replacing a symbolic link would cut it loose from the file it names.
  std::string target = path;
  struct stat lst;
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return false;
    target = resolved;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string baseName = slash == std::string::npos ? target : target.substr(slash + 1);
  RemoveStaleTemporaries(folder, baseName);

  struct stat old;
  const bool hadFile = stat(target.c_str(), &old) == 0;
  const std::string temporary = folder + "/" + TemporaryName(baseName, static_cast<unsigned long>(getpid()));
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A read-only folder, or a sticky one where others' names are theirs.
    return hadFile && (errno == EACCES || errno == EPERM) && RewriteInPlace(target, contents);
  }
  if (hadFile) {
    const int oldFd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const bool kept = KeepAttributes(fd, oldFd, old);
    if (oldFd >= 0) close(oldFd);
    if (!kept) {
      close(fd);
      unlink(temporary.c_str());
      return RewriteInPlace(target, contents);
    }
  }
  bool ok = WriteAll(fd, contents) && fsync(fd) == 0;
  // A replacement in a sticky folder fails for a file we do not own; the
  // owner check above makes that rare, the fallback below covers the rest.
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  const int renameError = ok ? 0 : errno;
  if (!ok) {
    close(fd);
    unlink(temporary.c_str());
    return hadFile && (renameError == EACCES || renameError == EPERM) && RewriteInPlace(target, contents);
  }
  if (LockHeld(path)) {
    CarryLockOver(path, fd);
  } else {
    close(fd);
  }
  // The rename itself must reach the disk before we report success.
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

}  // namespace settings
