#pragma once
// Scopes around many calls on one cInifile's file.
//
// The sweep reads two values per rule slot, up to 2,002 reads a tick: under a
// ProfileSnapshot they are answered from one look at the file, taken when the
// snapshot starts, so the walk sees one version of the file and checks it
// once. An edit that lands during the walk is seen by the next one. Reads
// outside a snapshot see every outside edit at once, as before.
//
// Adding a rule searches for the first free slot and writes it: under a
// ProfileWriteLock no other process's writer (another copy of Quillfen on the
// same file) can take the same slot or lose the write in between.
#include <memory>

#include "settings/ini_file.h"

namespace settings {

class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(const cInifile& settings);
  ~ProfileSnapshot();
  ProfileSnapshot(const ProfileSnapshot&) = delete;
  ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
};

class FileWriteLock;

class ProfileWriteLock {
 public:
  explicit ProfileWriteLock(const cInifile& settings);
  ~ProfileWriteLock();
  ProfileWriteLock(const ProfileWriteLock&) = delete;
  ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

  // False when another process kept the file locked for seconds; a write
  // made anyway fails and leaves the file alone.
  bool acquired() const;

 private:
  std::unique_ptr<FileWriteLock> lock_;
};

}  // namespace settings
