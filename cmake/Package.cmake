# Installed like any Debian program: the programs in PREFIX/bin, the tool's helpers in
# PREFIX/lib/quorvane, the bundled content in PREFIX/share/quorvane (the names base/fs/program_layout.h
# looks for), manual pages, the desktop entry, icon and content types. `make package` builds the .deb.
include(GNUInstallDirs)

# The manual pages, written from the built programs' own --help texts.
add_executable(qv_make_manual tools/manual/make_manual.cpp)
target_link_libraries(qv_make_manual PRIVATE qv_tools)
if(QV_SANITIZE)
  target_sources(qv_make_manual PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
endif()
set(QV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(QV_MAN_PAGES ${QV_MAN_DIR}/quorvane.1 ${QV_MAN_DIR}/quorvane-tool.1)
add_custom_command(OUTPUT ${QV_MAN_PAGES} ${QV_MAN_DIR}/quorvane.1.gz ${QV_MAN_DIR}/quorvane-tool.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_MAN_DIR}
  COMMAND qv_make_manual ${QV_BIN_DIR} ${QV_MAN_DIR}
  COMMAND gzip -9nkf ${QV_MAN_PAGES}
  DEPENDS qv_make_manual quorvane quorvane-tool quorvane-tool-full quorvane-media quorvane-codecs quorvane-render quorvane-shaders
  COMMENT "Writing the manual pages from --help")
# The package's changelog, compressed as Debian keeps it.
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog)
add_custom_target(qv_manual ALL DEPENDS ${QV_MAN_PAGES} ${CMAKE_BINARY_DIR}/dist/changelog.gz)

install(TARGETS quorvane quorvane-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvane-tool-full RUNTIME DESTINATION lib/quorvane)
install(TARGETS quorvane-media quorvane-codecs quorvane-render quorvane-shaders LIBRARY DESTINATION lib/quorvane)
foreach(folder Data ScriptDemo StartData ShowcaseDemo)
  install(DIRECTORY ${QV_BIN_DIR}/${folder} DESTINATION share/quorvane)
endforeach()
install(FILES ${QV_MAN_DIR}/quorvane.1.gz ${QV_MAN_DIR}/quorvane-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES dist/quorvane.desktop DESTINATION share/applications)
install(FILES dist/quorvane.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES dist/quorvane-mime.xml DESTINATION share/mime/packages RENAME quorvane.xml)
install(FILES dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION share/doc/quorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Quorvane developers <developers@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player of real-time 3D movies, script programs and models")
# The long description; CPack puts the summary above it as its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvane plays the content of a mid-2000s real-time presentation engine:
ZKV movies, compiled ZKS script programs, ZKA 2D animations, ZKB flat bone
figures and ZKP models, with their sound effects and MIDI music.
quorvane-tool inspects, converts, renders and exports that content.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs open by name rather than link: the GM SoundFont for MIDI, the Japanese faces the
# texts are drawn with, and the GL drivers epoxy loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fluid-soundfont-gm, fonts-ipafont-mincho, fonts-ipafont-gothic, libegl1, libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
