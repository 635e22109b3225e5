# What `cmake --install` puts where (make install, and debian/rules for the
# Debian package): vornapp in CMAKE_INSTALL_BINDIR, its manual page in
# CMAKE_INSTALL_MANDIR/man1, and in CMAKE_INSTALL_DOCDIR the README with,
# beside it in docs/, the guides, the pictures and the sample application
# file that it links to, and the LICENSE (VORNAPP_INSTALL_LICENSE; the Debian package has
# it in its copyright file instead).
include(GNUInstallDirs)

option(VORNAPP_INSTALL_LICENSE "Install the LICENSE file with the README" ON)

# The manual page takes the version from project() (its .TH line says
# @PROJECT_VERSION@), and is compressed as distributions install it: gzip -9,
# with no name and no time stamp inside, so that the same input gives the
# same bytes.
set(VORNAPP_MAN_PAGE ${CMAKE_BINARY_DIR}/man/vornapp.1)
configure_file(${CMAKE_SOURCE_DIR}/man/vornapp.1 ${VORNAPP_MAN_PAGE} @ONLY)
find_program(VORNAPP_GZIP gzip)
if(VORNAPP_GZIP)
  set(man_page_gz ${CMAKE_BINARY_DIR}/man/vornapp.1.gz)
  add_custom_command(
    OUTPUT ${man_page_gz}
    COMMAND ${VORNAPP_GZIP} -9 -n -k -f ${VORNAPP_MAN_PAGE}
    DEPENDS ${VORNAPP_MAN_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(vornapp_docs ALL DEPENDS ${man_page_gz})
  install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  add_custom_target(vornapp_docs)
  install(FILES ${VORNAPP_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB readme_pictures ${CMAKE_SOURCE_DIR}/docs/*.svg)
file(GLOB guides ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${guides} ${readme_pictures} ${CMAKE_SOURCE_DIR}/docs/sample-application.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(VORNAPP_INSTALL_LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
