# Runs the built veldran-svg and checks its exit statuses and messages.
# Variables: TOOL (the program), EMULATOR (to run a cross-built one; may be empty), FIXTURES.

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
