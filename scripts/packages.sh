# Package lists, sourced by ./run and ./test.
# Building and running the Linux program.
RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libx11-dev libxcb1-dev libxcb-icccm4-dev libxcb-xtest0-dev
  libfltk1.3-dev fluid libfontconfig-dev libxft-dev
  fonts-wqy-microhei locales
  libwayland-dev libwayland-bin plasma-wayland-protocols librust-wayland-protocols-dev
  libsystemd-dev
)
# Everything ./test needs on top: test and benchmark libraries, the Windows
# cross compiler and Wine to run its tests, a headless X server with a window
# manager and tools to drive it, clang for the fuzzer, headless Wayland
# compositors (sway, KWin) with XWayland and the xdg-shell protocol for the
# test client, headless GNOME Shell with bus daemons of the tests' own, and
# eslint for the GNOME Shell extension.
TEST_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64 wine wine64
  xvfb openbox xdotool x11-utils x11-apps imagemagick xauth libxfixes-dev
  clang libclang-rt-14-dev
  procps
  wayland-protocols sway kwin-wayland xwayland
  gnome-shell dbus-daemon eslint
)
