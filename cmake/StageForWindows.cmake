# cmake -DBUILD=DIR -DSTAGE=DIR [-DZIP=FILE -DZIP_PROGRAM=zip]
#       [-DINSTALLER=FILE -DMAKENSIS=makensis -DNSIS_SCRIPT=FILE [-DUNINSTALLER_COPY=FILE]]
#       -P StageForWindows.cmake
# Installs the Windows build's files, stripped, into the folder STAGE, made anew, and
# signs the staged talve.exe where script/package asks for it (script/windows-sign); with
# ZIP, zips that folder into it, the files under the folder's name; with INSTALLER, makes
# the installer from it, and with UNINSTALLER_COPY keeps a copy of its uninstaller there.
# With SOURCE_DATE_EPOCH every staged file and folder bears that date (script/package
# gives the commit's), so that the zip and the installer, which keep files' times, are
# the same bytes each time.
foreach(argument BUILD STAGE)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "StageForWindows.cmake needs -D${argument}=")
    endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(sign ${CMAKE_CURRENT_LIST_DIR}/../script/windows-sign)
execute_process(COMMAND ${sign} ${STAGE}/talve.exe COMMAND_ERROR_IS_FATAL ANY)

# Sorted, so that the zip's order does not follow the file system's.
get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(name ${STAGE} NAME)
file(GLOB_RECURSE staged LIST_DIRECTORIES true RELATIVE ${parent} ${STAGE}/*)
list(APPEND staged ${name})
list(SORT staged)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged}
                    WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endif()

# Info-ZIP's zip: with -X, no owner's ids and no Unix times beside the entry's own time,
# which it writes in local time: UTC here.
if(DEFINED ZIP)
    file(REMOVE ${ZIP})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_PROGRAM} -X -q ${ZIP} ${staged}
                    WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endif()

# makensis signs the uninstaller and the installer as it writes them, with the same
# script/windows-sign; -WX: a warning is an error, as in the program's build.
if(DEFINED INSTALLER)
    file(REMOVE ${INSTALLER})
    set(keep_uninstaller)
    if(DEFINED UNINSTALLER_COPY)
        set(keep_uninstaller -DUNINSTALLER_COPY=${UNINSTALLER_COPY})
    endif()
    execute_process(COMMAND ${MAKENSIS} -V2 -WX -DSTAGE=${STAGE} -DOUTFILE=${INSTALLER}
                            -DSIGN=${sign} ${keep_uninstaller} ${NSIS_SCRIPT}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
