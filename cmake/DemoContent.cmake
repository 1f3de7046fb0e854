# The bundled demo, made at build time by our own writers into the build's Data/ beside the executables.
file(GLOB QV_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo/*.cpp)
add_executable(qv_make_demo ${QV_DEMO_SOURCES})
target_link_libraries(qv_make_demo PRIVATE qv_tools)
if(QV_SANITIZE)
  target_sources(qv_make_demo PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
endif()

set(QV_DEMO_SOURCE ${CMAKE_SOURCE_DIR}/Data-src/Program.zks.txt)
set(QV_DEMO_OUTPUTS ${QV_BIN_DIR}/Data/Program.ZKS ${QV_BIN_DIR}/Data/Demo/figure.zkp ${QV_BIN_DIR}/Data/Demo/figure.zki)
# The 2D pieces: a layered character and a waving banner for movies, and a data folder of its own
# (StartData/) whose Start.ZKA is the character.
list(APPEND QV_DEMO_OUTPUTS ${QV_BIN_DIR}/Data/Demo/character.zka ${QV_BIN_DIR}/Data/Demo/banner.zkb
  ${QV_BIN_DIR}/StartData/Start.ZKA)
add_custom_command(OUTPUT ${QV_DEMO_OUTPUTS}
  COMMAND qv_make_demo --out ${QV_BIN_DIR}/Data --source ${QV_DEMO_SOURCE} --start-out ${QV_BIN_DIR}/StartData
  DEPENDS qv_make_demo ${QV_DEMO_SOURCE}
  COMMENT "Making the demo content in Data/")
add_custom_target(qv_demo_content DEPENDS ${QV_DEMO_OUTPUTS})
# Everything that needs Data/ waits for the demo as well.
add_dependencies(qv_data qv_demo_content)
