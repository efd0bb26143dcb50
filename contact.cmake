# The contact addresses on the error and exit screens and in the packages,
# for every target; a build may set its own.
set(ORVIK_CONTACT_EMAIL "maintainers@orvikpos.org" CACHE STRING "e-mail address on the error screen")
set(ORVIK_CONTACT_WEB "https://orvikpos.org" CACHE STRING "web address on the exit screen")
set(ORVIK_CONTACT_DEFINITIONS ORVIK_CONTACT_EMAIL="${ORVIK_CONTACT_EMAIL}" ORVIK_CONTACT_WEB="${ORVIK_CONTACT_WEB}")
