# The bundled demo, made at build time by our own writers into the build's Data/ beside the executables.
add_executable(qv_make_demo ${CMAKE_SOURCE_DIR}/tools/demo/make_demo.cpp)
target_link_libraries(qv_make_demo PRIVATE qv_tools)
if(QV_SANITIZE)
  target_sources(qv_make_demo PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
endif()

set(QV_DEMO_SOURCE ${CMAKE_SOURCE_DIR}/Data-src/Program.zks.txt)
# ShowcaseDemo/ plays the normal-map showcases (shading types 5 and 6), which only a program can choose.
set(QV_SHOWCASE_SOURCE ${CMAKE_SOURCE_DIR}/Data-src/Showcase.zks.txt)
# Data/ plays the demo movie; the script demo has its own data folder, ScriptDemo/ (--data ScriptDemo), and
# the 2D character its own, StartData/ (its Start.ZKA). The movie can use the 2D pieces in Data/Demo.
set(QV_DEMO_OUTPUTS ${QV_BIN_DIR}/Data/Movie.ZKV ${QV_BIN_DIR}/Data/Demo/Scene2.ZKV ${QV_BIN_DIR}/Data/Demo/figure.zkp
    ${QV_BIN_DIR}/ScriptDemo/Program.ZKS ${QV_BIN_DIR}/ScriptDemo/Demo/figure.zkp
    ${QV_BIN_DIR}/Data/System/shadow2d.png ${QV_BIN_DIR}/Data/Demo/box.zkp ${QV_BIN_DIR}/Data/Demo/box_tilted.zkp ${QV_BIN_DIR}/Data/Demo/floor.zkp
    ${QV_BIN_DIR}/Data/Demo/figure_outlined.zkp ${QV_BIN_DIR}/ScriptDemo/System/shadow2d.png
    ${QV_BIN_DIR}/Data/Bump/t-pot.x ${QV_BIN_DIR}/Data/Bump/Bump.fx ${QV_BIN_DIR}/Data/BumpGround/BumpGround.fx
    ${QV_BIN_DIR}/Data/Bump/normal.bmp ${QV_BIN_DIR}/Data/Bump/t-pot.bmp
    ${QV_BIN_DIR}/Data/BumpGround/BumpGround.x ${QV_BIN_DIR}/Data/BumpGround/BumpGround.jpg
    ${QV_BIN_DIR}/Data/BumpGround/BumpGroundNormal.tga
    ${QV_BIN_DIR}/Data/Demo/stage.zkp ${QV_BIN_DIR}/Data/Demo/ball.zkp ${QV_BIN_DIR}/Data/Demo/ground.zkp ${QV_BIN_DIR}/Data/Demo/height.zki
    ${QV_BIN_DIR}/Data/Demo/character.zka ${QV_BIN_DIR}/Data/Demo/banner.zkb ${QV_BIN_DIR}/StartData/Start.ZKA
    ${QV_BIN_DIR}/Data/System/Bone.fx ${QV_BIN_DIR}/ScriptDemo/System/Bone.fx
    ${QV_BIN_DIR}/ShowcaseDemo/Program.ZKS ${QV_BIN_DIR}/ShowcaseDemo/Bump/Bump.fx
    ${QV_BIN_DIR}/Data/System/Toon.JPG ${QV_BIN_DIR}/ScriptDemo/System/Toon.JPG
    ${QV_BIN_DIR}/ShowcaseDemo/System/Toon.JPG ${QV_BIN_DIR}/StartData/System/Toon.JPG)
add_custom_command(OUTPUT ${QV_DEMO_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BIN_DIR}/ScriptDemo
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Data/System ${QV_BIN_DIR}/ScriptDemo/System
  COMMAND qv_make_demo --out ${QV_BIN_DIR}/Data --script-out ${QV_BIN_DIR}/ScriptDemo --source ${QV_DEMO_SOURCE}
          --start-out ${QV_BIN_DIR}/StartData --showcase-out ${QV_BIN_DIR}/ShowcaseDemo
          --showcase-source ${QV_SHOWCASE_SOURCE}
  DEPENDS qv_make_demo ${QV_DEMO_SOURCE} ${QV_SHOWCASE_SOURCE}
  COMMENT "Making the demo content in Data/")
add_custom_target(qv_demo_content DEPENDS ${QV_DEMO_OUTPUTS})
# Everything that needs Data/ waits for the demo as well.
add_dependencies(qv_data qv_demo_content)
