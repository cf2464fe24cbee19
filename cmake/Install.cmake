# Installing the programs as a desktop application, and the Debian package.
#   cmake --install build --prefix /usr/local   (or DESTDIR=... cmake --install build)
#   cd build && cpack -G DEB                    -> hakubeta_<version>_<arch>.deb
include(GNUInstallDirs)

set(HB_APP_ID jp.hakubeta.Hakubeta)
set(HB_DIST ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS hakubeta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET hakubeta-render)
  install(TARGETS hakubeta-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${HB_DIST}/${HB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HB_DIST}/${HB_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${HB_DIST}/${HB_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${HB_APP_ID}.xml)
install(FILES ${HB_DIST}/${HB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package. Its library dependencies come from dpkg-shlibdeps (libqt6gui6 among
# them, which holds Qt's platform and picture plugins; libwebp7, libwebpdemux2, libwebpmux3,
# libavif15, libheif1 with its HEVC and AV1 decoders, liblcms2-2 and libexif12 for the web
# formats, colour profiles and orientation); the rest are what the program needs
# at run time beyond the libraries it links: the Japanese texts of Qt's dialogs, and the IPA
# fonts that stand in for the Windows Japanese fonts captions name, and Noto Sans and Serif CJK
# JP, whose proportional metrics and weights the typesetting of captions uses. The desktop and MIME
# databases are updated by the triggers of desktop-file-utils and shared-mime-info. Japanese
# is typed through an input method, which reaches a Qt 6 program only through its own front
# end: fcitx5's Qt 6 plugin, or IBus (whose plugin Qt carries).
set(CPACK_PACKAGE_NAME hakubeta)
set(CPACK_PACKAGE_VENDOR "Hakubeta")
set(CPACK_PACKAGE_CONTACT "Hakubeta maintainers <hakubeta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Put outlined, shadowed captions onto header images")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop tool that puts styled captions (outline, soft shadow) onto the banner picture at the top of a web page, and a command-line renderer that makes many banners from one project. The interface is in Japanese.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-noto-cjk, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "desktop-file-utils, shared-mime-info, fcitx5-frontend-qt6 | ibus")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The install tree test: installs into the build folder and checks the files and their
# validation by the desktop's own tools (each check is skipped when its tool is missing).
if(HB_BUILD_TESTS)
  add_test(NAME install_tree
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstallTree.cmake)
  set_tests_properties(install_tree PROPERTIES SKIP_REGULAR_EXPRESSION "NOT CHECKED:"
                       RESOURCE_LOCK install)
  # The Debian package's control file (cpack -G DEB into build/deb-test/).
  add_test(NAME debian_package
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DOUT=${CMAKE_BINARY_DIR}/deb-test
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckDebianPackage.cmake)
  set_tests_properties(debian_package PROPERTIES SKIP_REGULAR_EXPRESSION "NOT CHECKED:"
                       RESOURCE_LOCK install)
endif()
