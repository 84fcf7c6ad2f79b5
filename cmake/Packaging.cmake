# The Debian packages, made by CMake's own packaging: cpack -G DEB in the build folder. One
# package per audience, each from one install component:
#   window          vistrel2000                   the program, its desktop entry, icon, metainfo
#   tools           vistrel-xyz                   the converter and the thumbnailer, without Qt
#   metafileplayer  vistrel2000-metafile-player   the module by which those two read metafiles
#                                                 (over Qt), which vistrel-xyz recommends
#   xyzplugin       qt6-image-formats-plugin-xyz  the XYZ image plugin for Qt 6
#   mime            vistrel2000-mime              the image/x-xyz MIME type (architecture all),
#                                                 which the converter's and the plugins'
#                                                 packages depend on
#   gdkpixbuf       vistrel2000-pixbuf-loader     the XYZ loader for gdk-pixbuf (GTK programs)
#   gimp            vistrel2000-gimp-plugin       the XYZ file plug-in for GIMP 2.10
# The last two only where their adapters are built (gdk-pixbuf's and GIMP's development files).
# Everything goes in under /usr, binaries stripped (of the sections .comment and .note too); the
# dependencies on libraries come from the shared libraries each package's binaries link
# (dpkg-shlibdeps). Every package carries the copyright file (machine-readable, GPL-3.0-or-later)
# and the changelog in its /usr/share/doc folder, and lintian's overrides for the tags that do
# not apply to a package made outside Debian (cmake/debian/lintian-overrides says why).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel2000)
set(CPACK_PACKAGE_VENDOR "Vistrel 2000")
# No mailbox stands behind the project: the address is one that cannot exist (RFC 2606).
set(CPACK_PACKAGE_CONTACT "Vistrel 2000 Developers <developers@vistrel2000.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_VISTREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/strip-sections.cmake)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL window tools metafileplayer xyzplugin mime)
if(TARGET vistrel_pixbuf_loader)
  list(APPEND CPACK_COMPONENTS_ALL gdkpixbuf)
endif()
if(TARGET file-xyz)
  list(APPEND CPACK_COMPONENTS_ALL gimp)
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME vistrel2000)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS vistrel-xyz)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "picture placement tool for 320 x 240 game screens
Vistrel 2000 works out where a picture has to stand on a game screen of
320 x 240 pixels. Load a background and a picture, place the picture by
dragging it or by typing and stepping its coordinates, and read off the
picture's centre in screen coordinates.

It reads bmp, ico, wmf, emf, jpg, png and the 256-colour XYZ format. The
converter vistrel-xyz, the XYZ MIME type and the XYZ plugins for Qt 6,
gdk-pixbuf and GIMP come in packages of their own.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vistrel-xyz)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SOURCE vistrel2000)
set(CPACK_COMPONENT_TOOLS_DEPENDS mime)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "converter and thumbnailer for the 256-colour XYZ image format
The command-line converter vistrel-xyz turns pictures (bmp, ico, wmf, emf,
jpg, png and xyz) into the XYZ format of Vistrel 2000 and into PNG, one file
or whole folders at once. Indexed pictures keep their palette and pixel
indices; the colour the game leaves out can be put at palette index 0, and
pictures of more than 256 colours can be reduced with libimagequant.

vistrel-xyz-thumbnailer shows XYZ images in file managers that use
freedesktop thumbnailers (Nautilus, Nemo, Caja, Thunar with tumbler).")

# The player and the programs share the version of their boundary: the player of this build.
# libimagequant is loaded when a picture is first quantized (tools/imagequant.h): named here, as
# the libraries the programs link are found by dpkg-shlibdeps.
if(VISTREL_IMAGEQUANT_PACKAGE)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ${VISTREL_IMAGEQUANT_PACKAGE})
endif()
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS
    "vistrel2000-metafile-player (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_DEBIAN_METAFILEPLAYER_PACKAGE_NAME vistrel2000-metafile-player)
set(CPACK_DEBIAN_METAFILEPLAYER_PACKAGE_SOURCE vistrel2000)
set(CPACK_DEBIAN_METAFILEPLAYER_PACKAGE_ENHANCES vistrel-xyz)
set(CPACK_DEBIAN_METAFILEPLAYER_DESCRIPTION "metafile player for the XYZ converter and thumbnailer
Lets vistrel-xyz and vistrel-xyz-thumbnailer, which need no Qt for any other
format, read Windows metafiles (placeable WMF and EMF): the module plays their
records with Qt, as the window of Vistrel 2000 does, and is loaded only when a
metafile is read.")

set(CPACK_DEBIAN_XYZPLUGIN_PACKAGE_NAME qt6-image-formats-plugin-xyz)
set(CPACK_DEBIAN_XYZPLUGIN_PACKAGE_SOURCE vistrel2000)
set(CPACK_DEBIAN_XYZPLUGIN_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_XYZPLUGIN_DEPENDS mime)
set(CPACK_DEBIAN_XYZPLUGIN_DESCRIPTION "Qt 6 image plugin for the 256-colour XYZ format
Through this plugin every Qt 6 program that uses QImageReader or QImageWriter
(image viewers and editors built on Qt among them) reads and writes XYZ
images, the 256-colour format of Vistrel 2000. A file is recognised by its
content. Reading gives an indexed image with the file's palette; writing
keeps an indexed image's palette and indices.")

set(CPACK_DEBIAN_MIME_PACKAGE_NAME vistrel2000-mime)
set(CPACK_DEBIAN_MIME_PACKAGE_SOURCE vistrel2000)
set(CPACK_DEBIAN_MIME_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_MIME_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_MIME_PACKAGE_DEPENDS shared-mime-info)
set(CPACK_DEBIAN_MIME_DESCRIPTION "MIME type of the 256-colour XYZ image format
Lets programs that use the shared MIME database (file managers among them)
recognise XYZ images, the 256-colour format of Vistrel 2000, as image/x-xyz
by their content (their first bytes, XYZ1), also where another package claims
the name *.xyz for molecule files. A PNG file named .xyz stays a PNG image.")

# gdk-pixbuf's own package watches its loaders folder with a dpkg trigger and rebuilds
# loaders.cache whenever a package adds or removes a loader there: no maintainer script needed.
set(CPACK_DEBIAN_GDKPIXBUF_PACKAGE_NAME vistrel2000-pixbuf-loader)
set(CPACK_DEBIAN_GDKPIXBUF_PACKAGE_SOURCE vistrel2000)
set(CPACK_DEBIAN_GDKPIXBUF_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_GDKPIXBUF_DEPENDS mime)
set(CPACK_DEBIAN_GDKPIXBUF_DESCRIPTION "gdk-pixbuf loader for the 256-colour XYZ image format
With this loader, programs built on gdk-pixbuf (GTK image viewers such as
Eye of GNOME, file chooser previews, gdk-pixbuf-thumbnailer) show XYZ
images, the 256-colour format of Vistrel 2000. A file is recognised by its
content and its MIME type. Pictures of at most 256 colours can be saved as
XYZ through gdk-pixbuf too.")

set(CPACK_DEBIAN_GIMP_PACKAGE_NAME vistrel2000-gimp-plugin)
set(CPACK_DEBIAN_GIMP_PACKAGE_SOURCE vistrel2000)
set(CPACK_DEBIAN_GIMP_PACKAGE_RECOMMENDS vistrel2000-mime)
set(CPACK_DEBIAN_GIMP_PACKAGE_ENHANCES gimp)
set(CPACK_DEBIAN_GIMP_DESCRIPTION "GIMP plug-in for the 256-colour XYZ image format
Opens XYZ images, the 256-colour format of Vistrel 2000, in GIMP 2.10 as
indexed images whose colour map is the file's palette and whose pixels are
the file's indices, and exports indexed images as XYZ with their colour map
and indices unchanged, at a compression level chosen in the export dialog.
Works in GIMP's batch mode and from scripts with the same parameters.")

# The changelog names the package's version in its first line; a release without its entry
# there is stopped here rather than packed.
set(debian_papers ${CMAKE_CURRENT_LIST_DIR}/debian)
file(STRINGS ${debian_papers}/changelog changelog_head LIMIT_COUNT 1)
set(debian_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(NOT changelog_head MATCHES "^vistrel2000 \\(${debian_version}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog has no entry for ${debian_version} first: ${changelog_head}")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/debian
  COMMAND ${GZIP_PROGRAM} -9n -c ${debian_papers}/changelog > ${changelog_gz}
  DEPENDS ${debian_papers}/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
# The papers belong to the packages only: a plain cmake --install leaves them out.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(doc share/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${debian_papers}/copyright DESTINATION ${doc} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${changelog_gz} DESTINATION ${doc} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${debian_papers}/lintian-overrides DESTINATION share/lintian/overrides
          RENAME ${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
