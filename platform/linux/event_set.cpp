#include "platform/linux/event_set.h"

#include <sys/epoll.h>
#include <unistd.h>

namespace platform::composite {

EventSet::~EventSet() { Close(); }

int EventSet::fd() {
  if (epoll_ < 0) epoll_ = epoll_create1(EPOLL_CLOEXEC);
  return epoll_;
}

bool EventSet::Add(int watched) {
  if (watched < 0 || fd() < 0) return false;
  // Level-triggered: unread news keeps the set readable, as the descriptor
  // itself would be.
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = watched;
  return epoll_ctl(epoll_, EPOLL_CTL_ADD, watched, &event) == 0;
}

void EventSet::Remove(int watched) {
  if (watched >= 0 && epoll_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, watched, nullptr);
}

void EventSet::Close() {
  if (epoll_ >= 0) close(epoll_);
  epoll_ = -1;
}

}  // namespace platform::composite
