# The system installation of the three programs and the Debian package made of it
# (CPack's DEB generator): the programs in bin/, the language and read-me files in the
# installed data folder, the desktop entry, the icons, the AppStream metainfo, the man
# pages, the copyright file and the changelog.
if(NOT TARGET pelyx-config OR NOT TARGET pelyx OR NOT TARGET pelyx-sim)
  return()  # a build without the window (the fuzzing build) installs nothing
endif()

set(PELYX_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(PELYX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pelyx-config)

install(TARGETS pelyx-config pelyx pelyx-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/Lang DESTINATION ${PELYX_DATA_DIR}
  FILES_MATCHING PATTERN "*.ini" PATTERN "*.txt")
install(FILES ${PELYX_PACKAGING}/pelyx-config.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo and the changelog carry the project's version.
set(PELYX_DOC_OUT ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PELYX_PACKAGING}/com.teskmarine.PelyxConfig.metainfo.xml.in
  ${PELYX_DOC_OUT}/com.teskmarine.PelyxConfig.metainfo.xml @ONLY)
configure_file(${PELYX_PACKAGING}/changelog.in ${PELYX_DOC_OUT}/changelog @ONLY)
install(FILES ${PELYX_DOC_OUT}/com.teskmarine.PelyxConfig.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PELYX_PACKAGING}/icons/pelyx-config.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PELYX_PACKAGING}/icons/${size}/pelyx-config.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages and the changelog go in compressed, without a time stamp in the gzip
# header, so that two builds of one source give the same files.
set(PELYX_COMPRESSED)
function(pelyx_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc '${source}' > '${output}'"
    DEPENDS ${source}
    COMMENT "compressing ${source}"
    VERBATIM)
  set(PELYX_COMPRESSED ${PELYX_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
foreach(page pelyx-config pelyx pelyx-sim)
  pelyx_compress(${PELYX_PACKAGING}/man/${page}.1 ${PELYX_DOC_OUT}/${page}.1.gz)
  install(FILES ${PELYX_DOC_OUT}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
pelyx_compress(${PELYX_DOC_OUT}/changelog ${PELYX_DOC_OUT}/changelog.gz)
add_custom_target(pelyx-docs ALL DEPENDS ${PELYX_COMPRESSED})
install(FILES ${PELYX_DOC_OUT}/changelog.gz ${PELYX_PACKAGING}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package ------------------------------------------------------------
set(PELYX_MAINTAINER "Pelyx Config Developers <pelyx-config@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelyx-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TESK")
set(CPACK_PACKAGE_CONTACT "${PELYX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for Pelyx marine AIS receivers")
# (lines shorter than 80 characters, as the Description field of a Debian package wants)
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "TESK AIS Receiver Configuration identifies a marine AIS receiver of the Pelyx"
  "family over a USB serial port or its Wi-Fi TCP bridge, reads its product"
  "information, sets the baud rates of its NMEA ports and shows a live system"
  "check, a GPS status page and a raw data log."
  "The package holds the window (pelyx-config), the command-line program pelyx,"
  "which decodes recorded NMEA 0183 and AIS data and configures the receiver"
  "without a screen, and the simulated receiver pelyx-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # pelyx-config_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELYX_MAINTAINER}")
# The libraries' packages come from dpkg-shlibdeps; the window needs a platform plugin
# of the toolkit besides (the offscreen one included), which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# A cross build names the target's architecture (dpkg-shlibdeps then reads the
# libraries of that architecture, see scripts/package.sh).
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
endif()
include(CPack)

# The desktop entry and the metainfo checked by their own validators, where installed
# (desktop-file-utils, appstream).
if(PELYX_TESTS)
  find_program(PELYX_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(PELYX_APPSTREAMCLI appstreamcli)
  if(PELYX_DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.DesktopEntryIsValid
      COMMAND ${PELYX_DESKTOP_FILE_VALIDATE} ${PELYX_PACKAGING}/pelyx-config.desktop)
    # desktop-file-validate reports hints on standard output without failing.
    set_tests_properties(packaging.DesktopEntryIsValid PROPERTIES FAIL_REGULAR_EXPRESSION "error|warning")
  endif()
  if(PELYX_APPSTREAMCLI)
    add_test(NAME packaging.MetainfoIsValid
      COMMAND ${PELYX_APPSTREAMCLI} validate --no-net --pedantic
        ${PELYX_DOC_OUT}/com.teskmarine.PelyxConfig.metainfo.xml)
  endif()
endif()
