# Installation and the Debian package. The install rules need nothing but
# CMake; gzip, where there is one, compresses the manual page and the
# changelog as Debian packages have them.
include(GNUInstallDirs)
set(ORVIK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvikpos)
set(ORVIK_MAINTAINER "The OrvikPOS authors <${ORVIK_CONTACT_EMAIL}>")

set(ORVIK_COPYRIGHT ${CMAKE_BINARY_DIR}/copyright)
add_custom_command(OUTPUT ${ORVIK_COPYRIGHT}
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE -DOUTPUT=${ORVIK_COPYRIGHT}
            -DCONTACT=${ORVIK_MAINTAINER} -DSOURCE=${ORVIK_CONTACT_WEB}
            -P ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake
    VERBATIM)

find_program(ORVIK_GZIP gzip)
set(ORVIK_MANUAL ${CMAKE_SOURCE_DIR}/docs/orvikpos.1)
set(ORVIK_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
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
add_custom_target(orvik_documents ALL DEPENDS ${ORVIK_COPYRIGHT} ${ORVIK_MANUAL} ${ORVIK_CHANGELOG})

if(TARGET orvikpos)
  install(TARGETS orvikpos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripping install keeps the debug information beside the build, in
  # orvikpos.debug, linked from the installed binary; the compiler's
  # .comment section goes too.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvikpos\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"$<TARGET_FILE:orvikpos>\"
                                \"${CMAKE_BINARY_DIR}/orvikpos.debug\" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"--add-gnu-debuglink=${CMAKE_BINARY_DIR}/orvikpos.debug\" \"\${installed}\"
                                COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endif()
install(FILES ${ORVIK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORVIK_COPYRIGHT} ${ORVIK_CHANGELOG} DESTINATION ${ORVIK_DOC_DIR})
install(DIRECTORY examples/posix/ DESTINATION ${ORVIK_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvikpos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The OrvikPOS authors")
set(CPACK_PACKAGE_CONTACT "${ORVIK_CONTACT_EMAIL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVIK_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen program launcher for 80 x 25 text screens")
set(CPACK_PACKAGE_DESCRIPTION "OrvikPOS takes the place of the command prompt with one screen: a title
bar with a running clock, nine numbered shortcuts in each of three
folders, and the current directory. One key or one click runs a
shortcut's command; when it ends, the launcher draws its screen afresh.
Shortcuts are changed on the launcher's own editor and saved at once.
Esc starts a graphics screensaver, drawn in sixel or kitty graphics where
the terminal shows them, in coloured half blocks elsewhere.
.
It runs in terminals of at least 80 x 25 cells (xterm and similar
terminals, tmux, the Linux text console), with the mouse where the terminal
reports it.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVIK_CONTACT_WEB}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
