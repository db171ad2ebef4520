/* x11_launch_timed TITLE TIMEOUT_MS COMMAND [ARGS...]: starts COMMAND and
 * prints "<milliseconds> <pid>" once a top-level window titled TITLE is
 * mapped, timed from just before the fork. The command keeps running, its
 * output sent to /dev/null: a caller reading ours must see the end of it.
 * Exit 1, with the command stopped, when no such window is mapped in time. */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int has_title(xcb_connection_t* c, xcb_window_t w, const char* title) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), NULL);
  int same = 0;
  if (r != NULL) {
    const int len = xcb_get_property_value_length(r);
    same = len == (int)strlen(title) && memcmp(xcb_get_property_value(r), title, len) == 0;
  }
  free(r);
  return same;
}

/* Watches a new top-level; true when it is already mapped with the title. */
static int watch(xcb_connection_t* c, xcb_window_t w, const char* title) {
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
  const int mapped = a != NULL && a->map_state != XCB_MAP_STATE_UNMAPPED;
  free(a);
  return mapped && has_title(c, w, title);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s TITLE TIMEOUT_MS COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const char* title = argv[1];
  const double timeout = atof(argv[2]);
  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "x11_launch_timed: cannot open the display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));

  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    close(xcb_get_file_descriptor(c));
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    xcb_generic_event_t* e;
    while ((e = xcb_poll_for_event(c)) != NULL) {
      const int type = e->response_type & 0x7f;
      int found = 0;
      if (type == XCB_CREATE_NOTIFY && ((xcb_create_notify_event_t*)e)->parent == root) {
        found = watch(c, ((xcb_create_notify_event_t*)e)->window, title);
      } else if (type == XCB_MAP_NOTIFY) {
        const xcb_map_notify_event_t* m = (xcb_map_notify_event_t*)e;
        found = m->event == m->window && has_title(c, m->window, title);
      }
      free(e);
      if (found) {
        printf("%.1f %d\n", now_ms() - start, (int)pid);
        return 0;
      }
    }
    const double left = start + timeout - now_ms();
    if (left <= 0 || xcb_connection_has_error(c)) break;
    poll(&fd, 1, (int)left + 1);
  }
  fprintf(stderr, "x11_launch_timed: no window \"%s\" mapped within %s ms\n", title, argv[2]);
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  return 1;
}
