# Software centres show the metainfo's first <release> as the installed version, and
# dpkg's tools the changelog's top entry: both have to be the project's version, so
# a version bump needs a new entry in each.
function(check_newest file pattern)
    file(READ "${file}" text)
    string(REGEX MATCH "${pattern}" entry "${text}")
    if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
        message(FATAL_ERROR "the newest release in ${file} is '${CMAKE_MATCH_1}', "
                            "the project's version is ${VERSION}")
    endif()
endfunction()

check_newest("${METAINFO}" "<release [^>]*version=\"([^\"]*)\"")
check_newest("${CHANGELOG}" "^talve \\(([^)]*)\\)")
