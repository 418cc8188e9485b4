# Version.cmake — the program's one version, project(VERSION) of the top CMakeLists.txt,
# as KT_VERSION (1.0.0: --version, the package, the replay header, the metainfo, the
# manual page) and KT_TITLE_VERSION (1.0: what the game's title screen and notice show),
# and as the header "Version.h" (in <build>/generated) for the C++ code. The web build, a project of
# its own, reads the same line of the top CMakeLists.txt.

if(DEFINED KivTesmarok_VERSION)
    set(KT_VERSION ${KivTesmarok_VERSION})
else()
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../../CMakeLists.txt KT_PROJECT_LINE
         REGEX "^project\\(KivTesmarok VERSION [0-9.]+ ")
    string(REGEX REPLACE ".* VERSION ([0-9.]+) .*" "\\1" KT_VERSION "${KT_PROJECT_LINE}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_CURRENT_LIST_DIR}/../../CMakeLists.txt)
endif()
if(NOT KT_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.[0-9]+$")
    message(FATAL_ERROR "project(KivTesmarok VERSION ...) must be MAJOR.MINOR.PATCH, not \"${KT_VERSION}\"")
endif()
set(KT_TITLE_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/Version.h @ONLY CONTENT
     "// Version.h — made by CMake from project(VERSION) in CMakeLists.txt: change it there.
#pragma once

namespace Version {

// The whole version: kiv-tesmarok --version, the package, the replay header.
inline constexpr const char* number = \"@KT_VERSION@\";
inline constexpr const char* program = \"kiv-tesmarok @KT_VERSION@\";
// The program's name and version as the About box shows them.
inline constexpr const char* named = \"Kiv Tesmarok @KT_VERSION@\";
// What the game shows as its title (the notice screen, the title screen).
inline constexpr const char* title = \"KIV TESMAROK @KT_TITLE_VERSION@\";

} // namespace Version
")
# Every layer sees it through the lowest one.
target_include_directories(kt_base PUBLIC ${CMAKE_BINARY_DIR}/generated)
