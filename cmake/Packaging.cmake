# The Debian package a shop installs: `cpack -G DEB` in the release build tree.
set(CPACK_PACKAGE_NAME talve)
set(CPACK_PACKAGE_VENDOR "Informática TALVE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
The salesperson types the customer's particulars, picks one item in each of
six hardware groups and any of the extras, and gets every article with its
price and the total in dollars. The quote is saved as a text file.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Informática TALVE <ventas@informaticatalve.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# dpkg-shlibdeps adds the libraries the binary links (Debian's libqt6gui6 also carries
# the X11 platform plugin); these are what the program opens by path at run time,
# which it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, qt6-translations-l10n")
# Qt's Wayland platform, for a Wayland desktop with no X server beside it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Debian's documentation of the package: the licence in its machine-readable copyright
# format, made from LICENSE so that the two cannot differ, and the changelog, whose
# newest entry is dated by the build (the commit, in script/package).
if(LINUX)
    include(GNUInstallDirs)
    include(${PROJECT_SOURCE_DIR}/cmake/InstallGzipped.cmake)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)\n$")
        message(FATAL_ERROR "LICENSE is not the MIT licence's title, copyright line and text")
    endif()
    set(TALVE_COPYRIGHT "${CMAKE_MATCH_1}")
    # A field's continuation lines start with a space, and an empty one is " .".
    string(REPLACE "\n\n" "\n.\n" TALVE_LICENCE_TEXT "${CMAKE_MATCH_2}")
    string(REPLACE "\n" "\n " TALVE_LICENCE_TEXT " ${TALVE_LICENCE_TEXT}")
    configure_file(cmake/debian/copyright.in debian/copyright @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    string(TIMESTAMP TALVE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(cmake/debian/changelog.in debian/changelog @ONLY)
    talve_install_gzipped(${CMAKE_BINARY_DIR}/debian/changelog ${CMAKE_INSTALL_DOCDIR})
endif()

include(CPack)
