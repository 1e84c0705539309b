# Checks the release zip as a user gets it: unpacked, it holds both programs, both manuals,
# the licence, the batch files and the examples; every relative link of both manuals leads
# to a file inside it; both programs import only Windows' own DLLs. Given EMULATOR (such as
# Wine) or on Windows, it also starts a batch file on an example the way the drawing program
# does and draws the result with veldran-svg.
#   cmake -DZIP=<veldran-...-win64.zip> -DWORK=<dir> -DOBJDUMP=<x86_64-w64-mingw32-objdump>
#         [-DEMULATOR=<wine>] -P check-package.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(WORK "${WORK}" ABSOLUTE)
set(unpacked "${WORK}/unzipped")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${unpacked}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${unpacked}")

foreach(name veldran.exe veldran-svg.exe README.md README.ja.md LICENSE pitch1000_numbered.bat
             halves.bat diagnose.bat examples/mode3_beam.txt)
  if(NOT EXISTS "${unpacked}/${name}")
    message(FATAL_ERROR "${ZIP} holds no ${name}")
  endif()
endforeach()

# Every link target of a manual that names no scheme and is no anchor must be a file of the
# zip. Links are [text](target) and ![text](target); an anchor after # is not a file.
foreach(manual README.md README.ja.md)
  file(READ "${unpacked}/${manual}" text)
  # Brackets and semicolons would take CMake's lists apart: the link openings get a marker
  # first, and every bracket and semicolon left becomes a blank.
  string(REPLACE "](" "@LINK@" text "${text}")
  string(REGEX REPLACE "[][;]" " " text "${text}")
  string(REGEX MATCHALL "@LINK@[^) ]+" links "${text}")
  set(count 0)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^@LINK@([^#]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-zA-Z][a-zA-Z0-9+.-]*:")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    if(NOT EXISTS "${unpacked}/${target}" OR IS_DIRECTORY "${unpacked}/${target}")
      message(FATAL_ERROR "${manual} links ${target}, which the zip does not hold")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${manual} has no relative link: is the link pattern still right?")
  endif()
  message(STATUS "${manual}: ${count} relative links, all inside the zip")
endforeach()

foreach(program veldran.exe veldran-svg.exe)
  execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DPROGRAM=${unpacked}/${program}
                          -P ${CMAKE_CURRENT_LIST_DIR}/check-imports.cmake
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} imports DLLs that Windows does not have")
  endif()
endforeach()

if(NOT EMULATOR AND NOT CMAKE_HOST_WIN32)
  return()
endif()
# A folder of the drawing program's, with an example as its selection; the batch file is
# started from there and finds veldran.exe by its own folder.
set(drawing "${WORK}/drawing")
file(MAKE_DIRECTORY "${drawing}")
file(COPY_FILE "${unpacked}/examples/mode3_beam.txt" "${drawing}/jwc_temp.txt")
execute_process(COMMAND ${EMULATOR} cmd /c "..\\unzipped\\halves.bat" WORKING_DIRECTORY "${drawing}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
file(STRINGS "${drawing}/JWC_TEMP.TXT" points REGEX "^pt ")
if(NOT status EQUAL 0 OR NOT points)
  message(FATAL_ERROR "halves.bat on examples/mode3_beam.txt: status ${status}, no points\n${err}")
endif()
execute_process(COMMAND ${EMULATOR} "${unpacked}/veldran-svg.exe" -o preview.svg
                        ../unzipped/examples/mode3_beam.txt JWC_TEMP.TXT
                WORKING_DIRECTORY "${drawing}" RESULT_VARIABLE status ERROR_VARIABLE err)
if(status EQUAL 0)
  file(READ "${drawing}/preview.svg" picture)
endif()
if(NOT status EQUAL 0 OR NOT picture MATCHES "class=\"tick\"")
  message(FATAL_ERROR "veldran-svg on the marked example: status ${status}\n${err}")
endif()
message(STATUS "halves.bat marked examples/mode3_beam.txt; veldran-svg drew ${drawing}/preview.svg")
