# Removes from the site folder SITE every file not named in KEEP (a list
# with "|" between the names): a page file renamed or dropped does not stay
# behind in the site, to be served and copied with it.
cmake_policy(SET CMP0057 NEW)
string(REPLACE "|" ";" keep "${KEEP}")
file(GLOB present RELATIVE "${SITE}" "${SITE}/*")
foreach(file IN LISTS present)
    if(NOT file IN_LIST keep)
        message(STATUS "The site no longer has ${file}")
        file(REMOVE_RECURSE "${SITE}/${file}")
    endif()
endforeach()
