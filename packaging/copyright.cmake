# The licence in the machine-readable copyright format that Debian packages
# carry, made from LICENSE. Run as a script with LICENSE, OUTPUT, CONTACT, SOURCE.
file(READ ${LICENSE} text)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) ([^\n]*)\n" "" body "${text}")
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${body}" body)
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body "${body}")
file(WRITE ${OUTPUT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: OrvikPOS
Upstream-Contact: ${CONTACT}
Source: ${SOURCE}

Files: *
Copyright: ${holder}
License: Expat
 ${body}
")
