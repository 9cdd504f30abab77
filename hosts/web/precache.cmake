# Writes the site's service worker: the template with the site's files,
# each with its SHA-256, and a version that is a hash of them all, so any
# change to any file is a new version. RUNTIME names the files the worker
# keeps only once the page fetched them (the coach's table), which are no
# part of the files a build fetches whole; their hashes count in the
# version too.
#   cmake -DSITE=dir -DFILES="index.html;main.js;..." [-DRUNTIME="opas.bin"]
#         -DTEMPLATE=service_worker.js -DOUTPUT=dir/service_worker.js -P precache.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SITE FILES TEMPLATE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "precache.cmake needs -D${variable}=...")
    endif()
endforeach()

# The files of a list as a JavaScript object of their hashes; each name
# and hash also goes into the text `hashes`, for the version.
function(hash_list names result)
    list(SORT names)
    set(entries "")
    foreach(name IN LISTS names)
        if(NOT EXISTS ${SITE}/${name})
            message(FATAL_ERROR "${SITE}/${name}: no such file of the site")
        endif()
        file(SHA256 ${SITE}/${name} hash)
        list(APPEND entries "    \"${name}\": \"${hash}\"")
        string(APPEND hashes "${name} ${hash}\n")
    endforeach()
    if(entries)
        list(JOIN entries ",\n" body)
        set(${result} "{\n${body}\n}" PARENT_SCOPE)
    else()
        set(${result} "{}" PARENT_SCOPE)
    endif()
    set(hashes "${hashes}" PARENT_SCOPE)
endfunction()

set(hashes "")
hash_list("${FILES}" JATSI_SITE_FILES)
string(APPEND hashes "kept once fetched:\n")
hash_list("${RUNTIME}" JATSI_RUNTIME_FILES)
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 JATSI_SITE_VERSION)
# The template is plain JavaScript (the format check reads it): its list is
# the empty object marked for this script, which the list replaces.
file(READ ${TEMPLATE} text)
foreach(marker "{}; // @JATSI_SITE_FILES@" "{}; // @JATSI_RUNTIME_FILES@" "@JATSI_SITE_VERSION@")
    string(FIND "${text}" "${marker}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${TEMPLATE} lacks the mark ${marker}")
    endif()
endforeach()
string(REPLACE "{}; // @JATSI_SITE_FILES@" "${JATSI_SITE_FILES};" text "${text}")
string(REPLACE "{}; // @JATSI_RUNTIME_FILES@" "${JATSI_RUNTIME_FILES};" text "${text}")
string(REPLACE "@JATSI_SITE_VERSION@" "${JATSI_SITE_VERSION}" text "${text}")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
