# Windows.cmake — the Windows packages (./kt package --arch win64), in place of the
# Debian package of Install.cmake: kiv-tesmarok-VERSION-win64.zip (the program, SDL2.dll,
# the licences of what they carry, a README for Windows players) and
# kiv-tesmarok-VERSION-win64-setup.exe (NSIS: installer.nsi). Both are the same bytes from
# every build: the programs carry no time stamp and are stripped as they are linked
# (Win64Toolchain.cmake), the zip's dates
# are SOURCE_DATE_EPOCH's and the installer keeps no file dates.
set(KT_WINDOWS_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
set(KT_WINDOWS_NAME kiv-tesmarok-${PROJECT_VERSION}-win64)
set(KT_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/windows/${KT_WINDOWS_NAME})
set(KT_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${KT_WINDOWS_NAME}.zip)
set(KT_WINDOWS_SETUP ${CMAKE_BINARY_DIR}/${KT_WINDOWS_NAME}-setup.exe)
set(KT_SDL2_PREFIX ${SDL2_DIR}/../../..)
set(KT_HTTPLIB_LICENCE ${KT_HTTPLIB_INCLUDE}/../httplib-LICENSE.txt)

configure_file(${KT_WINDOWS_PACKAGING}/README.txt ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY)

# The licences: the game's, SDL2's, cpp-httplib's, and those of zlib and the MinGW-w64
# runtime (winpthreads among it) as Debian ships them.
set(KT_WINDOWS_LICENCES
    ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE LICENSE.txt
    ${KT_SDL2_PREFIX}/SDL2-LICENSE.txt SDL2.txt
    ${KT_HTTPLIB_LICENCE} cpp-httplib.txt
    /usr/share/doc/libz-mingw-w64-dev/copyright zlib.txt
    /usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64.txt)
set(KT_STAGING)
set(KT_STAGED)
while(KT_WINDOWS_LICENCES)
    list(POP_FRONT KT_WINDOWS_LICENCES source name)
    list(APPEND KT_STAGING COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KT_WINDOWS_STAGE}/licences/${name})
    list(APPEND KT_STAGED ${source})
endwhile()

add_custom_command(
    OUTPUT ${KT_WINDOWS_ZIP} ${KT_WINDOWS_SETUP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KT_WINDOWS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KT_WINDOWS_STAGE}/licences
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kiv-tesmarok> $<TARGET_FILE:SDL2::SDL2> ${KT_WINDOWS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/windows/README.txt ${KT_WINDOWS_STAGE}/README.txt
    ${KT_STAGING}
    COMMAND /usr/bin/python3 ${KT_WINDOWS_PACKAGING}/zip.py ${KT_WINDOWS_ZIP} ${KT_WINDOWS_STAGE}
    COMMAND makensis -V2 -INPUTCHARSET UTF8 -DKT_VERSION=${PROJECT_VERSION} -DKT_STAGE=${KT_WINDOWS_STAGE}
            -DKT_ICO=${CMAKE_BINARY_DIR}/icons/kiv-tesmarok.ico -DKT_OUTPUT=${KT_WINDOWS_SETUP}
            ${KT_WINDOWS_PACKAGING}/installer.nsi
    DEPENDS kiv-tesmarok ${CMAKE_BINARY_DIR}/windows/README.txt ${KT_STAGED}
            ${KT_WINDOWS_PACKAGING}/installer.nsi ${KT_WINDOWS_PACKAGING}/zip.py
            ${CMAKE_BINARY_DIR}/icons/kiv-tesmarok.ico
    COMMENT "Packing ${KT_WINDOWS_NAME}.zip and ${KT_WINDOWS_NAME}-setup.exe"
    VERBATIM)
add_custom_target(kt_windows_packages ALL DEPENDS ${KT_WINDOWS_ZIP} ${KT_WINDOWS_SETUP})

# The system calls' own test (tests/windows/platform.sh runs it under Wine); built on demand.
add_executable(test_platform_windows EXCLUDE_FROM_ALL
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/PlatformWindowsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/Platform.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/PlatformWindows.cpp)
target_include_directories(test_platform_windows PRIVATE ${CMAKE_BINARY_DIR}/include/app)
target_link_libraries(test_platform_windows PRIVATE kt_warnings)
