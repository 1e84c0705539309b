# Runs the command the way the host does on an example drawing, in a scratch
# directory, and prints the rewritten exchange file.
#   cmake -DVELDRAN=<command> -DEXAMPLE=<file> -DWORK=<dir> [-DARGS=<a;b>] -P demo.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${EXAMPLE}" "${WORK}/jwc_temp.txt")
string(REPLACE ";" " " shown "${ARGS}")
message("veldran ${shown}   (in ${WORK})")
execute_process(COMMAND "${VELDRAN}" ${ARGS} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
file(READ "${WORK}/JWC_TEMP.TXT" result)
message("exit status ${status}; JWC_TEMP.TXT now holds:\n${result}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the command failed")
endif()
