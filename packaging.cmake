# Installation, also of the Debian package (debian/rules). The install rules
# need nothing but CMake; gzip, where there is one, compresses the manual
# page and the changelog as Debian packages have them.
include(GNUInstallDirs)
set(ORVIK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvikpos)

set(ORVIK_COPYRIGHT ${CMAKE_SOURCE_DIR}/debian/copyright)

find_program(ORVIK_GZIP gzip)
set(ORVIK_MANUAL ${CMAKE_SOURCE_DIR}/docs/orvikpos.1)
set(ORVIK_CHANGELOG ${ORVIK_CHANGELOG_FILE})
if(ORVIK_GZIP)
  # -n: no name or time stamp in the header, so the same input gives the same bytes.
  foreach(source IN ITEMS ${ORVIK_MANUAL} ${ORVIK_CHANGELOG})
    get_filename_component(document ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${document}.gz
        COMMAND ${ORVIK_GZIP} -9n -c ${source} > ${CMAKE_BINARY_DIR}/${document}.gz
        DEPENDS ${source})
  endforeach()
  set(ORVIK_MANUAL ${CMAKE_BINARY_DIR}/orvikpos.1.gz)
  set(ORVIK_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
endif()
add_custom_target(orvik_documents ALL DEPENDS ${ORVIK_MANUAL} ${ORVIK_CHANGELOG})

if(TARGET orvikpos)
  install(TARGETS orvikpos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${ORVIK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORVIK_COPYRIGHT} ${ORVIK_CHANGELOG} DESTINATION ${ORVIK_DOC_DIR})
install(DIRECTORY examples/posix/ DESTINATION ${ORVIK_DOC_DIR}/examples)
