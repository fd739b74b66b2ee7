# Writes the source of the build stamp: the version from the project and the
# date and time of the build, as the banner shows them ("Feb 21 1993",
# "21:34:40"). Run at every build (cmake -DVERSION=... -DOUTPUT=... -P), so
# the stamp is the moment the program was built. string(TIMESTAMP) takes
# SOURCE_DATE_EPOCH when it is set, which makes the build reproducible; such
# builds are stamped in UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(utc UTC)
endif()
string(TIMESTAMP date "%b %d %Y" ${utc})
string(TIMESTAMP time "%H:%M:%S" ${utc})
# Like the C compiler's __DATE__, the day is padded with a blank, not a zero.
string(REGEX REPLACE "^([A-Za-z]+) 0" "\\1  " date "${date}")
set(content "// The version and the moment this program was built (generated).
#include \"base/BuildStamp.h\"

const char VersionText[] = \"${VERSION}\";
const char BuildDate[] = \"${date}\";
const char BuildTime[] = \"${time}\";
")
# Only a changed stamp is written, so a build in the same second has no more
# to do.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
