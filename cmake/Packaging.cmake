# Install layout and the Debian package.
#
#   <prefix>/lib/quorvel/      the program folder: quorvel, tamsel,
#                              FoxitReader_AX_Pro.ocx, introduce.pdf
#   <prefix>/bin/quorvel       symbolic link into the program folder; the
#                              program finds its folder from its own resolved
#                              path, so the link does not mislead it
#   <prefix>/share/applications/quorvel.desktop
#   <prefix>/share/icons/hicolor/{scalable,NxN}/apps/quorvel.{svg,png}
#
# Included from the top-level CMakeLists.txt once the program targets exist and
# before tests/, whose package test reads QUORVEL_ICON_PNG_SIZES.

set(QUORVEL_INSTALL_PROGRAM_DIR lib/quorvel)

# --- the bilingual guide shown at start, written by the build -------------
add_subdirectory(${PROJECT_SOURCE_DIR}/app/introduce ${CMAKE_BINARY_DIR}/app/introduce)

# --- icon: the SVG is the source; PNG sizes are rendered when a renderer is there
set(QUORVEL_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/quorvel.svg)
set(QUORVEL_ICON_SIZES 16 24 32 48 64 128 256)
find_program(QUORVEL_RSVG_CONVERT rsvg-convert)
set(QUORVEL_ICON_PNGS "")
if(QUORVEL_RSVG_CONVERT)
  foreach(size IN LISTS QUORVEL_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/quorvel.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
      COMMAND ${QUORVEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QUORVEL_ICON_SVG}
      DEPENDS ${QUORVEL_ICON_SVG}
      VERBATIM)
    list(APPEND QUORVEL_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(quorvel_icons ALL DEPENDS ${QUORVEL_ICON_PNGS})
else()
  message(STATUS "rsvg-convert not found (librsvg2-bin): only the scalable icon is installed")
endif()
set(QUORVEL_ICON_PNG_SIZES "")
if(QUORVEL_RSVG_CONVERT)
  set(QUORVEL_ICON_PNG_SIZES ${QUORVEL_ICON_SIZES})
endif()

# --- install rules --------------------------------------------------------
# Qt and QScintilla come from the system's library folders, so the installed
# files carry no run path.
set_target_properties(quorvel tamsel quorvel_viewer_module quorvel_pagetext quorvel_pagescan quorvel_pagedraw PROPERTIES INSTALL_RPATH "")
install(TARGETS quorvel tamsel quorvel_pagetext quorvel_pagescan quorvel_pagedraw
  RUNTIME DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR})
install(TARGETS quorvel_viewer_module
  LIBRARY DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR})
install(FILES ${QUORVEL_PROGRAM_DIR}/introduce.pdf
  DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/quorvel.desktop DESTINATION share/applications)
install(FILES ${QUORVEL_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
# A relative link, so the tree can be unpacked under any root.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${QUORVEL_INSTALL_PROGRAM_DIR}/quorvel \"\${bin}/quorvel\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/quorvel -> ../${QUORVEL_INSTALL_PROGRAM_DIR}/quorvel\")
")

# --- Debian package -------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel maintainers <maintainers@quorvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document translator driving translation web pages")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvel takes the text of a dropped PDF, TXT or RTF document, repairs the\n\
line breaks that PDF text extraction leaves behind, types it into a\n\
translation web page driven in a hidden browser and copies the translation\n\
into a result editor. Its interface is Chinese.\n\
.\n\
The package holds the Quorvel window, the Tamsel registration tool and the\n\
PDF viewer module they share.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvel.invalid/")
# The libraries the installed programs link are found by dpkg-shlibdeps in
# the binaries themselves, with the versions they need: no library name or
# version written here goes stale with the next Debian release.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is loaded or run at run time and so not seen in the binaries:
# QtWebEngineProcess (libqt6webenginecore6-bin), the SVG icon engine for the
# window icon (libqt6svg6), a CJK font for the Chinese interface, Qt's own
# Chinese texts for its standard dialogs and menus (qt6-translations-l10n),
# Poppler's CJK data, and Tesseract's English and simplified Chinese models.
set(QUORVEL_DEB_DEPENDS
  "libqt6webenginecore6-bin"
  "libqt6svg6"
  "fonts-noto-cjk"
  "qt6-translations-l10n"
  "poppler-data"
  "tesseract-ocr-eng"
  "tesseract-ocr-chi-sim")
list(JOIN QUORVEL_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
