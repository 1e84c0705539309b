# Runs the built veldran-svg and checks its exit statuses and messages.
# Variables: TOOL (the program), EMULATOR (to run a cross-built one; may be empty), FIXTURES,
# VERSION (the project's), WORK (a scratch folder).

# Runs the tool with the remaining arguments; fails unless it exits with `status` and standard
# error matches `error_regex`.
function(expect_run status error_regex)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result STREQUAL status)
    message(FATAL_ERROR "veldran-svg ${ARGN}: status ${result}, expected ${status}\n${err}")
  endif()
  if(NOT err MATCHES "${error_regex}")
    message(FATAL_ERROR "veldran-svg ${ARGN}: standard error was [${err}]")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(missing ${FIXTURES}/no-such-file.txt)
expect_run(1 "^veldran-svg: cannot read [^\n]*no-such-file\\.txt\r?\n$" ${missing})
expect_run(2 "^usage: veldran-svg [^\n]*\r?\n$")
expect_run(2 "^usage: veldran-svg [^\n]*\r?\n$" a b c)
expect_run(0 "^$" ${FIXTURES}/before.txt ${FIXTURES}/after.txt)
if(NOT out MATCHES "^<\\?xml .*class=\"tick\".*</svg>\r?\n$")
  message(FATAL_ERROR "veldran-svg wrote no picture to standard output:\n${out}")
endif()

# One file: the picture, and a note that nothing tells the marks apart.
expect_run(0 "^veldran-svg: no AFTER file given[^\n]*\r?\n$" ${FIXTURES}/after.txt)
if(NOT out MATCHES "^<\\?xml .*</svg>\r?\n$")
  message(FATAL_ERROR "veldran-svg wrote no picture for one file:\n${out}")
endif()

# The help and the version, on standard output.
foreach(word --help -? /?)
  expect_run(0 "^$" ${word})
  if(NOT out MATCHES "^usage: veldran-svg [^\n]*\r?\n.*--version")
    message(FATAL_ERROR "veldran-svg ${word} printed [${out}]")
  endif()
endforeach()
expect_run(0 "^$" --version)
string(REPLACE "." "\\." version_regex "${VERSION}")
if(NOT out MATCHES "^veldran-svg ${version_regex}\r?\n$")
  message(FATAL_ERROR "veldran-svg --version printed [${out}], expected ${VERSION}")
endif()

# Names that neither the Japanese nor a Western ANSI code page holds (Korean): the files are named
# on the command line and opened, read and written by those names. The emulator takes its
# arguments and file names as UTF-8.
set(folder "${WORK}/테스트 ü")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${FIXTURES}/before.txt" "${folder}/이전.txt")
file(COPY_FILE "${FIXTURES}/after.txt" "${folder}/이후.txt")
set(EMULATOR ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${EMULATOR})
expect_run(0 "^$" -o "${folder}/미리보기.svg" "${folder}/이전.txt" "${folder}/이후.txt")
file(READ "${folder}/미리보기.svg" picture)
if(NOT picture MATCHES "class=\"tick\"")
  message(FATAL_ERROR "veldran-svg wrote no picture into ${folder}")
endif()
expect_run(1 "^veldran-svg: cannot read [^\n]*없음\\.txt\r?\n$" "${folder}/없음.txt")
