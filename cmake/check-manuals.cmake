# Checks that each manual named names every option that `veldran --help` lists: each letter option
# (as "`-m", the start of "`-mN`" or "`-m1`") and each whole word (--help, -?, /?, --version).
#   cmake -DVELDRAN=<veldran> [-DEMULATOR=<wine>] -DMANUALS=<README.md;docs/manual.md;...>
#         -P check-manuals.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} "${VELDRAN}" --help RESULT_VARIABLE status
                OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "veldran --help: status ${status}")
endif()
string(REPLACE "\r" "" usage "${usage}")
# The option lines: two blanks, then the option and its value's placeholder.
string(REGEX MATCHALL "\n  -[a-zA-Z]" letters "${usage}")
string(REGEX MATCHALL "(--[a-z-]+|[-/]\\?)" words "${usage}")
set(options)
foreach(found IN LISTS letters words)
  string(STRIP "${found}" option)
  list(APPEND options "${option}")
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH letters count)
if(count LESS 7 OR NOT "--help" IN_LIST options OR NOT "--version" IN_LIST options)
  message(FATAL_ERROR "no option list found in veldran --help:\n${usage}")
endif()

foreach(manual IN LISTS MANUALS)
  file(READ "${manual}" text)
  set(missing)
  foreach(option IN LISTS options)
    string(FIND "${text}" "`${option}" at)
    if(at EQUAL -1)
      list(APPEND missing "${option}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "${manual} does not name ${missing}, which veldran --help lists")
  endif()
  message(STATUS "${manual} names every option of veldran --help: ${options}")
endforeach()
