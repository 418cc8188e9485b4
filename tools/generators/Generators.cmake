# Generators.cmake — build-time generators whose outputs are compiled into the core's layers
# (included by core/CMakeLists.txt once kt_quickdraw is made).
#
# FontGen turns the glyph pictures of the system font into the bytes of its font
# resource (SystemResources::chicago12). A malformed glyph file fails the build.

add_executable(kt_fontgen ${CMAKE_CURRENT_LIST_DIR}/FontGen.cpp)
target_link_libraries(kt_fontgen PRIVATE kt_warnings)
# At the top of the build, where the font's own test runs it.
set_target_properties(kt_fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(KT_SYSTEM_FONT_GLYPHS ${CMAKE_CURRENT_LIST_DIR}/../../core/quickdraw/SystemFont.glyphs)
set(KT_SYSTEM_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/SystemFont.cpp)

add_custom_command(
    OUTPUT ${KT_SYSTEM_FONT_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND kt_fontgen ${KT_SYSTEM_FONT_GLYPHS} ${KT_SYSTEM_FONT_SOURCE}
    DEPENDS kt_fontgen ${KT_SYSTEM_FONT_GLYPHS}
    COMMENT "Building the system font from SystemFont.glyphs"
    VERBATIM)

target_sources(kt_quickdraw PRIVATE ${KT_SYSTEM_FONT_SOURCE})

# The version header (Version.h) beside the font.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
