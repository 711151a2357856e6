find_program(GZIP gzip REQUIRED)

# Installs the generated file FILE into DESTINATION as FILE.gz, compressed at build
# time the way Debian's tools do it: best compression, and no name or time in the
# header, so that two builds of one commit give the same bytes.
function(talve_install_gzipped file destination)
    file(RELATIVE_PATH name ${CMAKE_BINARY_DIR} ${file}.gz)
    string(MAKE_C_IDENTIFIER "gzip_${name}" target)
    add_custom_command(OUTPUT ${file}.gz
        COMMAND ${GZIP} -9nkf ${file}
        DEPENDS ${file}
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${file}.gz)
    install(FILES ${file}.gz DESTINATION ${destination})
endfunction()
