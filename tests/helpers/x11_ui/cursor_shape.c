/* x11_cursor_shape: prints "WIDTH HEIGHT XHOT YHOT" of the cursor the server
 * shows now (XFixes), so a test can tell a custom cursor from the default. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "x11_cursor_shape: cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    fprintf(stderr, "x11_cursor_shape: no XFIXES extension\n");
    return 1;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == NULL) return 1;
  printf("%u %u %u %u\n", cursor->width, cursor->height, cursor->xhot, cursor->yhot);
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
