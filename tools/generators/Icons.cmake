# Icons.cmake — IconGen draws the program's icon and the recordings' (host/AppIcon) at the
# desktop's sizes into <build>/icons/<size>.png and replay-<size>.png, the scalable ones
# into icon.svg and replay.svg, and all sizes side by side into sizes.png (the README's
# docs/icon-sizes.png). 24 pixels is left out: no grid of the drawings divides it.
# It needs the PNG writer (kt_png), so the web build, which leaves that out, does
# not use it (Generators.cmake is shared with it).

add_executable(kt_icongen ${CMAKE_CURRENT_LIST_DIR}/IconGen.cpp)
target_link_libraries(kt_icongen PRIVATE kt_appicon ZLIB::ZLIB kt_warnings)

set(KT_ICON_SIZES 16 32 48 64 96 128 256 512)
set(KT_ICON_DIRECTORY ${CMAKE_BINARY_DIR}/icons)
list(TRANSFORM KT_ICON_SIZES PREPEND ${KT_ICON_DIRECTORY}/ OUTPUT_VARIABLE KT_ICON_FILES)
list(TRANSFORM KT_ICON_FILES APPEND .png)
list(TRANSFORM KT_ICON_SIZES PREPEND ${KT_ICON_DIRECTORY}/replay- OUTPUT_VARIABLE KT_RECORDING_ICON_FILES)
list(TRANSFORM KT_RECORDING_ICON_FILES APPEND .png)
list(APPEND KT_ICON_FILES ${KT_RECORDING_ICON_FILES} ${KT_ICON_DIRECTORY}/icon.svg
     ${KT_ICON_DIRECTORY}/replay.svg ${KT_ICON_DIRECTORY}/sizes.png)

add_custom_command(
    OUTPUT ${KT_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KT_ICON_DIRECTORY}
    COMMAND kt_icongen ${KT_ICON_DIRECTORY} ${KT_ICON_SIZES}
    DEPENDS kt_icongen
    COMMENT "Drawing the program's icons"
    VERBATIM)
add_custom_target(kt_icons ALL DEPENDS ${KT_ICON_FILES})
