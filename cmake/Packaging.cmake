# Install rules and the Debian package.
#
# Installed layout (under the prefix):
#   bin/tarvolin                                  the program (installed by src/app)
#   share/tarvolin/TARVOLIN.HLP                   the help file; the program looks for it in
#                                                 ../share/tarvolin beside its own folder
#   share/applications/tarvolin.desktop           the menu entry
#   share/icons/hicolor/<size>/apps/tarvolin.png  the icon, and scalable/apps/tarvolin.svg
#   share/metainfo/tarvolin.metainfo.xml          what software centres show of it
#   share/man/man1/tarvolin.1.gz                  the manual page
#   share/doc/tarvolin/copyright                  the licence, in Debian's copyright format
#   share/doc/tarvolin/changelog.gz               the changes of each release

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

install(FILES ${TARVOLIN_DATA_SOURCE}/tarvolin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright file is LICENSE in the machine-readable Debian format, made from LICENSE
# itself so that the two cannot drift apart. Debian's short name for this licence is Expat
# ("MIT" names several licences there); its text is the one in LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tarvolin_license)
string(FIND "${tarvolin_license}" "Permission is hereby granted" tarvolin_grant)
if(tarvolin_grant LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT permission notice")
endif()
string(SUBSTRING "${tarvolin_license}" ${tarvolin_grant} -1 tarvolin_license)
string(STRIP "${tarvolin_license}" tarvolin_license)
string(REPLACE "\n\n" "\n.\n" tarvolin_license "${tarvolin_license}")
string(REPLACE "\n" "\n " tarvolin_license "${tarvolin_license}")
set(TARVOLIN_COPYRIGHT_HOLDER "The Tarvolin developers")
set(TARVOLIN_CONTACT "The Tarvolin developers <tarvolin@example.org>")
set(TARVOLIN_DOC_BUILD ${PROJECT_BINARY_DIR}/doc)
# Debian's folder is named after the package, not after the project.
set(TARVOLIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tarvolin)
file(CONFIGURE OUTPUT ${TARVOLIN_DOC_BUILD}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarvolin
Upstream-Contact: ${TARVOLIN_CONTACT}

Files: *
Copyright: 2026 ${TARVOLIN_COPYRIGHT_HOLDER}
License: Expat
 ${tarvolin_license}
")
install(FILES ${TARVOLIN_DOC_BUILD}/copyright DESTINATION ${TARVOLIN_DOCDIR})

# The manual page (its version from the project) and the changelog go in gzipped, as
# Debian wants them; -n keeps name and time out of the gzip header, so that the same
# sources give the same package.
configure_file(${TARVOLIN_DATA_SOURCE}/tarvolin.1.in ${TARVOLIN_DOC_BUILD}/tarvolin.1 @ONLY)
find_program(TARVOLIN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TARVOLIN_DOC_BUILD}/tarvolin.1.gz
  COMMAND ${TARVOLIN_GZIP} -9n -c ${TARVOLIN_DOC_BUILD}/tarvolin.1 > tarvolin.1.gz
  DEPENDS ${TARVOLIN_DOC_BUILD}/tarvolin.1
  WORKING_DIRECTORY ${TARVOLIN_DOC_BUILD}
  COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${TARVOLIN_DOC_BUILD}/changelog.gz
  COMMAND ${TARVOLIN_GZIP} -9n -c ${TARVOLIN_DATA_SOURCE}/changelog > changelog.gz
  DEPENDS ${TARVOLIN_DATA_SOURCE}/changelog
  WORKING_DIRECTORY ${TARVOLIN_DOC_BUILD}
  COMMENT "Compressing the changelog")
add_custom_target(tarvolin_docs ALL
  DEPENDS ${TARVOLIN_DOC_BUILD}/tarvolin.1.gz ${TARVOLIN_DOC_BUILD}/changelog.gz)
install(FILES ${TARVOLIN_DOC_BUILD}/tarvolin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVOLIN_DOC_BUILD}/changelog.gz DESTINATION ${TARVOLIN_DOCDIR})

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
set(TARVOLIN_MAINTAINER "${TARVOLIN_CONTACT}"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TARVOLIN_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT ${TARVOLIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks a list of web addresses for a piece of text")
# The long description is kept wrapped at 72 columns in its own file; CPack puts the summary
# before it and indents it.
file(READ ${TARVOLIN_DATA_SOURCE}/description.txt tarvolin_description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${tarvolin_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips an executable: the symbols, and the .comment and .note sections
# that only name the tools (the build id in .note.gnu.build-id stays). The staging tree is
# stripped after CPack has installed into it and before it is packed.
set(CPACK_STRIP_FILES OFF)
set(CPACK_TARVOLIN_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)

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
# The window asks for Arial and MS Sans Serif; these give faces of the same metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")

# lintian --pedantic reports no error and no warning on this package. One informational
# tag is left, and is expected:
#   hardening-no-fortify-functions - the program is compiled with -D_FORTIFY_SOURCE=2 (see
#     CMakeLists.txt), but each of its calls of a function that could be fortified (memcpy,
#     memmove, memset, read, recv, poll) is either proven safe when compiled (a size known
#     to fit the buffer) or writes where the compiler cannot know the size of the buffer
#     (inside the standard library's strings and containers). Neither needs a checked call,
#     so the binary has no __*_chk function, and lintian cannot tell that from a build
#     without the flag. (A package made from a debug or sanitizer build, as the package test
#     makes in that build, really is without it: those builds are not fortified.)
# tests/packaging/check_deb.sh runs lintian and fails on any tag not explained here.
include(CPack)
