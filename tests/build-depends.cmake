# The packages that the build needs (scripts/install-dependencies build) are
# all build dependencies of the Debian package, which a clean build root
# installs from debian/control alone; g++ and make come with build-essential.
# Run as a script with SOURCE_DIR.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE_DIR}/scripts/install-dependencies installer)
if(NOT installer MATCHES "\nbuild_packages=\\(([^)]*)\\)")
  message(FATAL_ERROR "scripts/install-dependencies has no build_packages")
endif()
string(REGEX REPLACE "#[^\n]*" "" needed "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[^ \t\n]+" needed "${needed}")
file(READ ${SOURCE_DIR}/debian/control control)
if(NOT control MATCHES "\nBuild-Depends:([^\n]*(\n[ \t][^\n]*)*)")
  message(FATAL_ERROR "debian/control has no Build-Depends")
endif()
string(REGEX MATCHALL "[a-z0-9][a-z0-9+.-]*" declared "${CMAKE_MATCH_1}")
foreach(package IN LISTS needed)
  if(NOT package MATCHES "^(g\\+\\+|make)$" AND NOT package IN_LIST declared)
    message(SEND_ERROR "the build needs ${package} (scripts/install-dependencies build): "
                       "add it to Build-Depends in debian/control")
  endif()
endforeach()
