# BuildDate.cmake — run at every build (cmake -DOUT=FILE -P BuildDate.cmake): writes
# SOURCE_DATE_EPOCH (the last commit's time, from ./kt; none: 0) into FILE only when it
# changed, so that the zip, whose dates it gives, is made again for a new commit and
# only then.
set(date "$ENV{SOURCE_DATE_EPOCH}")
if(date STREQUAL "")
    set(date 0)
endif()
file(CONFIGURE OUTPUT ${OUT} CONTENT "${date}\n")
