#include "mainwindow/fltk/startup.h"

#include <fcntl.h>
#include <unistd.h>

namespace mainwindow::fltk {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free number, which is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened != -1) close(opened);
  }
}

}  // namespace mainwindow::fltk
