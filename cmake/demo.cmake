# Runs the command the way the host does on an example drawing, in a scratch
# directory, prints the rewritten exchange file and draws both as an SVG.
#   cmake -DVELDRAN=<command> -DSVG=<veldran-svg> -DEXAMPLE=<file> -DWORK=<dir>
#         [-DPICTURE=<svg file>] [-DBOXES=1] [-DQUIET=1 | -DTO_UTF8=<cp932_to_utf8>] -P demo.cmake
# BOXES outlines each text's box in the picture.
# The example's first line, "# veldran OPTIONS", gives its command line. The rewritten file is
# CP932: TO_UTF8 converts it for the terminal.
file(STRINGS "${EXAMPLE}" first LIMIT_COUNT 1)
string(REGEX REPLACE "^# veldran *" "" shown "${first}")
separate_arguments(args UNIX_COMMAND "${shown}")
if(NOT PICTURE)
  set(PICTURE "${WORK}/preview.svg")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${EXAMPLE}" "${WORK}/jwc_temp.txt")
execute_process(COMMAND "${VELDRAN}" ${args} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "veldran ${shown} failed with exit status ${status}")
endif()
set(boxes)
if(BOXES)
  set(boxes --boxes)
endif()
execute_process(COMMAND "${SVG}" ${boxes} -o "${PICTURE}" "${EXAMPLE}" "${WORK}/JWC_TEMP.TXT"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "veldran-svg failed with exit status ${status}")
endif()
if(NOT QUIET)
  execute_process(COMMAND "${TO_UTF8}" "${WORK}/JWC_TEMP.TXT" OUTPUT_VARIABLE result
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TO_UTF8} failed with exit status ${status}")
  endif()
  message("veldran ${shown}   (in ${WORK})\nJWC_TEMP.TXT now holds:\n${result}")
  message("preview: ${PICTURE}")
endif()
