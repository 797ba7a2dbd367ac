# Installation layout and the Debian package. `scripts/package` makes the package from
# a release build; the package test (package/deb) packs the build it runs in.
include(GNUInstallDirs)

# The product website's domain reversed, then the program's name.
set(TAVRIN_APP_ID example.tavrin.tavrin)
set(TAVRIN_PACKAGE_MAINTAINER "The Tavrin team <team@tavrin-team.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# The man page and the changelog are installed compressed, without a time stamp so that builds repeat.
configure_file(${PROJECT_SOURCE_DIR}/packaging/tavrin.1.in ${PROJECT_BINARY_DIR}/packaging/tavrin.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
               COPYONLY)
set(tavrin_compressed_docs)
foreach(doc tavrin.1 changelog.Debian)
    set(plain ${PROJECT_BINARY_DIR}/packaging/${doc})
    add_custom_command(OUTPUT ${plain}.gz COMMAND gzip -9nfk ${plain} DEPENDS ${plain})
    list(APPEND tavrin_compressed_docs ${plain}.gz)
endforeach()
add_custom_target(tavrin_docs ALL DEPENDS ${tavrin_compressed_docs})

install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found by the program as ../libexec/tavrin/ from its own folder.
install(TARGETS tavrin-pdftext RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tavrin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/tavrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TAVRIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tavrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The notices timer of the user's service manager; installed switched off (the profile switches it on).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavrin-notices.service ${PROJECT_SOURCE_DIR}/packaging/tavrin-notices.timer
        DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VENDOR "The Tavrin team")
set(CPACK_PACKAGE_CONTACT "${TAVRIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion for the students of DARNU")
# Read here: CPack escapes the apostrophes of a description file as XML.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tavrin.example)
# The libraries come from dpkg-shlibdeps; the fonts the UI draws with are loaded by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-roboto, fonts-material-design-icons-iconfont, fonts-noto-color-emoji, fonts-noto-core")
# Opening addresses goes through xdg-open; Wayland sessions otherwise run the program through XWayland;
# QtKeychain loads libsecret to keep the chat key in the Secret Service keyring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(BUILD_TESTING)
    add_test(NAME package/deb
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-package ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR})
    # Exit status 77: the Debian tools are missing, the check cannot run here.
    set_tests_properties(package/deb PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
