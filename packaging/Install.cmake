# Where the built plug-ins and programs go: the system's plug-in folders
# (lib/vst3, lib/lv2) under the install prefix, the Standalone application
# and the render tool in bin, and a desktop entry and icon for the application.
# `cmake --install build --prefix /usr` or `--prefix "$HOME/.local"`; CPack
# makes a Debian package from the same rules.

include (GNUInstallDirs)

get_target_property (velorn_vst3_bundle Velorn_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property (velorn_lv2_bundle Velorn_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property (velorn_standalone Velorn_Standalone JUCE_PLUGIN_ARTEFACT_FILE)

install (DIRECTORY "${velorn_vst3_bundle}" DESTINATION "lib/vst3" USE_SOURCE_PERMISSIONS COMPONENT velorn)
install (DIRECTORY "${velorn_lv2_bundle}" DESTINATION "lib/lv2" USE_SOURCE_PERMISSIONS COMPONENT velorn)
install (PROGRAMS "${velorn_standalone}" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME velorn COMPONENT velorn)
install (TARGETS velorn-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT velorn)
install (FILES "${CMAKE_CURRENT_LIST_DIR}/velorn.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT velorn)
install (FILES "${CMAKE_CURRENT_LIST_DIR}/velorn.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT velorn)

# The Debian package.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME velorn)
set (CPACK_PACKAGE_VERSION "${VELORN_VERSION}")
set (CPACK_PACKAGE_VENDOR "Brenvask")
set (CPACK_PACKAGE_CONTACT "Brenvask <plugins@brenvask.com>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classic all-purpose channel strip plug-in (VST3, LV2, standalone)")
set (CPACK_PACKAGE_DESCRIPTION
     "Input gain and polarity, a gate, an EQ (low cut, high cut, six bands) and a VCA-style compressor in the order you choose, then output gain, with a live EQ analyser, a live gate scope and meters. Installs the VST3 and LV2 plug-ins in the system plug-in folders, the standalone application and the velorn-render command-line tool.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries at run time, so dpkg-shlibdeps cannot see
# them; the window needs a font too.
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, fonts-dejavu-core")
set (CPACK_DEB_COMPONENT_INSTALL OFF)
set (CPACK_STRIP_FILES ON)
include (CPack)
