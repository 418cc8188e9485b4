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

# The version (tools/generators/Version.cmake reads it in core/'s scope), and whether this build can
# record sound (app/'s scope), for the files below that name them.
get_directory_property(KT_VERSION DIRECTORY core DEFINITION KT_VERSION)
get_directory_property(KT_TITLE_VERSION DIRECTORY core DEFINITION KT_TITLE_VERSION)
get_directory_property(KT_SOUND_RECORDING DIRECTORY app DEFINITION KT_SOUND_RECORDING)

# Every file and directory installed is readable by all, whatever the umask of the
# build: dpkg keeps the mode of a directory that is there, so a 0700 usr/share/man/man6
# would hide the manual pages of every package installed after this one.
# CMake makes a missing directory with mkdir, whose mode the umask cuts (its
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS too), so each component notes the
# directories it is about to make and sets their mode once its files are in.
set(KT_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(KT_PROGRAM_MODE ${KT_FILE_MODE} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KT_PROGRAM_MODE})

# Before a component's files: notes which of its directories (below the prefix, or
# absolute) and their parents are not there yet.
function(kt_note_new_directories component)
    install(CODE "
        set(KT_NEW_DIRECTORIES_${component})
        foreach(directory ${ARGN})
            if(NOT IS_ABSOLUTE \"\${directory}\")
                set(directory \"\${CMAKE_INSTALL_PREFIX}/\${directory}\")
            endif()
            while(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${directory}\" AND NOT directory STREQUAL \"/\")
                list(APPEND KT_NEW_DIRECTORIES_${component} \"\$ENV{DESTDIR}\${directory}\")
                get_filename_component(directory \"\${directory}\" DIRECTORY)
            endwhile()
        endforeach()
        # CPack makes the prefix of its staging area (in the build tree) itself.
        string(FIND \"\$ENV{DESTDIR}\" \"${CMAKE_BINARY_DIR}/\" staging)
        if(staging EQUAL 0)
            list(APPEND KT_NEW_DIRECTORIES_${component} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        endif()" COMPONENT ${component} ${KT_EXCLUDE_${component}})
endfunction()

# After them: those directories readable by all.
function(kt_open_new_directories component)
    install(CODE "
        foreach(directory \${KT_NEW_DIRECTORIES_${component}})
            file(CHMOD \"\${directory}\" DIRECTORY_PERMISSIONS ${KT_PROGRAM_MODE})
        endforeach()" COMPONENT ${component} ${KT_EXCLUDE_${component}})
endfunction()
set(KT_EXCLUDE_debian EXCLUDE_FROM_ALL)
set(KT_EXCLUDE_server EXCLUDE_FROM_ALL)
# The game's files are the default component; the package's own and the server's are not
# installed by a plain `cmake --install`.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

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

# The metainfo, the manual pages and the changelog with the version filled in; the last
# ones compressed as Debian wants them: best compression, no name or time stamp inside, so
# the bytes do not depend on when they were built. The game's manual page leaves out
# KT_TAP (between its marks) where the build cannot record sound.
configure_file(${KT_PACKAGING}/${KT_APP_ID}.metainfo.xml ${KT_PACKAGED}/${KT_APP_ID}.metainfo.xml
               @ONLY)
file(READ ${KT_PACKAGING}/kiv-tesmarok.6 KT_MANUAL)
if(NOT KT_SOUND_RECORDING)
    string(FIND "${KT_MANUAL}" ".\\\" KT_TAP starts\n" KT_TAP_START)
    string(FIND "${KT_MANUAL}" ".\\\" KT_TAP ends\n" KT_TAP_END)
    if(KT_TAP_START LESS 0 OR KT_TAP_END LESS KT_TAP_START)
        message(FATAL_ERROR "kiv-tesmarok.6: no KT_TAP marks around the sound recorder's lines")
    endif()
    string(SUBSTRING "${KT_MANUAL}" 0 ${KT_TAP_START} KT_MANUAL_HEAD)
    string(SUBSTRING "${KT_MANUAL}" ${KT_TAP_END} -1 KT_MANUAL_TAIL)
    string(REGEX REPLACE "^[^\n]*\n" "" KT_MANUAL_TAIL "${KT_MANUAL_TAIL}")
    set(KT_MANUAL "${KT_MANUAL_HEAD}${KT_MANUAL_TAIL}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KT_PACKAGING}/kiv-tesmarok.6)
file(CONFIGURE OUTPUT ${KT_PACKAGED}/kiv-tesmarok.6 CONTENT "${KT_MANUAL}" @ONLY)
set(KT_GZIPPED)
foreach(source kiv-tesmarok.6 changelog kiv-tesmarok-server.8)
    if(NOT source STREQUAL kiv-tesmarok.6)
        configure_file(${KT_PACKAGING}/${source} ${KT_PACKAGED}/${source} @ONLY)
    endif()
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
    ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${KT_ICON_SIZES} scalable)
    set(folder ${size}x${size})
    if(size STREQUAL scalable)
        set(folder scalable)
    endif()
    list(APPEND KT_INSTALL_DIRECTORIES ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${folder}/apps
         ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${folder}/mimetypes)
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
            # Up to the first directory there (the root of a DESTDIR not made yet at most).
            while(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${directory}\" AND NOT directory STREQUAL \"/\")
                list(APPEND made \"\${directory}\")
                get_filename_component(directory \"\${directory}\" DIRECTORY)
            endwhile()
        endforeach()
        list(REMOVE_DUPLICATES made)
        list(JOIN made \"\\n\" lines)
        file(WRITE \"\${record}\" \"\${lines}\\n\")
    endif()")
configure_file(${KT_PACKAGING}/Uninstall.cmake ${CMAKE_BINARY_DIR}/Uninstall.cmake @ONLY)
kt_note_new_directories(game ${KT_INSTALL_DIRECTORIES})
kt_note_new_directories(debian ${KT_DOC_DIR})

# A stripped install (--strip, and the package) also drops the compilers' version notes
# from a program, as Debian's own builds do.
function(kt_strip_comment path component)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT ${component} ${ARGN})
endfunction()

install(TARGETS kiv-tesmarok RUNTIME DESTINATION ${KT_GAMES_DIR})
kt_strip_comment(${KT_GAMES_DIR}/kiv-tesmarok game)
# The desktop entry names the program by its full path, which only the install knows
# (--prefix may change it): a session whose PATH lacks /usr/games starts it all the same.
set(KT_DESKTOP_ENTRY ${KT_PACKAGED}/installed/${KT_APP_ID}.desktop)
install(CODE "
    set(KT_PROGRAM_PATH \"\${CMAKE_INSTALL_PREFIX}/${KT_GAMES_DIR}/kiv-tesmarok\")
    configure_file(\"${KT_PACKAGING}/${KT_APP_ID}.desktop\" \"${KT_DESKTOP_ENTRY}\" @ONLY)")
install(FILES ${KT_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
# The recordings' type (application/x-kiv-tesmarok-replay, by name and by magic), so that
# a file manager opens them with the game, and its icon.
install(FILES ${KT_PACKAGING}/${KT_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME ${KT_APP_ID}.xml)
install(FILES ${KT_PACKAGED}/${KT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${KT_SCREENSHOT_FILES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/kiv-tesmarok/screenshots)
set(KT_HICOLOR ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
foreach(size ${KT_ICON_SIZES})
    install(FILES ${KT_ICON_DIRECTORY}/${size}.png DESTINATION ${KT_HICOLOR}/${size}x${size}/apps
            RENAME ${KT_APP_ID}.png)
    install(FILES ${KT_ICON_DIRECTORY}/replay-${size}.png
            DESTINATION ${KT_HICOLOR}/${size}x${size}/mimetypes
            RENAME application-x-kiv-tesmarok-replay.png)
endforeach()
install(FILES ${KT_ICON_DIRECTORY}/icon.svg DESTINATION ${KT_HICOLOR}/scalable/apps
        RENAME ${KT_APP_ID}.svg)
install(FILES ${KT_ICON_DIRECTORY}/replay.svg DESTINATION ${KT_HICOLOR}/scalable/mimetypes
        RENAME application-x-kiv-tesmarok-replay.svg)
install(FILES ${KT_PACKAGED}/kiv-tesmarok.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KT_PACKAGED}/copyright ${KT_PACKAGED}/changelog.gz DESTINATION ${KT_DOC_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
kt_open_new_directories(game)
kt_open_new_directories(debian)

# The score server, only in its own package (the component "server", which a plain
# `cmake --install` leaves out): the program, its manual page, the unit for systemd
# (in /lib/systemd/system, as Debian 12 has it), the page it serves (the web build's
# files, KT_SERVER_WEB, which ./kt package makes) and the Debian files. Made only where
# the server is built and the page is named.
set(KT_SERVER_WEB "" CACHE PATH "The page's built files (build/web) for the server's package")
set(KT_SERVER_PACKAGE OFF)
if(TARGET kiv-tesmarok-server AND KT_SERVER_WEB)
    set(KT_SERVER_PACKAGE ON)
    set(server COMPONENT server EXCLUDE_FROM_ALL)
    kt_note_new_directories(server ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man8
        /lib/systemd/system ${CMAKE_INSTALL_DATAROOTDIR}/kiv-tesmarok/web
        ${CMAKE_INSTALL_DATAROOTDIR}/doc/kiv-tesmarok-server ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
    install(TARGETS kiv-tesmarok-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${server})
    kt_strip_comment(${CMAKE_INSTALL_BINDIR}/kiv-tesmarok-server server EXCLUDE_FROM_ALL)
    install(FILES ${KT_PACKAGED}/kiv-tesmarok-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
            ${server})
    install(FILES ${KT_PACKAGING}/kiv-tesmarok-server.service DESTINATION /lib/systemd/system
            ${server})
    install(DIRECTORY ${KT_SERVER_WEB}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/kiv-tesmarok/web
            FILE_PERMISSIONS ${KT_FILE_MODE} DIRECTORY_PERMISSIONS ${KT_PROGRAM_MODE} ${server})
    install(FILES ${KT_PACKAGED}/copyright ${KT_PACKAGED}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kiv-tesmarok-server ${server})
    install(FILES ${KT_PACKAGING}/kiv-tesmarok-server.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME kiv-tesmarok-server
            ${server})
    # The maintainer scripts under the names dpkg gives them.
    foreach(script postinst postrm)
        configure_file(${KT_PACKAGING}/kiv-tesmarok-server.${script} ${KT_PACKAGED}/server/${script}
                       COPYONLY FILE_PERMISSIONS ${KT_PROGRAM_MODE})
    endforeach()
    kt_open_new_directories(server)
endif()

# The Debian packages: the game (its files and the Debian-only ones), and the server's
# where it is made. Their architecture is the compiler's target (dpkg would name the
# build machine's); ./kt package sets SOURCE_DATE_EPOCH, which CPack takes for every time
# stamp.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${KT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL game debian)
set(CPACK_COMPONENT_GAME_GROUP game)
set(CPACK_COMPONENT_DEBIAN_GROUP game)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME ${KT_PACKAGE_NAME})
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
if(KT_SERVER_PACKAGE)
    list(APPEND CPACK_COMPONENTS_ALL server)
    set(CPACK_COMPONENT_SERVER_GROUP server)
    set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kiv-tesmarok-server)
    set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
    set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS adduser)
    set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${KT_PACKAGED}/server/postinst
        ${KT_PACKAGED}/server/postrm)
    set(CPACK_DEBIAN_SERVER_DESCRIPTION
        "world high-score server for Kiv Tesmarok, proven by replay\n"
        "The server keeps one table of high scores for the world. A player's game\n"
        "sends its recording, and the server replays it headless with the game's own\n"
        "core, in a child process with limits, and ranks only the scores the\n"
        "replay produces. It also serves the game's web page.")
    list(JOIN CPACK_DEBIAN_SERVER_DESCRIPTION "" CPACK_DEBIAN_SERVER_DESCRIPTION)
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE KT_TARGET_TRIPLET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -t ${KT_TARGET_TRIPLET} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
set(CPACK_PACKAGE_VENDOR "The Kiv Tesmarok developers")
set(CPACK_PACKAGE_CONTACT "The Kiv Tesmarok developers <developers@kivtesmarok.invalid>"
    CACHE STRING "The package's maintainer: a name and an address (none is public yet)")
# Each package's description starts with its own summary line (CPack would put one
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before every package's).
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "arcade game of missile defence on a one-bit screen\n"
    "Kiv Tesmarok is an arcade game of missile defence on a black and white\n"
    "screen of 512 x 342 pixels. Enemy missiles fall on six cities and three\n"
    "missile bases: aim the cross-hair with the mouse and click to fire\n"
    "interceptors from the centre base. From wave 5 smart bombs steer around\n"
    "the explosions, and a plane or a saucer crosses the sky dropping more\n"
    "missiles.\n"
    "\n"
    "The program also runs headless (kiv-tesmarok --snapshot DIR) and writes\n"
    "pictures of a scripted game.")
list(JOIN CPACK_DEBIAN_GAME_DESCRIPTION "" CPACK_DEBIAN_GAME_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Directories the package makes are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${KT_PACKAGING}/DebModes.cmake)
include(CPack)
