#pragma once
// Several descriptors as one: an epoll descriptor that is readable while any
// descriptor in it is, so that a front end that watches a single descriptor
// (FLTK's Fl::add_fd) hears X11 and every native source.
namespace platform::composite {

class EventSet {
 public:
  EventSet() = default;
  ~EventSet();
  EventSet(const EventSet&) = delete;
  EventSet& operator=(const EventSet&) = delete;

  // The epoll descriptor, made on first use; -1 when it cannot be made.
  int fd();
  // Watches `watched` for reading; false when it cannot.
  bool Add(int watched);
  void Remove(int watched);
  void Close();

 private:
  int epoll_ = -1;
};

}  // namespace platform::composite
