// The claim is an abstract Unix socket named from the user id and the rules
// file's real path. The kernel drops the name with the last descriptor, so a
// copy that was killed or crashed leaves nothing behind. Abstract names are
// open to every user of the network namespace: both ends check the other's
// uid (SO_PEERCRED), so another user's socket is never talked to, and one
// that took our name first only costs us the recall, never the start.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "recall/recall.h"

namespace recall {

namespace {

constexpr int kAnswerTimeoutMs = 3000;
constexpr char kAnswer[] = "shown\n";

// The file's full path with links resolved; the file itself may not exist
// yet (a first start), its folder usually does.
std::string FullPath(const std::string& file) {
  char resolved[PATH_MAX];
  if (realpath(file.c_str(), resolved) != nullptr) return resolved;
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (realpath(folder.c_str(), resolved) != nullptr) {
    std::string path = resolved;
    if (path.back() != '/') path += '/';
    return path + name;
  }
  return file;
}

sockaddr_un AbstractAddress(const std::string& key, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = ClaimSocketName(key);
  // sun_path[0] stays NUL: an abstract name, no file.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

bool PeerIsUs(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

enum class Ask { Shown, Unanswered, NotUs, NobodyThere };

Ask AskHolder(const sockaddr_un& address, socklen_t length) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return Ask::NobodyThere;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(socket);
    return Ask::NobodyThere;
  }
  if (!PeerIsUs(socket)) {
    close(socket);
    return Ask::NotUs;
  }
  // The holder answers once its event loop takes the connection.
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  while (answer.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{socket, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (readable.revents == 0) continue;
    char chunk[16];
    const ssize_t got = read(socket, chunk, sizeof chunk);
    if (got <= 0) break;
    answer.append(chunk, static_cast<std::size_t>(got));
  }
  close(socket);
  return answer == kAnswer ? Ask::Shown : Ask::Unanswered;
}

}  // namespace

struct Guard::Impl {
  int listener = -1;
  std::function<void()> show;
};

Guard::Guard() : impl_(std::make_unique<Impl>()) {}

Guard::~Guard() {
  if (impl_->listener >= 0) close(impl_->listener);
}

std::optional<int> Guard::ClaimOrRecall(const std::string& ruleFile) {
  if (impl_->listener >= 0) return std::nullopt;
  const std::string path = FullPath(ruleFile);
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(ClaimKey(std::to_string(getuid()), path), &length);
  // Two rounds: a holder that ends between our bind and our connect leaves
  // the name free for the second bind.
  for (int round = 0; round < 2; ++round) {
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) return std::nullopt;
    const auto* name = reinterpret_cast<const sockaddr*>(&address);
    if (bind(listener, name, length) == 0 && listen(listener, 8) == 0) {
      impl_->listener = listener;
      return std::nullopt;
    }
    const int bindError = errno;
    close(listener);
    if (bindError != EADDRINUSE) return std::nullopt;  // run unguarded
    switch (AskHolder(address, length)) {
      case Ask::Shown:
        return 0;
      case Ask::Unanswered:
        std::fprintf(stderr, "quillfen: another Quillfen runs with %s but did not answer\n", path.c_str());
        return 1;
      case Ask::NotUs:
        return std::nullopt;  // another user holds the name: run unguarded
      case Ask::NobodyThere:
        break;  // bound but gone, or not yet listening: try again
    }
  }
  return std::nullopt;
}

void Guard::OnRecall(std::function<void()> show) { impl_->show = std::move(show); }

int Guard::fd() const { return impl_->listener; }

void Guard::Dispatch() {
  if (impl_->listener < 0) return;
  for (;;) {
    const int connection = accept4(impl_->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;  // EAGAIN: nothing more waiting
    if (PeerIsUs(connection)) {
      if (impl_->show) impl_->show();
      // The asker waits for this line; a full socket buffer cannot happen
      // with six bytes on a fresh connection.
      (void)send(connection, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    close(connection);
  }
}

}  // namespace recall
