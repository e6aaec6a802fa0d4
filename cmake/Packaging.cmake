# Install rules and the Debian package.
#
# Installed layout (under the prefix):
#   bin/tarvolin                                  the program (installed by src/app)
#   share/tarvolin/TARVOLIN.HLP                   the help file; the program looks for it in
#                                                 ../share/tarvolin beside its own folder
#   share/applications/tarvolin.desktop           the menu entry
#   share/icons/hicolor/<size>/apps/tarvolin.png  the icon, and scalable/apps/tarvolin.svg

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

# The Debian package: `cpack -G DEB` in the build folder gives tarvolin_<version>_<arch>.deb,
# installable with `apt install ./tarvolin_*.deb`.
set(TARVOLIN_MAINTAINER "Tarvolin developers <tarvolin@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvolin developers")
set(CPACK_PACKAGE_CONTACT ${TARVOLIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks a list of web addresses for a piece of text")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvolin is a small desktop tool that reads a list of web addresses, one per line, asks \
each server for its page and marks every address with a tick when the page holds the \
text you typed, or with a cross when it does not. The ticked or the crossed addresses can \
be kept as the next list, the results saved or copied, and one page downloaded to a file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVOLIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The Qt libraries come from dpkg-shlibdeps, which names the packages that really hold the
# libraries the program links, with the versions it needs (their names differ between
# releases). The platform plugins are loaded at run time, so no library scan can see them.
find_program(TARVOLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(tarvolin_depends "qt6-qpa-plugins")
if(TARVOLIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev: ask dpkg which packages hold the Qt libraries found at configure time.
  set(tarvolin_qt_packages)
  find_program(TARVOLIN_DPKG_QUERY dpkg-query)
  foreach(module Widgets Gui Core)
    set(package "")
    get_target_property(location Qt6::${module} LOCATION)
    if(TARVOLIN_DPKG_QUERY AND location)
      get_filename_component(location ${location} REALPATH)
      execute_process(COMMAND ${TARVOLIN_DPKG_QUERY} -S ${location}
                      OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REGEX REPLACE "^([^:,]+).*" "\\1" package "${owner}")
    endif()
    if(NOT package)
      string(TOLOWER "libqt6${module}6" package)
    endif()
    list(APPEND tarvolin_qt_packages
         "${package} (>= ${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR})")
  endforeach()
  list(APPEND tarvolin_qt_packages "libc6" "libstdc++6")
  list(PREPEND tarvolin_depends ${tarvolin_qt_packages})
endif()
list(JOIN tarvolin_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The window asks for metric-compatible faces of the old fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")

include(CPack)
