# What `cmake --install` puts in place (under CMAKE_INSTALL_PREFIX, /usr/local
# by default, and DESTDIR), and the Debian package that `cpack -G DEB` makes
# of it, its runtime dependencies computed by dpkg-shlibdeps.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME quarvix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(QUARVIX_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT "Quarvix Developers <quarvix@example.org>")

# The manual page and the package's changelog go in compressed, without the
# name or time of the uncompressed file, so that two builds give the same bytes.
set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/quarvix.1.gz)
add_custom_command(OUTPUT ${manual_page}
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/quarvix.1
                           ${CMAKE_CURRENT_BINARY_DIR}/quarvix.1
                   COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/quarvix.1
                   DEPENDS ${PROJECT_SOURCE_DIR}/doc/quarvix.1 VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/doc/debian/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND gzip -9nkf ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(quarvix_compressed_docs ALL DEPENDS ${manual_page} ${changelog})

install(TARGETS quarvix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/quarvix.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quarvix)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarvix)
install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quarvix)
# Only the pictures: not the script that makes them nor the table of what
# the tests expect of them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvix/samples
        PATTERN make-samples EXCLUDE PATTERN EXPECTED.tsv EXCLUDE)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HiColor Viewing Utility: view, identify and convert true-colour pictures")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quarvix views Targa, Vivid, PVRay and ORX pictures and animations on an\n"
    "emulated Super VGA PC shown in a terminal or a window, identifies eleven\n"
    "image formats and converts pictures into its own ORX format.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window (and its sound) and pictures in a terminal come from libraries
# loaded when they are first needed; without them the program still runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libchafa0")
include(CPack)
