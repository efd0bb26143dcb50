# The release as debian/changelog's latest entry records it, for every
# build: ORVIK_VERSION, ORVIK_RELEASE_DATE (YYYY-MM-DD, in UTC) and
# ORVIK_SOURCE_DATE_EPOCH, the time that the builds write into their
# archives instead of the time of building. SOURCE_DATE_EPOCH in the
# environment wins, as dpkg-buildpackage sets it from the same entry.
set(ORVIK_CHANGELOG_FILE ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
file(STRINGS ${ORVIK_CHANGELOG_FILE} entry REGEX "^(orvikpos \\(| -- )")
list(GET entry 0 heading)
list(GET entry 1 trailer)
if(NOT heading MATCHES "^orvikpos \\(([0-9.]+)\\)")
  message(FATAL_ERROR "${ORVIK_CHANGELOG_FILE}: no version in '${heading}'")
endif()
set(ORVIK_VERSION ${CMAKE_MATCH_1})

set(date "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ${date}")
  message(FATAL_ERROR "${ORVIK_CHANGELOG_FILE}: no date in '${trailer}'")
endif()
set(day ${CMAKE_MATCH_1})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
set(year ${CMAKE_MATCH_3})
math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
                   - (${CMAKE_MATCH_7}1) * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
# Days since 1970-01-01, the year counted from March so that a leap day
# comes last.
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR dayOfYear "(153 * (${month} + 9) + 2) / 5 + ${day} - 1")
else()
  math(EXPR dayOfYear "(153 * (${month} - 3) + 2) / 5 + ${day} - 1")
endif()
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${dayOfYear} - 719468")
math(EXPR ORVIK_SOURCE_DATE_EPOCH "${days} * 86400 + ${seconds}")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ORVIK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
endif()

# string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
set(outerEpoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${ORVIK_SOURCE_DATE_EPOCH})
string(TIMESTAMP ORVIK_RELEASE_DATE "%Y-%m-%d" UTC)
if(outerEpoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${outerEpoch}")
endif()
