# Software centres show the first <release> of the metainfo as the installed
# version, so it has to be the project's version: a version bump needs a new
# release entry with its date.
file(READ "${METAINFO}" metainfo)
string(REGEX MATCH "<release [^>]*version=\"([^\"]*)\"" release "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the newest release in ${METAINFO} is '${CMAKE_MATCH_1}', "
                        "the project's version is ${VERSION}")
endif()
