# Checks the release zip as a user gets it: unpacked, it holds both programs, the manuals,
# the licence, the batch files and the examples; every relative link of every manual leads
# to a file inside it, taken from the manual's own folder; both programs import only
# Windows' own DLLs. Given EMULATOR (such as Wine) or on Windows, it also starts batch files
# on examples the way the drawing program does, draws a result with veldran-svg, and tries
# path_pitch1000.bat as the manuals' first try.
#   cmake -DZIP=<veldran-...-win64.zip> -DWORK=<dir> -DOBJDUMP=<x86_64-w64-mingw32-objdump>
#         [-DEMULATOR=<wine>] -P check-package.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(WORK "${WORK}" ABSOLUTE)
set(unpacked "${WORK}/unzipped")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${unpacked}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${unpacked}")

foreach(name veldran.exe veldran-svg.exe README.md README.ja.md docs/manual.md docs/reference.md
             docs/developing.md LICENSE pitch1000_numbered.bat
             halves.bat diagnose.bat path_pitch1000.bat examples/mode3_beam.txt
             examples/path_road_40m.txt)
  if(NOT EXISTS "${unpacked}/${name}")
    message(FATAL_ERROR "${ZIP} holds no ${name}")
  endif()
endforeach()

# Every link target of a manual that names no scheme and is no anchor must be a file of the
# zip. Links are [text](target) and ![text](target); an anchor after # is not a file.
foreach(manual README.md README.ja.md docs/manual.md docs/reference.md docs/developing.md)
  file(READ "${unpacked}/${manual}" text)
  get_filename_component(folder "${unpacked}/${manual}" DIRECTORY)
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
    if(NOT EXISTS "${folder}/${target}" OR IS_DIRECTORY "${folder}/${target}")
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

# The first try both manuals give: path_pitch1000.bat on the example drawn in pieces, which
# it marks with at least 10 numbered divisions, and on a lone line of 5000, a point every 1000.
file(READ "${unpacked}/examples/path_road_40m.txt" road)
set(lone_line "hq\n 0 0 5000 0\n")
foreach(case road lone_line)
  set(dir "${WORK}/${case}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/jwc_temp.txt" "${${case}}")
  execute_process(COMMAND ${EMULATOR} cmd /c "..\\unzipped\\path_pitch1000.bat"
                  WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status ERROR_VARIABLE err)
  file(STRINGS "${dir}/JWC_TEMP.TXT" numbers REGEX "^ch [^\"]*\"[0-9]+\r?$")
  file(STRINGS "${dir}/JWC_TEMP.TXT" points REGEX "^pt ")
  list(LENGTH numbers numbered)
  list(LENGTH points marked)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR (case STREQUAL "road" AND numbered LESS 10) OR
     (case STREQUAL "lone_line" AND NOT marked EQUAL 5))
    message(FATAL_ERROR "path_pitch1000.bat on the ${case}: status ${status}, ${marked} points, "
                        "${numbered} numbered\n${err}")
  endif()
  message(STATUS "path_pitch1000.bat on the ${case}: ${marked} points, ${numbered} numbered")
endforeach()
