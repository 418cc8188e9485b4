# Program.cmake — the Windows program's own parts (included by app/CMakeLists.txt): a
# windowed program with its resources (the icon drawn by IconGen at 16 to 256 pixels in
# one .ico, the manifest, the version), and SDL2.dll beside it in the build tree, so that
# the build's own runs under Wine (the screenshots, the tests) find it.
set(KT_WINDOWS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/windows)
set(KT_ICO ${CMAKE_BINARY_DIR}/icons/kiv-tesmarok.ico)
set(KT_ICO_SIZES 16 32 48 64 96 128 256)
list(TRANSFORM KT_ICO_SIZES PREPEND ${CMAKE_BINARY_DIR}/icons/ OUTPUT_VARIABLE KT_ICO_SOURCES)
list(TRANSFORM KT_ICO_SOURCES APPEND .png)
add_custom_command(
    OUTPUT ${KT_ICO}
    COMMAND /usr/bin/python3 ${KT_WINDOWS_PACKAGING}/ico.py ${KT_ICO} ${KT_ICO_SOURCES}
    DEPENDS kt_icons ${KT_ICO_SOURCES} ${KT_WINDOWS_PACKAGING}/ico.py
    COMMENT "Packing the program's icons into kiv-tesmarok.ico"
    VERBATIM)

set(KT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/kiv-tesmarok.manifest)
string(REPLACE "." "," KT_VERSION_COMMAS ${PROJECT_VERSION})
configure_file(${KT_WINDOWS_PACKAGING}/kiv-tesmarok.manifest ${KT_MANIFEST} @ONLY)
configure_file(${KT_WINDOWS_PACKAGING}/kiv-tesmarok.rc ${CMAKE_CURRENT_BINARY_DIR}/kiv-tesmarok.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kiv-tesmarok.rc PROPERTIES
                            OBJECT_DEPENDS "${KT_ICO};${KT_MANIFEST}")

enable_language(RC)
target_sources(kiv-tesmarok PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kiv-tesmarok.rc)
target_link_options(kiv-tesmarok PRIVATE -mwindows)
add_custom_command(TARGET kiv-tesmarok POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE_DIR:kiv-tesmarok>
    VERBATIM)
