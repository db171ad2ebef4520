/* x11_desktop_query owner SELECTION  prints the selection's owner (0: none),
 *                                    e.g. _NET_WM_CM_S0 for a compositor
 * x11_desktop_query above A B        prints 1 when the root child holding A
 *                                    is stacked above the one holding B, else 0
 * x11_desktop_query frame WINDOW     prints the root child holding WINDOW and
 *                                    its outer edge, border included:
 *                                    "<id> <left> <top> <right> <bottom>"
 * Facts the tests check that xprop and xwininfo do not print. Exit 1 on error. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

static xcb_connection_t* c;
static xcb_window_t root;

/* The root child holding w (w itself when it is one); 0 when gone. */
static xcb_window_t holder(xcb_window_t w) {
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
    if (tree == NULL) return 0;
    const xcb_window_t parent = tree->parent;
    free(tree);
    if (parent == root) return w;
    if (parent == XCB_NONE) return 0;
    w = parent;
  }
  return 0;
}

static int owner(const char* name) {
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  if (atom == NULL) return 1;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), NULL);
  free(atom);
  if (reply == NULL) return 1;
  printf("%u\n", reply->owner);
  free(reply);
  return 0;
}

static int above(xcb_window_t a, xcb_window_t b) {
  const xcb_window_t ha = holder(a), hb = holder(b);
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), NULL);
  if (tree == NULL || ha == 0 || hb == 0) return 1;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  int ia = -1, ib = -1; /* bottom first */
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    if (children[i] == ha) ia = i;
    if (children[i] == hb) ib = i;
  }
  free(tree);
  printf("%d\n", ia > ib ? 1 : 0);
  return 0;
}

static int frame(xcb_window_t w) {
  const xcb_window_t h = holder(w);
  xcb_get_geometry_reply_t* g = h ? xcb_get_geometry_reply(c, xcb_get_geometry(c, h), NULL) : NULL;
  if (g == NULL) return 1;
  printf("%u %d %d %d %d\n", h, g->x, g->y, g->x + g->width + 2 * g->border_width,
         g->y + g->height + 2 * g->border_width);
  free(g);
  return 0;
}

int main(int argc, char** argv) {
  int screen = 0;
  c = xcb_connect(NULL, &screen);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "x11_desktop_query: cannot open the display\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
  root = it.data->root;
  int status = 2;
  if (argc == 3 && strcmp(argv[1], "owner") == 0) status = owner(argv[2]);
  if (argc == 4 && strcmp(argv[1], "above") == 0) {
    status = above((xcb_window_t)strtoul(argv[2], NULL, 0), (xcb_window_t)strtoul(argv[3], NULL, 0));
  }
  if (argc == 3 && strcmp(argv[1], "frame") == 0) status = frame((xcb_window_t)strtoul(argv[2], NULL, 0));
  if (status == 2) fprintf(stderr, "usage: see the head of desktop_query.c\n");
  xcb_disconnect(c);
  return status;
}
