# Writes the site's service worker: the template with the site's files,
# each with its SHA-256, and a version that is a hash of them all, so any
# change to any file is a new version.
#   cmake -DSITE=dir -DFILES="index.html;jatsi.js;..." -DTEMPLATE=service_worker.js
#         -DOUTPUT=dir/service_worker.js -P precache.cmake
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
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
