# Install.cmake — what `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX
# and DESTDIR hold), and the Debian package that CPack makes of it (`./kt package`).
#
# The program goes to bin, not to Debian's /usr/games: the project's own documentation and
# scripts name it as bin/kiv-tesmarok (packaging/lintian-overrides says why to lintian).
# Every file is named after one reverse-DNS id; the project has no public address yet, so
# the id presumes a GitHub organisation "kivtesmarok" and nothing links to it.

include(GNUInstallDirs)

set(KT_APP_ID io.github.kivtesmarok.KivTesmarok)
set(KT_PACKAGE_NAME kiv-tesmarok)
set(KT_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(KT_PACKAGED ${CMAKE_BINARY_DIR}/packaged)
set(KT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KT_PACKAGE_NAME})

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

# The manual page and the changelog, compressed as Debian wants them: best compression,
# no name or time stamp inside, so the bytes do not depend on when they were built.
set(KT_GZIPPED)
foreach(source kiv-tesmarok.6 changelog)
    add_custom_command(
        OUTPUT ${KT_PACKAGED}/${source}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${KT_PACKAGING}/${source} ${KT_PACKAGED}/${source}
        COMMAND gzip -9nf ${KT_PACKAGED}/${source}
        DEPENDS ${KT_PACKAGING}/${source}
        VERBATIM)
    list(APPEND KT_GZIPPED ${KT_PACKAGED}/${source}.gz)
endforeach()
add_custom_target(kt_packaged ALL DEPENDS ${KT_GZIPPED})

install(TARGETS kiv-tesmarok RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (--strip, and the package) also drops the compilers' version notes,
# as Debian's own builds do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kiv-tesmarok\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES ${KT_PACKAGING}/${KT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${KT_PACKAGING}/${KT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size ${KT_ICON_SIZES})
    install(FILES ${KT_ICON_DIRECTORY}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KT_APP_ID}.png)
endforeach()
install(FILES ${KT_PACKAGED}/kiv-tesmarok.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KT_PACKAGED}/copyright ${KT_PACKAGED}/changelog.gz DESTINATION ${KT_DOC_DIR})
install(FILES ${KT_PACKAGING}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${KT_PACKAGE_NAME})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KT_PACKAGE_NAME})
# The title's "1.0" as the three-part version a package carries.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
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
