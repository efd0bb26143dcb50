# The DOS releases, made from the same files: every name in 8.3 form, every
# text in CR LF lines, every time stamp the release's own (SOURCE_DATE_EPOCH,
# packaging/release.cmake), so that two builds give the same bytes.
#   orvikpos-dos.zip  ORVIKPOS.COM, the example files, README.TXT and the
#                     licence as LICENSE.TXT, in one folder
#   ORVIKPOS.ZIP      a FreeDOS package, unpacked into the DOS folder
#                     (%DOSDIR%): APPINFO/ORVIKPOS.LSM, BIN/ORVIKPOS.COM,
#                     DOC/ORVIKPOS/ with the texts, SOURCE.TXT (where the
#                     source is) and the examples in EXAMPLES/
# Run as a script with ROOT (the source tree), IMAGE, ZIP, FREEDOS, WEB, EMAIL.
include(${ROOT}/packaging/release.cmake)
get_filename_component(build ${ZIP} DIRECTORY)
set(staging ${build}/orvikpos-dos)
file(REMOVE_RECURSE ${staging})

function(require83 name)
  string(REGEX MATCH "^[^.]*" stem ${name})
  string(REGEX MATCH "\\.[^.]*$" extension "${name}")
  string(LENGTH "${stem}" stemLength)
  string(LENGTH "${extension}" extensionLength)
  if(NOT name MATCHES "^[A-Z0-9_-]+(\\.[A-Z0-9_-]+)?$" OR stemLength GREATER 8 OR extensionLength GREATER 4)
    message(FATAL_ERROR "${name} is not an 8.3 name")
  endif()
endfunction()

# A text in CR LF lines, whatever lines it came with.
function(writeText path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

# ARCHIVE from the files under FOLDER, in sorted order, with the release's time.
function(writeZip archive folder)
  file(GLOB_RECURSE names RELATIVE ${folder} ${folder}/*)
  foreach(name IN LISTS names)
    string(REPLACE "/" ";" parts ${name})
    foreach(part IN LISTS parts)
      require83(${part})
    endforeach()
  endforeach()
  list(SORT names)
  file(CHMOD_RECURSE ${folder} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(REMOVE ${archive})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORVIK_SOURCE_DATE_EPOCH} TZ=UTC0
                          ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${names}
      WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not write ${archive}")
  endif()
  message(STATUS "${archive}: ${names}")
endfunction()

file(GLOB examples ${ROOT}/examples/dos/*)
list(FILTER examples EXCLUDE REGEX "/\\.[^/]*$")
file(READ ${ROOT}/LICENSE licence)

set(plain ${staging}/plain)
file(COPY ${IMAGE} ${examples} DESTINATION ${plain})
writeText(${plain}/LICENSE.TXT "${licence}")
writeZip(${ZIP} ${plain})

set(freedos ${staging}/freedos)
set(doc ${freedos}/DOC/ORVIKPOS)
file(COPY ${IMAGE} DESTINATION ${freedos}/BIN)
foreach(example IN LISTS examples)
  if(example MATCHES "README.TXT$")
    file(COPY ${example} DESTINATION ${doc})
  else()
    file(COPY ${example} DESTINATION ${doc}/EXAMPLES)
  endif()
endforeach()
writeText(${doc}/LICENSE.TXT "${licence}")
foreach(template IN ITEMS ORVIKPOS.LSM SOURCE.TXT)
  file(READ ${ROOT}/packaging/freedos/${template} text)
  string(CONFIGURE "${text}" text @ONLY)
  set(${template} "${text}")
endforeach()
writeText(${freedos}/APPINFO/ORVIKPOS.LSM "${ORVIKPOS.LSM}")
writeText(${doc}/SOURCE.TXT "${SOURCE.TXT}")
writeZip(${FREEDOS} ${freedos})
