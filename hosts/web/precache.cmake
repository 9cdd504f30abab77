# Writes the site's service worker: the template with the site's files,
# each with its SHA-256, and a version that is a hash of them all, so any
# change to any file is a new version.
#   cmake -DSITE=dir -DFILES="index.html;main.js;..." -DTEMPLATE=service_worker.js
#         -DOUTPUT=dir/service_worker.js -P precache.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SITE FILES TEMPLATE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "precache.cmake needs -D${variable}=...")
    endif()
endforeach()

list(SORT FILES)
set(entries "")
set(hashes "")
foreach(name IN LISTS FILES)
    if(NOT EXISTS ${SITE}/${name})
        message(FATAL_ERROR "${SITE}/${name}: no such file of the site")
    endif()
    file(SHA256 ${SITE}/${name} hash)
    list(APPEND entries "    \"${name}\": \"${hash}\"")
    string(APPEND hashes "${name} ${hash}\n")
endforeach()
list(JOIN entries ",\n" body)
set(JATSI_SITE_FILES "{\n${body}\n}")
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 JATSI_SITE_VERSION)
# The template is plain JavaScript (the format check reads it): its list is
# the empty object marked for this script, which the list replaces.
file(READ ${TEMPLATE} text)
foreach(marker "{}; // @JATSI_SITE_FILES@" "@JATSI_SITE_VERSION@")
    string(FIND "${text}" "${marker}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${TEMPLATE} lacks the mark ${marker}")
    endif()
endforeach()
string(REPLACE "{}; // @JATSI_SITE_FILES@" "${JATSI_SITE_FILES};" text "${text}")
string(REPLACE "@JATSI_SITE_VERSION@" "${JATSI_SITE_VERSION}" text "${text}")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
