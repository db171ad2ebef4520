# CPack: a Debian package on Linux, a portable zip on Windows, both named and
# versioned from the project.
set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "The Quillfen developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "close unwanted windows automatically")
set(CPACK_PACKAGE_DESCRIPTION [[
Quillfen closes unwanted windows by itself. Drag the crosshair from its
small window onto a window you want gone (a nag dialog, an advert pop-up)
and press Add: the window is asked to close at once, and from then on,
twice a second, every window matching the stored rule (class name and/or
title, either may be a wildcard) is asked to close again, even while
Quillfen is hidden.

Each user's rules are kept in ~/.config/quillfen/config.ini. The window's
captions are in Simplified Chinese.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quillfen-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR DEB)
  # Installs with the packaging prefix itself (and a DESTDIR), so that the
  # desktop entry names /usr/bin/quillfen.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLFEN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUILLFEN_HOMEPAGE})
  # Libraries from the binary; the font is loaded by name through
  # fontconfig, so no tool can see that the captions need it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wqy-microhei)
endif()

include(CPack)
