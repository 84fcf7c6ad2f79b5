# The Debian package, made by CMake's own packaging: cpack -G DEB in the build folder.
# Everything the install rules name goes in under /usr, binaries stripped; the dependencies
# come from the shared libraries the binaries link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel2000)
set(CPACK_PACKAGE_VENDOR "Vistrel 2000")
set(CPACK_PACKAGE_CONTACT "Vistrel 2000 <vistrel2000@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Place a picture on a 320 x 240 game screen and read off its centre")
set(CPACK_PACKAGE_DESCRIPTION
    "Vistrel 2000 works out where a picture has to stand on a game screen of 320 x 240 pixels.\n\
It comes with vistrel-xyz, a converter to and from the 256-colour XYZ format, a Qt 6 image\n\
plugin through which other programs read and write XYZ images, the image/x-xyz MIME type\n\
and a thumbnailer for file managers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info")
include(CPack)
