# What `cmake --install` puts in place (under CMAKE_INSTALL_PREFIX, /usr/local
# by default, and DESTDIR), and the Debian package that `cpack -G DEB` makes
# of it, its runtime dependencies computed by dpkg-shlibdeps.
include(GNUInstallDirs)

install(TARGETS quarvix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/quarvix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/quarvix.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quarvix)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarvix)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvix/samples
        PATTERN make-samples EXCLUDE)

set(CPACK_PACKAGE_NAME quarvix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HiColor Viewing Utility: view, identify and convert true-colour pictures")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quarvix views Targa, Vivid, PVRay and ORX pictures and animations on an emulated\n"
    "Super VGA PC shown in a terminal or a window, identifies eleven image formats\n"
    "and converts pictures into its own ORX format.")
set(CPACK_PACKAGE_CONTACT "Quarvix maintainers <quarvix@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
