// quillfen_recall_probe claim RULEFILE
//   Claims RULEFILE as Quillfen does at start-up. Prints "exit N" and exits
//   with N when another copy holds it (0: it showed its window); otherwise
//   "claimed" (or "unguarded" when no claim could be made), then "shown" for
//   every recall request, until SIGTERM or the end of stdin.
// quillfen_recall_probe squat UID FULLPATH
//   Takes the claim's socket name of user UID for FULLPATH and never answers:
//   another user in the way. Prints "squatting".
// quillfen_recall_probe knock UID FULLPATH
//   Connects to that name as a recall request would and prints what came
//   back within one second: "answer <line>", "no answer" or "nobody".
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "recall/recall.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

sockaddr_un Address(const char* uid, const char* fullPath, socklen_t* length) {
  const std::string name = recall::ClaimSocketName(recall::ClaimKey(uid, fullPath));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// Waits for SIGTERM, stdin's end or, with `listener`, connections.
void Serve(int listener, recall::Guard* guard) {
  while (!stopRequested) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
    if (poll(watched, listener >= 0 ? 2 : 1, -1) < 0) continue;
    if (watched[0].revents != 0) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) return;
    }
    if (listener >= 0 && watched[1].revents != 0) {
      if (guard != nullptr) {
        guard->Dispatch();
      } else {
        accept(listener, nullptr, nullptr);  // held open, never answered
      }
    }
  }
}

int Claim(const char* ruleFile) {
  recall::Guard guard;
  if (const auto status = guard.ClaimOrRecall(ruleFile)) {
    std::printf("exit %d\n", *status);
    return *status;
  }
  guard.OnRecall([] { std::printf("shown\n"); });
  std::printf(guard.fd() >= 0 ? "claimed\n" : "unguarded\n");
  Serve(guard.fd(), &guard);
  return 0;
}

int Squat(const char* uid, const char* fullPath) {
  socklen_t length = 0;
  const sockaddr_un address = Address(uid, fullPath, &length);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0) {
    std::printf("cannot squat: %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("squatting\n");
  Serve(listener, nullptr);
  return 0;
}

int Knock(const char* uid, const char* fullPath) {
  socklen_t length = 0;
  const sockaddr_un address = Address(uid, fullPath, &length);
  const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    std::printf("nobody\n");
    return 0;
  }
  pollfd readable{connection, POLLIN, 0};
  char line[64] = {};
  if (poll(&readable, 1, 1000) > 0 && read(connection, line, sizeof line - 1) > 0) {
    std::printf("answer %s", line);
  } else {
    std::printf("no answer\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "claim" && argc == 3) return Claim(argv[2]);
  if (verb == "squat" && argc == 4) return Squat(argv[2], argv[3]);
  if (verb == "knock" && argc == 4) return Knock(argv[2], argv[3]);
  std::fprintf(stderr, "quillfen_recall_probe: bad arguments (see the source's header)\n");
  return 64;
}
