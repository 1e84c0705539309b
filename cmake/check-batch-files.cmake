# Checks the shipped batch files: each is two comment lines, the first in Japanese, one command
# line starting "%~dp0veldran.exe" that sends the messages to a file in the working folder, and
# the lines that show that file and pause only when it holds anything or the status is not 0;
# in CP932 with CR LF line ends and no byte-order mark. Given VELDRAN it also runs each one the
# way the drawing program does, on a chain of length 4875 and on a lone line of 5000, and counts
# the points marked; path_pitch1000.bat, the first one both manuals name, also on EXAMPLE, which
# it must mark with at least 10 numbered divisions; the station files on a road with a 5 mm gap,
# whose near miss they must show, and a copy with --mark-gaps, which must draw it. With EMULATOR
# (such as Wine), or on Windows, VELDRAN is veldran.exe and each batch file is started through
# cmd, which must close at once after a run that said nothing and pause after one that did;
# elsewhere VELDRAN is the command built for this system, run with the batch file's options.
#   cmake -DBATCH_DIR=<windows/> [-DVELDRAN=<veldran> -DWORK=<dir> -DEXAMPLE=<drawing>
#         [-DEMULATOR=<wine>]] -P check-batch-files.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/read-if-there.cmake")

# The points each batch file's options give on the chain and on the lone line (diagnose.bat:
# in JWC_TEMP.$$$). The default mode marks no lone line: it takes one for no chain, and says
# that path mode would mark it.
set(points_pitch1000_numbered 4 0)
set(points_pitch500_remainder_first 10 0)
set(points_halves 2 0)
set(points_thirds 3 0)
set(points_quarters 4 0)
set(points_path_pitch1000 4 5)
set(points_path_pitch500_remainder_first 10 11)
set(points_path_halves 2 2)
set(points_path_thirds 3 3)
set(points_path_quarters 4 4)
set(points_diagnose 4 0)
set(points_stations20m 1 1)
set(points_stations20m_reversed 1 1)
set(points_stations20m_survey 5 5)
set(chain "hq\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n 0 0 2600 0\n 2600 0 2600 2275\n")
set(lone_line "hq\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n 0 0 5000 0\n")
set(lone_line_note "Nothing marked: no two touching segments make a chain (path mode -r1")
# The station files' 20 m interval is longer than both; on EXAMPLE they write the station
# table, a row for the start and for each point, in the order the path is walked.
set(short_note "Nothing marked: every path is shorter than the pitch")
set(stations_rows_stations20m "BP No.0" "BC No.0+11.50" "SP No.0+16.21" "No.1" "EC No.1+0.92"
    "BC No.1+8.42" "SP No.1+11.57" "EC No.1+14.71" "EP No.1+19.71")
set(stations_rows_stations20m_reversed "BP No.0" "BC No.0+5.00" "SP No.0+8.14" "EC No.0+11.28"
    "BC No.0+18.78" "No.1" "SP No.1+3.50" "EC No.1+8.21" "EP No.1+19.71")
# The survey file's table holds each of those 9 points with its two width stakes; its SIMA file
# an A01 line for each row between its header and A99; its curve table both curves' IPs.
set(survey_rows_stations20m_survey 27)
# The manuals' worked road, its first straight 5 mm short of the curve: two paths and a near miss.
set(gapped_road "hq\nhp1 -500 300\nlg0\n 58284.271247461901 11715.728752538099 72426.406871192848 \
25857.864376269050\n 29995 0 0 0\nci 30000 40000 40000 -90 -45 1 0\n")
set(gap_note "Near miss: ends (29995, 0) and (30000, 0) are 5 apart; -j5 joins them")

# Fails unless hex (the file's bytes) is CP932 text whose every line ends in CR LF: single
# bytes 00-7F and A1-DF, or a lead byte 81-9F or E0-FC followed by a trail byte 40-7E or
# 80-FC; a CR only before an LF and an LF only after a CR.
function(check_bytes name hex)
  if(NOT hex MATCHES "0d0a$")
    message(FATAL_ERROR "${name}: the last line does not end in CR LF")
  endif()
  string(LENGTH "${hex}" length)
  set(i 0)
  set(previous "")
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 4 pair)
    string(SUBSTRING "${pair}" 0 2 byte)
    math(EXPR i "${i} + 2")
    if((byte STREQUAL "0d" AND NOT pair STREQUAL "0d0a") OR
       (byte STREQUAL "0a" AND NOT previous STREQUAL "0d"))
      message(FATAL_ERROR "${name}: a CR or LF outside a CR LF line end")
    endif()
    set(previous ${byte})
    if(byte MATCHES "^[0-7]" OR byte MATCHES "^(a[1-9a-f]|[bcd][0-9a-f])$")
      continue()
    endif()
    string(SUBSTRING "${pair}" 2 2 trail)
    if(NOT byte MATCHES "^(8[1-9a-f]|9[0-9a-f]|e[0-9a-f]|f[0-9a-c])$" OR
       NOT trail MATCHES "^([4-6][0-9a-f]|7[0-9a-e]|[89a-e][0-9a-f]|f[0-9a-c])$")
      message(FATAL_ERROR "${name}: bytes ${pair} are not a CP932 character")
    endif()
    math(EXPR i "${i} + 2")
    set(previous ${trail})
  endwhile()
endfunction()

# Fails unless the file is "@REM " with Japanese text, a second "@REM " line, "@setlocal", the
# command line, and the lines that show the file the command line sends the messages to and
# pause, only when it holds anything or the status is not 0, keeping the status. Sets command to
# the command line. (Worked on as bytes: a CP932 trail byte may be a character that CMake's
# lists take apart.)
function(check_shape name hex)
  # cmd takes a byte-order mark for part of the first line and says it knows no such command.
  if(hex MATCHES "^efbbbf")
    message(FATAL_ERROR "${name}: saved with a byte-order mark, which cmd shows as an error")
  endif()
  string(FIND "${hex}" "0d0a" first)
  string(SUBSTRING "${hex}" 0 ${first} comment)
  # "@REM ", then a lead byte of a double-byte character somewhere.
  if(NOT comment MATCHES "^4052454d20(..)*(8[1-9a-f]|9[0-9a-f]|e[0-9a-f])")
    message(FATAL_ERROR "${name}: the first line is not a Japanese comment")
  endif()
  math(EXPR first "${first} + 4")
  string(SUBSTRING "${hex}" ${first} -1 rest)
  string(FIND "${rest}" "0d0a" second)
  string(SUBSTRING "${rest}" 0 10 start)
  math(EXPR second "${second} + 4")
  string(SUBSTRING "${rest}" ${second} -1 rest)
  if(NOT start STREQUAL "4052454d20" OR rest MATCHES "^(..)*[89a-f]")
    message(FATAL_ERROR "${name}: no second comment line, or more than ASCII after it")
  endif()
  # The rest is ASCII: read as text it is safe in CMake's lists.
  file(READ "${BATCH_DIR}/${name}" text)
  string(REPLACE "\r" "" text "${text}")
  foreach(comment_line 1 2)
    string(FIND "${text}" "\n" end)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" ${end} -1 text)
  endforeach()
  if(NOT text MATCHES "^@setlocal\n(@\"%~dp0veldran\\.exe\" -[^\n]*(2>|> )([a-z_0-9]+\\.txt)( 2>&1)?)\n")
    message(FATAL_ERROR "${name}: no command @\"%~dp0veldran.exe\" sending its messages to a file")
  endif()
  set(line "${CMAKE_MATCH_1}")
  set(log "${CMAKE_MATCH_3}")
  set(tail "@set veldran_status=%errorlevel%\n"
           "@for %%f in (${log}) do @if %%~zf==0 if %veldran_status%==0 exit /b 0\n"
           "@type ${log}\n@pause\n@exit /b %veldran_status%\n")
  string(CONCAT want "@setlocal\n${line}\n" ${tail})
  if(NOT text STREQUAL want)
    message(FATAL_ERROR "${name}: after the command line, not the lines that show ${log} and "
                        "pause only when it holds anything or the status is not 0:\n${text}")
  endif()
  set(command "${line}" PARENT_SCOPE)
endfunction()

# Runs the batch file's command line in the fresh folder WORK/stem/case holding drawing, as
# the drawing program does: through cmd from a folder of its own where there is one, else
# the options on the command. Sets dir to the folder, err to what the run said (in the file
# the command line sends it to) and result to the file the marks are in. Through cmd the
# console must show nothing after a run that said nothing, and the messages and then the pause
# after one that said anything.
function(run_batch name command stem case drawing)
  set(dir "${WORK}/${stem}/${case}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/jwc_temp.txt" "${drawing}")
  string(REGEX REPLACE "^@\"%~dp0veldran\\.exe\" *" "" options "${command}")
  set(both "")
  if(options MATCHES "^(.*[^ ]) *> *([^ ]+) 2>&1$")
    set(both 1)
  elseif(NOT options MATCHES "^(.*[^ ]) *2>([^ ]+)$")
    message(FATAL_ERROR "${name}: no file for the messages in ${command}")
  endif()
  set(options "${CMAKE_MATCH_1}")
  set(log "${dir}/${CMAKE_MATCH_2}")
  # No key is ever pressed: a pause reads the end of this empty file and goes on.
  file(WRITE "${WORK}/no_keys" "")
  if(EMULATOR OR CMAKE_HOST_WIN32)
    # Once under a busy Wine, cmd could not start veldran.exe at all (status 9009, "Can't
    # recognize"), the folder left as it was: such a run is made once more. A batch file that
    # names no command that is there fails both times.
    foreach(try 1 2)
      execute_process(COMMAND ${EMULATOR} cmd /c "..\\..\\bin\\${name}" WORKING_DIRECTORY "${dir}"
                      INPUT_FILE "${WORK}/no_keys" RESULT_VARIABLE status ERROR_VARIABLE cmd_err
                      OUTPUT_VARIABLE out)
      read_if_there("${log}" said)
      if(NOT (status EQUAL 49 OR status EQUAL 9009) OR NOT said MATCHES "^Can't recognize" OR
         NOT EXISTS "${dir}/jwc_temp.txt")
        break()
      endif()
      message(STATUS "${name} on the ${case}: cmd could not start veldran.exe; once more")
    endforeach()
  else()
    separate_arguments(options UNIX_COMMAND "${options}")
    if(both)
      execute_process(COMMAND "${VELDRAN}" ${options} WORKING_DIRECTORY "${dir}"
                      RESULT_VARIABLE status OUTPUT_FILE "${log}" ERROR_FILE "${log}")
      set(out "")
    else()
      execute_process(COMMAND "${VELDRAN}" ${options} WORKING_DIRECTORY "${dir}"
                      RESULT_VARIABLE status ERROR_FILE "${log}" OUTPUT_VARIABLE out)
    endif()
    set(cmd_err "")
  endif()
  file(READ "${log}" err)
  string(REPLACE "\r" "" err "${err}")
  string(REPLACE "\r" "" out "${out}")
  if(NOT status EQUAL 0 OR err MATCHES "Cannot" OR NOT cmd_err STREQUAL "")
    message(FATAL_ERROR "${name} on the ${case}: status ${status}\n${out}${err}${cmd_err}")
  endif()
  if(EMULATOR OR CMAKE_HOST_WIN32)
    # Shown, then one line more: the pause's prompt, whatever its language.
    string(LENGTH "${err}" said)
    string(FIND "${out}" "${err}" shown)
    string(LENGTH "${out}" all)
    math(EXPR after "${all} - ${shown} - ${said}")
    if((said EQUAL 0 AND NOT all EQUAL 0) OR
       (said GREATER 0 AND (NOT shown EQUAL 0 OR after LESS 1)))
      message(FATAL_ERROR "${name} on the ${case}: the console showed [${out}] after [${err}]")
    endif()
  elseif(NOT out STREQUAL "")
    message(FATAL_ERROR "${name} on the ${case}: standard output [${out}]")
  endif()
  set(result "${dir}/JWC_TEMP.TXT")
  if(command MATCHES " -t[1-6]")
    file(READ "${dir}/JWC_TEMP.TXT" kept)
    string(REPLACE "\r" "" kept "${kept}")
    if(NOT kept STREQUAL drawing)
      message(FATAL_ERROR "${name}: a diagnostic run changed the host's file")
    endif()
    set(result "${dir}/JWC_TEMP.$$$")
    if(NOT err MATCHES "Renzoku")
      message(FATAL_ERROR "${name}: no diagnostic lines in ${log}")
    endif()
  endif()
  set(dir "${dir}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(result "${result}" PARENT_SCOPE)
endfunction()

# Runs the station batch file on the road with a 5 mm gap: the near miss must be said (and,
# through cmd, shown with a pause); then a copy of it with --mark-gaps, which must draw a
# circle midway across the gap with -j5 beside it.
function(check_gap name command stem)
  run_batch(${name} "${command}" ${stem} gapped_road "${gapped_road}")
  string(FIND "${err}" "${gap_note}" said)
  if(said EQUAL -1)
    message(FATAL_ERROR "${name} on the road with a gap: no near miss in [${err}]")
  endif()
  file(READ "${BATCH_DIR}/${name}" text)
  string(REPLACE " 2>" " --mark-gaps 2>" text "${text}")
  file(WRITE "${WORK}/bin/${stem}_mark_gaps.bat" "${text}")
  string(REPLACE " 2>" " --mark-gaps 2>" command "${command}")
  run_batch(${stem}_mark_gaps.bat "${command}" ${stem} mark_gaps "${gapped_road}")
  file(STRINGS "${result}" circle REGEX "^ci 29997\\.5000+ 0\\.0+ 1\\.0+ *\r?$")
  file(STRINGS "${result}" text REGEX "^ch [^\"]*\"-j5\r?$")
  if(NOT circle OR NOT text)
    message(FATAL_ERROR "${name} with --mark-gaps: no circle and -j5 at the gap in ${result}")
  endif()
  message(STATUS "${name}: the near miss shown, and with --mark-gaps drawn at the gap")
endfunction()

# Runs the batch file on the chain and on the lone line (and path_pitch1000.bat on EXAMPLE) and
# checks the points it marked, and the note where it marked none.
function(check_run name command)
  string(REGEX REPLACE "\\.bat$" "" stem "${name}")
  set(want ${points_${stem}})
  list(LENGTH want known)
  if(NOT known EQUAL 2)
    message(FATAL_ERROR "${name}: no expected point counts in this test")
  endif()
  foreach(case chain lone_line)
    list(POP_FRONT want expected)
    run_batch(${name} "${command}" ${stem} ${case} "${${case}}")
    file(STRINGS "${result}" marked REGEX "^pt ")
    list(LENGTH marked got)
    if(NOT got EQUAL expected)
      message(FATAL_ERROR "${name} on the ${case}: ${got} points marked, ${expected} expected")
    endif()
    set(want_note "${lone_line_note}")
    if(stem MATCHES "^(path_|stations)")
      set(want_note "${short_note}")
    endif()
    string(FIND "${err}" "${want_note}" note)
    if((expected EQUAL 0 AND note EQUAL -1) OR (expected GREATER 0 AND NOT note EQUAL -1))
      message(FATAL_ERROR "${name} on the ${case}: ${got} points, and the note [${err}]")
    endif()
    message(STATUS "${name}: ${command}: ${got} points on the ${case}")
  endforeach()
  if(DEFINED stations_rows_${stem} AND EXAMPLE)
    file(READ "${EXAMPLE}" drawing)
    run_batch(${name} "${command}" ${stem} example "${drawing}")
    if(NOT EXISTS "${dir}/veldran_stations.csv")
      message(FATAL_ERROR "${name} on ${EXAMPLE}: no veldran_stations.csv\n${err}")
    endif()
    file(READ "${dir}/veldran_stations.csv" table)
    set(labels "")
    string(REGEX MATCHALL "\n1,[^,]*" rows "${table}")
    foreach(row IN LISTS rows)
      string(REGEX REPLACE "^\n1," "" row "${row}")
      list(APPEND labels "${row}")
    endforeach()
    if(NOT labels STREQUAL "${stations_rows_${stem}}")
      message(FATAL_ERROR "${name} on ${EXAMPLE}: stations [${labels}]")
    endif()
    message(STATUS "${name}: stations ${labels} on ${EXAMPLE}")
  endif()
  if(DEFINED survey_rows_${stem} AND EXAMPLE)
    file(READ "${EXAMPLE}" drawing)
    run_batch(${name} "${command}" ${stem} example "${drawing}")
    file(STRINGS "${dir}/veldran_stations.csv" rows REGEX "^1,")
    file(STRINGS "${dir}/veldran_stations.sim" sima)
    file(STRINGS "${dir}/veldran_curves.csv" curves REGEX "^1,IP\\.[12],")
    list(LENGTH rows count)
    list(FILTER sima INCLUDE REGEX "^A01,")
    list(LENGTH sima points)
    list(LENGTH curves ips)
    file(READ "${dir}/veldran_stations.sim" hex HEX)
    check_bytes(veldran_stations.sim "${hex}")
    # "G00,01,veldran," CR LF "Z00," first; "A99," CR LF last.
    if(NOT count EQUAL survey_rows_${stem} OR NOT points EQUAL count OR NOT ips EQUAL 2 OR
       NOT hex MATCHES "^4730302c30312c76656c6472616e2c0d0a5a30302c" OR
       NOT hex MATCHES "0d0a4139392c0d0a$")
      message(FATAL_ERROR "${name} on ${EXAMPLE}: ${count} rows, ${points} A01 lines, ${ips} IPs")
    endif()
    message(STATUS "${name}: ${count} rows, ${points} SIMA points, ${ips} IPs on ${EXAMPLE}")
  endif()
  if(stem STREQUAL "stations20m")
    check_gap(${name} "${command}" ${stem})
  endif()
  if(stem STREQUAL "path_pitch1000" AND EXAMPLE)
    file(READ "${EXAMPLE}" drawing)
    run_batch(${name} "${command}" ${stem} example "${drawing}")
    file(STRINGS "${result}" numbers REGEX "^ch [^\"]*\"[0-9]+\r?$")
    list(LENGTH numbers got)
    if(got LESS 10 OR NOT err STREQUAL "")
      message(FATAL_ERROR "${name} on ${EXAMPLE}: ${got} numbered divisions\n${err}")
    endif()
    message(STATUS "${name}: ${got} numbered divisions on ${EXAMPLE}")
  endif()
endfunction()

file(GLOB names RELATIVE "${BATCH_DIR}" "${BATCH_DIR}/*.bat")
if(NOT names)
  message(FATAL_ERROR "no batch files in ${BATCH_DIR}")
endif()
if(VELDRAN)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/bin")
  file(COPY "${VELDRAN}" DESTINATION "${WORK}/bin")
  if(EXAMPLE AND NOT EXISTS "${EXAMPLE}")
    message(FATAL_ERROR "no example drawing ${EXAMPLE}")
  endif()
endif()
foreach(name IN LISTS names)
  file(READ "${BATCH_DIR}/${name}" hex HEX)
  check_bytes(${name} "${hex}")
  check_shape(${name} "${hex}")
  if(VELDRAN)
    file(COPY "${BATCH_DIR}/${name}" DESTINATION "${WORK}/bin")
    check_run(${name} "${command}")
  endif()
endforeach()
