# ImageMagick reads the screenshot and an icon as they were drawn: the
# screenshot pixel for pixel against the same screen as a plain PPM, the icon
# by its size, its transparent corner, its black rim and pip and white body.
# Exits 77 (skipped) without ImageMagick.
#   cmake -DSCREENSHOT_TOOL=... -DICON_TOOL=... -DKEYS=... -DWORK=dir -P check_decoding.cmake
find_program(COMPARE compare)
find_program(CONVERT convert)
if(NOT COMPARE OR NOT CONVERT)
    message("ImageMagick is missing (tools/install-deps test)")
    cmake_language(EXIT 77)
endif()
file(MAKE_DIRECTORY ${WORK})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}): ${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

run(${SCREENSHOT_TOOL} ${KEYS} ${WORK}/screen.png ${WORK}/screen.ppm)
# Exits 0 only when no pixel differs; AE prints the count of differing pixels.
run(${COMPARE} -metric AE ${WORK}/screen.png ${WORK}/screen.ppm null:)
run(${CONVERT} ${WORK}/screen.png -format "%w %h" info:)
if(NOT output STREQUAL "640 480")
    message(FATAL_ERROR "the screenshot reads as ${output}, not 640 480")
endif()

# At 48 pixels the face is scaled by 4 with a rim of one pixel.
run(${ICON_TOOL} 48 ${WORK}/icon.png)
# Each point as alpha:red, 0 to 1.
set(format "%w %h")
foreach(point 0,0 0,24 2,24 24,24 16,8)
    string(APPEND format " %[fx:p{${point}}.a]:%[fx:p{${point}}.r]")
endforeach()
run(${CONVERT} ${WORK}/icon.png -format "${format}" info:)
# The corner transparent, the rim black, the body white, the middle pip black.
set(expected "48 48 0:0 1:0 1:1 1:0 1:1")
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "the icon reads as '${output}', not '${expected}'")
endif()
