# Checks the release zip as a user gets it: unpacked, it holds both programs, the manuals,
# the licence, the batch files and the examples; every relative link of every manual leads
# to a file inside it, taken from the manual's own folder; both programs import only
# Windows' own DLLs. Given EMULATOR (such as Wine) or on Windows, it also starts batch files
# on examples the way the drawing program does, draws a result with veldran-svg, and tries
# path_pitch1000.bat as the manuals' first try.
#   cmake -DZIP=<veldran-...-win64.zip> -DWORK=<dir> -DOBJDUMP=<x86_64-w64-mingw32-objdump>
#         [-DEMULATOR=<wine>] -P check-package.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/read-if-there.cmake")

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

# Every example command of the Japanese manual and of docs/manual.md as written, from folders
# with a blank in their names: the zip unpacked into "with blank/veldran" stands for C:\veldran,
# and "with blank/try here" for
# C:\veldran-try and for the working folder of the commands that name none. Each indented block
# of a manual that names C:\veldran (and is no batch file's text) runs as one batch file through
# cmd, stopping at its first command that fails. As at the prompt, a batch file it names returns
# to it (call); start, which opens a browser, is left out. A block that makes no folder of its
# own runs where diagnose.bat has left a drawing (a chain it marks) and its result.
set(blank "${WORK}/with blank")
set(install "${blank}/veldran")
set(try "${blank}/try here")
file(MAKE_DIRECTORY "${blank}")
file(COPY "${unpacked}/" DESTINATION "${install}")
file(WRITE "${WORK}/no_keys" "")
# Returns in out the Windows name of the folder dir: under Wine the drive Z: is the root.
function(windows_name dir out)
  if(CMAKE_HOST_WIN32)
    file(TO_NATIVE_PATH "${dir}" name)
  else()
    string(REPLACE "/" "\\" name "Z:${dir}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
windows_name("${install}" install_name)
windows_name("${try}" try_name)

# Runs the block of commands (a list) and checks what it leaves in the folder to try in.
function(run_block manual block)
  set(script "@echo off\r\n")
  set(mkdir FALSE)
  foreach(line IN LISTS block)
    if(line MATCHES "^start ")
      continue()
    endif()
    if(line MATCHES "^mkdir ")
      set(mkdir TRUE)
    endif()
    if(line MATCHES "^\"?[^ \"]*\\.bat\"?$")
      set(line "call ${line}")
    endif()
    string(REPLACE "C:\\veldran-try" "${try_name}" line "${line}")
    string(REPLACE "C:\\veldran" "${install_name}" line "${line}")
    string(APPEND script "${line}\r\nif not %errorlevel%==0 exit /b 1\r\n")
  endforeach()
  file(REMOVE_RECURSE "${try}")
  set(at "${blank}")
  set(bat "block.bat")
  if(NOT mkdir)
    set(at "${try}")
    set(bat "..\\block.bat")
    file(MAKE_DIRECTORY "${try}")
    file(WRITE "${try}/jwc_temp.txt" "hq\n 0 0 2600 0\n 2600 0 2600 2275\n")  # 4 divisions
    execute_process(COMMAND ${EMULATOR} cmd /c "..\\veldran\\diagnose.bat" WORKING_DIRECTORY "${try}"
                    INPUT_FILE "${WORK}/no_keys" OUTPUT_QUIET)
  endif()
  file(WRITE "${blank}/block.bat" "${script}")
  execute_process(COMMAND ${EMULATOR} cmd /c "${bat}" WORKING_DIRECTORY "${at}"
                  INPUT_FILE "${WORK}/no_keys" RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  read_if_there("${try}/preview.svg" picture)
  if(NOT status EQUAL 0 OR (block MATCHES "veldran-svg" AND NOT picture MATCHES "class=\"tick\""))
    message(FATAL_ERROR "${manual}: the commands [${block}] from a folder with a blank: status "
                        "${status}\n${script}\n${out}${err}")
  endif()
  list(LENGTH block count)
  message(STATUS "${manual}: ${count} example commands ran from a folder with a blank")
endfunction()

foreach(manual README.ja.md docs/manual.md)
  file(READ "${unpacked}/${manual}" text)
  # Semicolons and brackets would take CMake's lists apart; no command holds one.
  string(REGEX REPLACE "[][;]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text};")
  set(block "")
  set(blocks 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^    (.+)$")
      list(APPEND block "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(block MATCHES "C:\\\\veldran" AND NOT block MATCHES "(^|;)@")
      run_block(${manual} "${block}")
      math(EXPR blocks "${blocks} + 1")
    endif()
    set(block "")
  endforeach()
  if(blocks LESS 3)
    message(FATAL_ERROR "${manual}: only ${blocks} blocks of example commands found")
  endif()
endforeach()
