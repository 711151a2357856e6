# The package's copyright file has to carry LICENSE's copyright and its whole text,
# the text as the continuation lines of the License field: each line behind one
# space, an empty line as " .".
file(READ "${LICENSE}" licence)
file(READ "${COPYRIGHT}" copyright)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "${LICENSE} has no copyright line followed by the licence's text")
endif()
set(holder "${CMAKE_MATCH_1}")
set(text "${CMAKE_MATCH_2}")

if(NOT copyright MATCHES "\nCopyright: ([^\n]+)\n")
    message(FATAL_ERROR "${COPYRIGHT} has no Copyright field")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL holder)
    message(FATAL_ERROR "${COPYRIGHT} names '${CMAKE_MATCH_1}', ${LICENSE} '${holder}'")
endif()

if(NOT copyright MATCHES "\nLicense: Expat\n(.+)$")
    message(FATAL_ERROR "${COPYRIGHT} has no License: Expat field with the licence's text")
endif()
set(field "\n${CMAKE_MATCH_1}")
if(field MATCHES "\n[^ ]")
    message(FATAL_ERROR "${COPYRIGHT}: a line of the licence's text does not start with a space")
endif()
# Twice, for empty lines that follow each other.
foreach(pass 1 2)
    string(REGEX REPLACE "\n \\.\n" "\n\n" field "${field}")
endforeach()
string(REPLACE "\n " "\n" field "${field}")
if(NOT field STREQUAL "\n${text}")
    message(FATAL_ERROR "the licence's text in ${COPYRIGHT} is not the text of ${LICENSE}")
endif()
