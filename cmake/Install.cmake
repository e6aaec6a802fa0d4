# Install rules: `cmake --install` puts the program and its companions where the freedesktop
# and Debian conventions say, and the Debian package (debian/) is made from these same rules.
#
# Installed layout (under the prefix):
#   bin/tarvolin                                  the program (installed by src/app)
#   share/tarvolin/TARVOLIN.HLP                   the help file; the program looks for it in
#                                                 ../share/tarvolin beside its own folder
#   share/applications/tarvolin.desktop           the menu entry
#   share/icons/hicolor/<size>/apps/tarvolin.png  the icon, and scalable/apps/tarvolin.svg
#   share/metainfo/org.example.tarvolin.metainfo.xml
#                                                 what software centres show of it, named
#                                                 after its component id
#   share/man/man1/tarvolin.1                     the manual page
#
# The package adds what Debian's tools make of debian/: the copyright file and the
# changelog in share/doc/tarvolin, and the manual page compressed.

set(TARVOLIN_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)
set(TARVOLIN_ICON_SIZES 16 32 48 64 128 256)

install(FILES ${TARVOLIN_DATA_SOURCE}/TARVOLIN.HLP
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvolin)
install(FILES ${TARVOLIN_DATA_SOURCE}/tarvolin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS TARVOLIN_ICON_SIZES)
  install(FILES ${TARVOLIN_DATA_SOURCE}/icons/${size}x${size}/tarvolin.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TARVOLIN_DATA_SOURCE}/icons/tarvolin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${TARVOLIN_DATA_SOURCE}/org.example.tarvolin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, its version from the project.
configure_file(${TARVOLIN_DATA_SOURCE}/tarvolin.1.in ${PROJECT_BINARY_DIR}/doc/tarvolin.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/tarvolin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The help file also goes beside the built executable, so that a program started from the
# build tree finds it the same way an installed one finds it in its data folder.
# A target that copies each build (copy_if_different keeps it cheap) rather than a rule with
# the copy as its output: the executable's folder depends on the generator and configuration.
add_custom_target(tarvolin_helpfile ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:tarvolin>
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVOLIN_DATA_SOURCE}/TARVOLIN.HLP
          $<TARGET_FILE_DIR:tarvolin>/TARVOLIN.HLP
  COMMENT "Copying the help file beside the program"
  VERBATIM)
# Building the program alone (as scripts/run does) brings its help file along.
add_dependencies(tarvolin tarvolin_helpfile)
