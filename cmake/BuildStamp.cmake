# The banner shows the date and time of the build ("Feb 21 1993", "21:34:40").
# string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set, which makes the
# build reproducible; such builds are stamped in UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QUARVIX_UTC UTC)
endif()
string(TIMESTAMP QUARVIX_BUILD_DATE "%b %d %Y" ${QUARVIX_UTC})
string(TIMESTAMP QUARVIX_BUILD_TIME "%H:%M:%S" ${QUARVIX_UTC})
# Like the C compiler's __DATE__, the day is padded with a blank, not a zero.
string(REGEX REPLACE "^([A-Za-z]+) 0" "\\1  " QUARVIX_BUILD_DATE "${QUARVIX_BUILD_DATE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildStamp.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildStamp.h @ONLY)
