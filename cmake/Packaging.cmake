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

include(CPack)
