# Runs at install time (see CMakeLists.txt): writes the desktop entry with
# Exec naming the binary where this install puts it, and installs it.
# CMAKE_INSTALL_PREFIX is the prefix being installed to (CPack installs with
# its packaging prefix and a DESTDIR), so the entry is right for both.
set(QUILLFEN_EXEC "${CMAKE_INSTALL_PREFIX}/${QUILLFEN_BINDIR}/quillfen")
configure_file("${QUILLFEN_DESKTOP_IN}" "${QUILLFEN_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUILLFEN_APPLICATIONS_DIR}" TYPE FILE
  FILES "${QUILLFEN_DESKTOP_OUT}")
