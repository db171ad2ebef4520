// quillfen_wl_client --app-id ID --title TEXT [--log FILE] [--ignore-close]
//                    [--size WxH] [--count N]
// A native Wayland window to be closed: one xdg-shell toplevel with the given
// app_id and title and a plain white buffer.
//   stdin "title TEXT"  changes the title (a line at a time)
//   --log FILE          appends "<epoch ms> close <app_id>" for every close
//                       request the compositor forwards
//   --ignore-close      logs the request but stays
//   --size WxH          the window's size (240x120 unless given)
//   --count N           N windows of one process, titled "TEXT 1" to
//                       "TEXT N", that log close requests and stay (for
//                       benchmarks); the title command changes none
// Prints "ready" once the compositor has configured and shown every window.
// Exits 0 after a close request it obeys, 1 when the compositor goes.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../stdin_lines.h"
#include "xdg-shell-client.h"

namespace {

// Defaults for each flag left out; a `count` above one switches the client to its benchmark
// behaviour, where close requests are logged but never obeyed.
struct Options {
  std::string appId = "quillfen.target";
  std::string title = "Quillfen target";
  std::string logFile;
  bool ignoreClose = false;
  int width = 240;
  int height = 120;
  int count = 1;
};

struct Client;

// One toplevel and the protocol objects behind it, all destroyed at the end of `main`; `shown`
// turns true on the first configure, when the buffer is attached.
struct Window {
  Client* client = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  bool shown = false;
};

// State that every `Window` reaches through its `client` pointer; `shownCount` climbs once per
// window until it equals `options.count`, and `closeObeyed` ends the event loop in `main`.
struct Client {
  Options options;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  std::vector<std::unique_ptr<Window>> windows;
  int shownCount = 0;
  bool closeObeyed = false;
};

// Wall-clock milliseconds, so log lines can be set against the times that other processes print.
long long EpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Binds the compositor at version 4 and shm and xdg_wm_base at version 1; any global not offered
// stays null, and `main` then exits 1.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* client = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    client->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// The compositor may judge a client that leaves a ping unanswered as not responding, so every ping
// gets its pong at once.
void OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
constexpr xdg_wm_base_listener kWmBaseListener{OnPing};

// Each byte is set to 0xFF, so every XRGB8888 pixel is white; for 240x120 the stride is 960 and
// the size 115200 bytes. Unmapping, destroying the pool and closing the fd right away leaves the
// buffer usable, since the compositor keeps the shared memory. Returns nullptr when the memfd, its
// sizing or the mapping fails.
wl_buffer* WhiteBuffer(wl_shm* shm, int width, int height) {
  const int stride = width * 4;
  const int size = stride * height;
  const int fd = memfd_create("quillfen-wl-client", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  std::memset(pixels, 0xFF, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// The ack must precede the commit that applies it. The buffer is attached only on the first
// configure; later configures just commit. "ready" is printed once, when the last window is first
// shown.
void OnSurfaceConfigure(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
  auto* window = static_cast<Window*>(data);
  Client* client = window->client;
  xdg_surface_ack_configure(xdgSurface, serial);
  if (!window->shown) {
    wl_surface_attach(window->surface, window->buffer, 0, 0);
    wl_surface_damage(window->surface, 0, 0, client->options.width, client->options.height);
  }
  wl_surface_commit(window->surface);
  if (!window->shown) {
    window->shown = true;
    if (++client->shownCount == client->options.count) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
constexpr xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

// Suggested sizes are ignored: the window keeps the fixed-size buffer made at start.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// The log is opened in append mode and closed again on each request, so several clients can write
// one file and every line is on disk at once. Only a single window without --ignore-close obeys;
// with --count above one, every window stays.
void OnToplevelClose(void* data, xdg_toplevel*) {
  Client* client = static_cast<Window*>(data)->client;
  if (!client->options.logFile.empty()) {
    if (FILE* log = std::fopen(client->options.logFile.c_str(), "a")) {
      std::fprintf(log, "%lld close %s\n", EpochMs(), client->options.appId.c_str());
      std::fclose(log);
    }
  }
  if (!client->options.ignoreClose && client->options.count == 1) client->closeObeyed = true;
}
// Bound at version 1: the later events (configure_bounds, wm_capabilities)
// never come.
constexpr xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

// False for an unknown flag, a flag missing its value, a size that is not two positive numbers, or
// a count below one (a non-number reads as 0 through atoi and is rejected too).
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--app-id" && hasValue) {
      options->appId = argv[++i];
    } else if (arg == "--title" && hasValue) {
      options->title = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options->logFile = argv[++i];
    } else if (arg == "--ignore-close") {
      options->ignoreClose = true;
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2 || options->width <= 0 ||
          options->height <= 0) {
        return false;
      }
    } else if (arg == "--count" && hasValue) {
      options->count = std::atoi(argv[++i]);
      if (options->count <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Client client;
  if (!ParseOptions(argc, argv, &client.options)) {
    std::fprintf(stderr, "quillfen_wl_client: bad arguments (see the source's header)\n");
    return 64;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quillfen_wl_client: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &client);
  wl_display_roundtrip(display);
  if (client.compositor == nullptr || client.shm == nullptr || client.wmBase == nullptr) {
    std::fprintf(stderr, "quillfen_wl_client: the compositor lacks wl_shm or xdg_wm_base\n");
    return 1;
  }
  xdg_wm_base_add_listener(client.wmBase, &kWmBaseListener, nullptr);
  // Each surface is committed with no buffer attached, which is how xdg-shell asks for the first
  // configure; the attach follows in OnSurfaceConfigure. With N windows, the titles are "TEXT 1"
  // to "TEXT N".
  for (int n = 1; n <= client.options.count; ++n) {
    auto window = std::make_unique<Window>();
    window->client = &client;
    window->buffer = WhiteBuffer(client.shm, client.options.width, client.options.height);
    if (window->buffer == nullptr) return 1;
    window->surface = wl_compositor_create_surface(client.compositor);
    window->xdgSurface = xdg_wm_base_get_xdg_surface(client.wmBase, window->surface);
    xdg_surface_add_listener(window->xdgSurface, &kSurfaceListener, window.get());
    window->toplevel = xdg_surface_get_toplevel(window->xdgSurface);
    xdg_toplevel_add_listener(window->toplevel, &kToplevelListener, window.get());
    xdg_toplevel_set_app_id(window->toplevel, client.options.appId.c_str());
    const std::string title =
        client.options.count == 1 ? client.options.title : client.options.title + " " + std::to_string(n);
    xdg_toplevel_set_title(window->toplevel, title.c_str());
    wl_surface_commit(window->surface);
    client.windows.push_back(std::move(window));
  }

  std::string pending;
  bool stdinOpen = true;
  // Events already queued are dispatched until prepare_read succeeds, so poll never blocks while
  // some are left unhandled; the flush sends pending requests such as acks and titles.
  while (!client.closeObeyed) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    // An fd of -1 makes poll skip that entry, so stdin is no longer watched once it has ended.
    pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
    // When poll fails, for instance when a signal interrupts it, the prepared read must be
    // cancelled before the next prepare_read.
    if (poll(watched, 2, -1) < 0) {
      wl_display_cancel_read(display);
      continue;
    }
    // Each prepare_read ends in either read_events or cancel_read; a failed read means the
    // compositor is gone, hence exit 1.
    if (watched[0].revents != 0) {
      if (wl_display_read_events(display) < 0) return 1;
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) return 1;
    if (watched[1].revents != 0) {
      // The title command works only with a single window; the commit makes the new title take
      // effect.
      stdinOpen = helpers::ReadStdinLines(pending, [&](const std::string& line) {
        if (line.rfind("title ", 0) != 0 || client.options.count != 1) return;
        Window& window = *client.windows.front();
        xdg_toplevel_set_title(window.toplevel, line.substr(6).c_str());
        wl_surface_commit(window.surface);
      });
    }
    if (!stdinOpen) watched[1].fd = -1;
  }
  // Role objects go first: the toplevel before its xdg_surface, and that before the wl_surface.
  // The closing roundtrip makes sure the compositor has received the destroy requests before the
  // disconnect.
  for (const auto& window : client.windows) {
    xdg_toplevel_destroy(window->toplevel);
    xdg_surface_destroy(window->xdgSurface);
    wl_surface_destroy(window->surface);
    wl_buffer_destroy(window->buffer);
  }
  xdg_wm_base_destroy(client.wmBase);
  wl_shm_destroy(client.shm);
  wl_compositor_destroy(client.compositor);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
