#pragma once
// Commands on stdin, a line at a time, for helpers that also wait on a
// compositor: read only when poll() says stdin is readable.
#include <unistd.h>

#include <string>

namespace helpers {

// Reads what stdin holds and hands each complete line (without its newline)
// to `handle`; a partial line waits in `pending`. False at the end of input.
template <typename Handle>
bool ReadStdinLines(std::string& pending, Handle&& handle) {
  char chunk[1024];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got <= 0) return false;
  pending.append(chunk, static_cast<std::size_t>(got));
  std::size_t end;
  while ((end = pending.find('\n')) != std::string::npos) {
    handle(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
  return true;
}

}  // namespace helpers
