#pragma once
// One running Quillfen per user and rules file. The first copy claims the
// rules file; a later start with the same file asks that copy to show its
// window and ends at once, so no second sweeper runs on one file and a
// compositor or desktop key binding that starts `quillfen` recalls a hidden
// window (there is no global key poll on Wayland).
//
// Nothing stale can block a start: the claim is an object the system drops
// when its process ends (Linux: an abstract Unix socket; Windows: a named
// mutex and a message-only window), never a file left behind. Another user's
// copy is never recalled and never keeps this user's copy from starting.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace recall {

// A name for the claim: the user and the rules file's full path, hashed to
// 32 hex digits, so that it fits the system's name limits whatever the path.
std::string ClaimKey(const std::string& userId, const std::string& fullPath);
// The abstract socket name of a claim on Linux (without the leading NUL).
std::string ClaimSocketName(const std::string& key);

class Guard {
 public:
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Claims `ruleFile` for this process, or recalls the copy that holds it.
  // nullopt: this copy runs (it holds the claim, or the claim could not be
  // made, in which case it runs unguarded). A value: end at once with that
  // exit status: 0 when the running copy showed its window, 1 when it holds
  // the file but did not answer within three seconds (a line on stderr says
  // so).
  std::optional<int> ClaimOrRecall(const std::string& ruleFile);

  // What to do when a later start asks for the window (runs on the UI
  // thread: from Dispatch() on Linux, from the message loop on Windows).
  void OnRecall(std::function<void()> show);

  // Linux: a descriptor to watch for reading, then call Dispatch(); it never
  // blocks. Windows: -1; requests arrive as window messages.
  int fd() const;
  void Dispatch();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace recall
