# Draws the README's picture again and fails when it differs from the
# committed one by a single byte.
#   cmake -DTOOL=... -DKEYS=... -DCOMMITTED=docs/screenshot.png -DWORK=dir -P check_screenshot.cmake
file(MAKE_DIRECTORY ${WORK})
set(fresh ${WORK}/screenshot.png)
file(REMOVE ${fresh})
execute_process(COMMAND ${TOOL} ${KEYS} ${fresh} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "jatsi_screenshot failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${fresh} ${COMMITTED}
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "${COMMITTED} is not what the game draws now; look at ${fresh} and, "
                        "when it is right, copy it over the committed picture")
endif()
