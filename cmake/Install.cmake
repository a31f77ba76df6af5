# What `cmake --install` puts on a system beside the four programs (their
# own folders install those): the man pages, the desktop entry, the icon in
# the hicolor sizes, the AppStream metainfo and the documents; and the
# Debian package that CPack makes of all of it (`make deb`).

set(KIVORA_APP_ID org.kivora.Kivora)
# Debian's name for the documents folder: the package's, in lower case.
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kivora)

# Compressed as Debian ships them: at the highest level, without a time
# stamp, so that two builds give the same bytes.
find_program(KIVORA_GZIP gzip REQUIRED)
function(kivora_gzip file)
  execute_process(COMMAND ${KIVORA_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Man pages, with the version filled in.
set(KIVORA_MAN_PAGES kivora.6 kivora-setup.6 kivora-pack.1 kivora-dump.1)
foreach(page IN LISTS KIVORA_MAN_PAGES)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/docs/man/${page} @ONLY)
  kivora_gzip(${CMAKE_BINARY_DIR}/docs/man/${page})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/docs/man/${page}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/data/${KIVORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${KIVORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/kivora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME kivora.png)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog ${CMAKE_BINARY_DIR}/docs/changelog @ONLY)
kivora_gzip(${CMAKE_BINARY_DIR}/docs/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/data/debian/copyright
              ${CMAKE_BINARY_DIR}/docs/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. dpkg-shlibdeps finds the libraries the programs link
# against; the fonts and a General MIDI SoundFont are what they load at run
# time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivora)
set(CPACK_PACKAGE_VENDOR "Kivora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for Japanese role-playing games of the 1990s")
set(CPACK_PACKAGE_DESCRIPTION
    "Kivora plays a family of 1990s Windows role-playing games, made with their\n"
    "game editor, on a modern Linux desktop: the same rules, numbers and Japanese\n"
    "texts, MIDI music through a software synthesizer, a sharp scaled window or\n"
    "full screen, keyboard, mouse and game controller. kivora-setup installs such\n"
    "a game from its distribution files and adds it to the desktop's menu.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(KIVORA_DEB_MAINTAINER "Kivora developers <kivora@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIVORA_DEB_MAINTAINER}")
# A player of games rather than a game: the programs live in /usr/bin, which
# Debian keeps for packages outside the games section.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, timgm6mb-soundfont | fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-shinonome")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fluid-soundfont-gm")
include(CPack)
