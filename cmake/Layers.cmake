# Layers.cmake — kt_layer(): one library target per folder of the code, which may use only
# the layers it names. A layer's headers are reachable as "<folder>/Name.h" through an
# include root of its own (<build>/include/<folder>, holding one link to the folder), so a
# file that includes a header of a layer its target does not use fails to compile.
#
#   kt_layer(kt_sound FOLDER sound DIRECTORY ${root}/core/sound USES kt_base)

function(kt_layer target)
    cmake_parse_arguments(LAYER "" "FOLDER;DIRECTORY" "SOURCES;USES" ${ARGN})
    if(LAYER_SOURCES)
        add_library(${target} STATIC ${LAYER_SOURCES})
        target_link_libraries(${target} PRIVATE kt_warnings)
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    if(LAYER_FOLDER)
        set(root ${CMAKE_BINARY_DIR}/include/${LAYER_FOLDER})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${LAYER_DIRECTORY} ${root}/${LAYER_FOLDER} SYMBOLIC)
        target_include_directories(${target} ${scope} ${root})
    endif()
    target_link_libraries(${target} ${scope} ${LAYER_USES})
endfunction()
