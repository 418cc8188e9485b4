# DebModes.cmake — CPack's post-build script: every member of each Debian package made
# (debian-binary, control.tar.*, data.tar.*) gets the mode 0644 in its ar header, as
# dpkg-deb writes it. CPack takes it from the file it wrote, which the builder's umask
# cuts, so a build under umask 077 would give other bytes.

foreach(deb ${CPACK_PACKAGE_FILES})
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE ${deb} total)
    set(header 8) # after "!<arch>\n"
    while(header LESS total)
        math(EXPR size_at "${header} + 48")
        math(EXPR mode_at "${header} + 40")
        file(READ ${deb} size OFFSET ${size_at} LIMIT 10)
        execute_process(COMMAND sh -c "printf '100644  ' | dd of='${deb}' bs=1 seek=${mode_at} conv=notrunc status=none"
                        COMMAND_ERROR_IS_FATAL ANY)
        string(STRIP "${size}" size)
        # The next header, at an even offset.
        math(EXPR header "${header} + 60 + ${size} + (${size} % 2)")
    endwhile()
endforeach()
