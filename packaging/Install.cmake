# Install.cmake — what `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX
# and DESTDIR hold), and the Debian package that CPack makes of it (`./kt package`).
#
# The program goes to games/ as Debian's games do (/usr/games, /usr/local/games: both on
# every user's PATH). Every file is named after one reverse-DNS id; the project has no
# public address yet, so the id presumes a GitHub organisation "kivtesmarok" and nothing
# links to it. The Debian-only files (copyright, changelog) belong to the component
# "debian", which only the package installs. An install records the directories it makes,
# so that `cmake -P <build>/Uninstall.cmake` removes them again with the files.

include(GNUInstallDirs)

set(KT_APP_ID io.github.kivtesmarok.kivtesmarok)
set(KT_PACKAGE_NAME kiv-tesmarok)
set(KT_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(KT_PACKAGED ${CMAKE_BINARY_DIR}/packaged)
set(KT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KT_PACKAGE_NAME})
set(KT_GAMES_DIR games CACHE STRING "Where the program is installed, below the prefix")
set(KT_SCREENSHOT_URL "https://kivtesmarok.invalid/screenshots" CACHE STRING
    "The public address of the screenshots (share/kiv-tesmarok/screenshots/) for the metainfo; a placeholder until the project has one")

# Debian's machine-readable copyright file: the licence text of LICENSE under its heading.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE KT_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" KT_LICENSE_MATCH "${KT_LICENSE}")
if(NOT KT_LICENSE_MATCH)
    message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(KT_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" KT_LICENSE_BODY " ${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " KT_LICENSE_BODY "${KT_LICENSE_BODY}")
file(CONFIGURE OUTPUT ${KT_PACKAGED}/copyright @ONLY CONTENT
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kiv Tesmarok

Files: *
Copyright: @KT_COPYRIGHT_HOLDER@
License: Expat
@KT_LICENSE_BODY@
")

# The metainfo, the manual page and the changelog with the version filled in; the last two
# compressed as Debian wants them: best compression, no name or time stamp inside, so the
# bytes do not depend on when they were built.
configure_file(${KT_PACKAGING}/${KT_APP_ID}.metainfo.xml ${KT_PACKAGED}/${KT_APP_ID}.metainfo.xml
               @ONLY)
set(KT_GZIPPED)
foreach(source kiv-tesmarok.6 changelog)
    configure_file(${KT_PACKAGING}/${source} ${KT_PACKAGED}/${source} @ONLY)
    add_custom_command(
        OUTPUT ${KT_PACKAGED}/${source}.gz
        COMMAND gzip -9nc ${KT_PACKAGED}/${source} > ${KT_PACKAGED}/${source}.gz
        DEPENDS ${KT_PACKAGED}/${source}
        VERBATIM)
    list(APPEND KT_GZIPPED ${KT_PACKAGED}/${source}.gz)
endforeach()
add_custom_target(kt_packaged ALL DEPENDS ${KT_GZIPPED})

# The screenshots of the metainfo: the snapshot run's pictures at twice the size (a
# cross build runs the program under CMAKE_CROSSCOMPILING_EMULATOR).
set(KT_SCREENSHOTS 3-title 9-wave 5-instructions)
set(KT_SCREENSHOT_RUN ${CMAKE_BINARY_DIR}/screenshots)
list(TRANSFORM KT_SCREENSHOTS PREPEND ${KT_SCREENSHOT_RUN}/ OUTPUT_VARIABLE KT_SCREENSHOT_FILES)
list(TRANSFORM KT_SCREENSHOT_FILES APPEND .png)
add_custom_command(
    OUTPUT ${KT_SCREENSHOT_FILES}
    COMMAND kiv-tesmarok --snapshot ${KT_SCREENSHOT_RUN} --2x
    DEPENDS kiv-tesmarok
    COMMENT "Taking the screenshots (the snapshot run at twice the size)"
    VERBATIM)
add_custom_target(kt_screenshots ALL DEPENDS ${KT_SCREENSHOT_FILES})

# Each directory an install is about to make below $DESTDIR is added to
# install_directories.txt (beside install_manifest.txt, and like it without $DESTDIR) for
# Uninstall.cmake; CPack's own installs, into the build tree, are not.
set(KT_DIRECTORY_RECORD ${CMAKE_BINARY_DIR}/install_directories.txt)
set(KT_INSTALL_DIRECTORIES ${KT_GAMES_DIR} ${CMAKE_INSTALL_DATAROOTDIR}/applications
    ${CMAKE_INSTALL_DATAROOTDIR}/metainfo ${CMAKE_INSTALL_DATAROOTDIR}/kiv-tesmarok/screenshots
    ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${KT_ICON_SIZES})
    list(APPEND KT_INSTALL_DIRECTORIES ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
    set(record \"${KT_DIRECTORY_RECORD}\")
    set(destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    string(FIND \"\${destination}\" \"${CMAKE_BINARY_DIR}/\" staging)
    if(NOT staging EQUAL 0)
        set(made)
        if(EXISTS \"\${record}\")
            file(STRINGS \"\${record}\" made)
        endif()
        foreach(relative ${KT_INSTALL_DIRECTORIES})
            set(directory \"\${CMAKE_INSTALL_PREFIX}/\${relative}\")
            while(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${directory}\")
                list(APPEND made \"\${directory}\")
                get_filename_component(directory \"\${directory}\" DIRECTORY)
            endwhile()
        endforeach()
        list(REMOVE_DUPLICATES made)
        list(JOIN made \"\\n\" lines)
        file(WRITE \"\${record}\" \"\${lines}\\n\")
    endif()")
configure_file(${KT_PACKAGING}/Uninstall.cmake ${CMAKE_BINARY_DIR}/Uninstall.cmake @ONLY)

install(TARGETS kiv-tesmarok RUNTIME DESTINATION ${KT_GAMES_DIR})
# A stripped install (--strip, and the package) also drops the compilers' version notes,
# as Debian's own builds do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KT_GAMES_DIR}/kiv-tesmarok\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES ${KT_PACKAGING}/${KT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${KT_PACKAGED}/${KT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${KT_SCREENSHOT_FILES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/kiv-tesmarok/screenshots)
foreach(size ${KT_ICON_SIZES})
    install(FILES ${KT_ICON_DIRECTORY}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KT_APP_ID}.png)
endforeach()
install(FILES ${KT_ICON_DIRECTORY}/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps RENAME ${KT_APP_ID}.svg)
install(FILES ${KT_PACKAGED}/kiv-tesmarok.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KT_PACKAGED}/copyright ${KT_PACKAGED}/changelog.gz DESTINATION ${KT_DOC_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package: every component in one package, the Debian-only files with the
# rest. Its architecture is the compiler's target (dpkg would name the build machine's);
# ./kt package sets SOURCE_DATE_EPOCH, which CPack takes for every time stamp.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${KT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE KT_TARGET_TRIPLET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -t ${KT_TARGET_TRIPLET} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
set(CPACK_PACKAGE_VENDOR "The Kiv Tesmarok developers")
set(CPACK_PACKAGE_CONTACT "The Kiv Tesmarok developers <developers@kivtesmarok.invalid>"
    CACHE STRING "The package's maintainer: a name and an address (none is public yet)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of missile defence on a one-bit screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Kiv Tesmarok is an arcade game of missile defence on a black and white\n"
    "screen of 512 x 342 pixels. Enemy missiles fall on six cities and three\n"
    "missile bases: aim the cross-hair with the mouse and click to fire\n"
    "interceptors from the centre base. From wave 5 smart bombs steer around\n"
    "the explosions, and a plane or a saucer crosses the sky dropping more\n"
    "missiles.\n"
    "\n"
    "The program also runs headless (kiv-tesmarok --snapshot DIR) and writes\n"
    "pictures of a scripted game.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Directories the package makes are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
