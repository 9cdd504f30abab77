# Draws a committed picture again (the README's screenshot, the page's icon)
# and fails when it differs from the committed one by a single byte.
#   cmake -DTOOL=... [-DOPTION=...] -DARGUMENT=... -DCOMMITTED=docs/screenshot.png -DWORK=dir
#         -P check_picture.cmake
# runs TOOL [OPTION] ARGUMENT WORK/<the committed file's name>.
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${COMMITTED} NAME)
set(fresh ${WORK}/${name})
file(REMOVE ${fresh})
execute_process(COMMAND ${TOOL} ${OPTION} ${ARGUMENT} ${fresh} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${fresh} ${COMMITTED}
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "${COMMITTED} is not what the game draws now; look at ${fresh} and, "
                        "when it is right, copy it over the committed picture")
endif()
