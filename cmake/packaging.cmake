# Installing and packaging: `cmake --install` puts vornapp in bin and its
# manual page in share/man/man1; `cpack -G DEB` (make package) builds a
# Debian package of the same files.
include(GNUInstallDirs)

# The manual page, compressed as Debian installs manual pages.
set(VORNAPP_MAN_PAGE ${CMAKE_SOURCE_DIR}/man/vornapp.1)
find_program(VORNAPP_GZIP gzip)
if(VORNAPP_GZIP)
  set(man_page_gz ${CMAKE_BINARY_DIR}/man/vornapp.1.gz)
  add_custom_command(
    OUTPUT ${man_page_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${VORNAPP_MAN_PAGE} ${CMAKE_BINARY_DIR}/man/vornapp.1
    COMMAND ${VORNAPP_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/vornapp.1
    DEPENDS ${VORNAPP_MAN_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(vornapp_man ALL DEPENDS ${man_page_gz})
  install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${VORNAPP_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(VORNAPP_PACKAGE_MAINTAINER "vornapp maintainers <maintainers@vornapp.invalid>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME vornapp)
set(CPACK_PACKAGE_VENDOR "Vorn Net")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORNAPP_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "apply to join the Vorn Net echomail network")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A full-screen text-mode program for the sysop of a bulletin board system "
    "who wants his board to join Vorn Net, a small echomail network of the "
    "FidoNet kind. It takes him through an application form and the choice of "
    "echo areas, shows his answers, and saves an application file with a "
    "ready-made nodelist line, to be sent to the network's hub.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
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
