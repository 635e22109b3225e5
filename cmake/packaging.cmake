# Installing and packaging.
#
# `cmake --install` (make install) puts vornapp in CMAKE_INSTALL_BINDIR, its
# manual page in CMAKE_INSTALL_MANDIR/man1, and the README and the LICENSE in
# CMAKE_INSTALL_DOCDIR. `cpack -G DEB` (make package) builds a Debian package
# of the program, its manual page and its README, with the Debian copyright
# file and changelog in place of the LICENSE, and lintian's overrides
# (component Debian, which a plain `cmake --install` leaves out).
include(GNUInstallDirs)

set(VORNAPP_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# Compresses a file as Debian installs documentation: gzip -9, with no name
# and no time stamp inside, so that the same input gives the same bytes.
find_program(VORNAPP_GZIP gzip)
function(vornapp_gzip out source)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/packaging/${name})
  set(${out} ${copy}.gz PARENT_SCOPE)
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VORNAPP_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()

# The manual page.
set(VORNAPP_MAN_PAGE ${CMAKE_SOURCE_DIR}/man/vornapp.1)
if(VORNAPP_GZIP)
  vornapp_gzip(man_page_gz ${VORNAPP_MAN_PAGE})
  install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  set(man_page_gz "")
  install(FILES ${VORNAPP_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT License)

# The maintainer named in the package and in its changelog. A packager sets
# it (cmake -DVORNAPP_PACKAGE_MAINTAINER="Name <address>", or
# make package MAINTAINER="Name <address>"); DEBFULLNAME and DEBEMAIL, as
# Debian's own tools read them, give the first default.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "The vornapp authors <vornapp@example.org>")
endif()
set(VORNAPP_PACKAGE_MAINTAINER "${maintainer_default}" CACHE STRING
    "Maintainer named in the Debian package and its changelog: Name <address>")
if(NOT VORNAPP_PACKAGE_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR
    "VORNAPP_PACKAGE_MAINTAINER is \"${VORNAPP_PACKAGE_MAINTAINER}\": it must be "
    "a name and a mail address, such as \"Jane Doe <jane@example.org>\"")
endif()

# The Debian changelog names the version it describes: the project's.
set(VORNAPP_CHANGELOG_IN ${VORNAPP_PACKAGING_DIR}/changelog.in)
file(STRINGS ${VORNAPP_CHANGELOG_IN} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^vornapp \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog.in does not start with an entry for version "
                  "${PROJECT_VERSION}: add one before making a package")
endif()
set(changelog ${CMAKE_BINARY_DIR}/packaging/configured/changelog)
configure_file(${VORNAPP_CHANGELOG_IN} ${changelog} @ONLY)
if(VORNAPP_GZIP)
  # changelog.gz: the name Debian gives a native package's changelog.
  vornapp_gzip(changelog_gz ${changelog})
  install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Debian EXCLUDE_FROM_ALL)
else()
  set(changelog_gz "")
endif()
install(FILES ${VORNAPP_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${VORNAPP_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME vornapp COMPONENT Debian EXCLUDE_FROM_ALL)

# The compressed files are made with the program.
add_custom_target(vornapp_docs ALL DEPENDS ${man_page_gz} ${changelog_gz})

set(CPACK_PACKAGE_NAME vornapp)
set(CPACK_PACKAGE_VENDOR "The vornapp authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORNAPP_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "apply to join the Vorn Net echomail network")
# One line each, under 80 columns: the package tools show them as they are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "vornapp is a full-screen 80x25 text-mode program for the sysop of a\n"
    "bulletin board system who wants the board to join Vorn Net, a small\n"
    "echomail network of the FidoNet kind.\n"
    "\n"
    "It takes the sysop through the application form and the choice of echo\n"
    "areas, shows the answers, and saves an application file with a ready-made\n"
    "nodelist line, to be sent to the network's hub. It runs in any terminal\n"
    "of at least 80x25 characters.")
# The package holds the program and its documents; the LICENSE is in the
# copyright file there.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Debian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNAPP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tune's audio libraries are opened at run time, when present: the
# program runs silent without them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpulse0, libasound2")
include(CPack)
