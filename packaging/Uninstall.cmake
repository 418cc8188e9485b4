# Uninstall.cmake — removes what the last `cmake --install` of this build installed:
#
#   cmake -P <build>/Uninstall.cmake     (with sudo and the same DESTDIR as the install)
#
# The files of install_manifest.txt, then the directories that the installs made
# (install_directories.txt), deepest first, each only when nothing else is left in it,
# all below $DESTDIR. Directories that were there before stay.
set(build "@CMAKE_BINARY_DIR@")
foreach(list install_manifest.txt install_directories.txt)
    if(NOT EXISTS "${build}/${list}")
        message(FATAL_ERROR "${build}/${list} is missing: nothing was installed from this build")
    endif()
endforeach()

file(STRINGS "${build}/install_manifest.txt" files)
foreach(file ${files})
    set(path "$ENV{DESTDIR}${file}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        file(REMOVE "${path}")
        message(STATUS "Removed ${path}")
    endif()
endforeach()

file(STRINGS "${build}/install_directories.txt" directories)
list(SORT directories)
list(REVERSE directories) # a directory sorts after its parent
foreach(made ${directories})
    set(directory "$ENV{DESTDIR}${made}")
    file(GLOB left "${directory}/*" "${directory}/.*")
    if(IS_DIRECTORY "${directory}" AND NOT left)
        file(REMOVE_RECURSE "${directory}")
        message(STATUS "Removed ${directory}/")
    endif()
endforeach()
file(REMOVE "${build}/install_directories.txt")
