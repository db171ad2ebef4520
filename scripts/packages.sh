# Package lists, sourced by ./run, ./package and ./test.
# Building and running the Linux program.
RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libx11-dev libxcb1-dev libxcb-icccm4-dev libxcb-xtest0-dev
  libxcb-res0-dev libxcb-shape0-dev
  libfltk1.3-dev fluid libfontconfig-dev libxft-dev zlib1g-dev
  fonts-wqy-microhei locales
  libwayland-dev libwayland-bin plasma-wayland-protocols librust-wayland-protocols-dev
  libsystemd-dev
)
# ./package on top: the Windows cross compiler for the zip; dpkg-shlibdeps
# and file, with which CPack finds the Debian package's dependencies.
PACKAGE_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  g++-mingw-w64-x86-64 dpkg-dev file
)
# Everything ./test needs on top: test and benchmark libraries, Wine to run
# the Windows tests, a headless X server with a window manager and tools to
# drive it, clang for the fuzzer, the packages' checkers, headless Wayland
# compositors (sway, KWin) with XWayland and the xdg-shell protocol for the
# test client, headless GNOME Shell with bus daemons of the tests' own, and
# eslint for the GNOME Shell extension.
TEST_PACKAGES=(
  "${PACKAGE_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  wine wine64
  xvfb openbox xdotool x11-utils x11-apps imagemagick xauth libxfixes-dev
  clang libclang-rt-14-dev
  procps
  lintian desktop-file-utils appstream unzip
  wayland-protocols sway kwin-wayland xwayland
  # The X11 desktop matrix: its window managers and compositors; xfwm4 reads
  # its settings through xfconf on a session bus of its own, picom's glx
  # backend renders through Mesa's software GL under Xvfb.
  xfwm4 xfconf dbus i3-wm dwm fluxbox icewm awesome metacity twm
  picom xcompmgr libgl1-mesa-dri
  gnome-shell dbus-daemon eslint
)
