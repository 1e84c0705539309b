# Fails when the command's objects hold writable data other than the names
# allowed below: a global or a function's static keeps state from one run to
# the next and hides what a stage reads, so each run's state is passed as
# values instead. The data that nm shows in a writable section (.data, .bss
# and their thread-local kin; not the read-only .data.rel.ro, where constant
# tables of pointers go) are listed; what the compiler adds itself is left
# out. Skipped, saying so, where the build has no nm.
#   cmake -DNM=<nm> -DOBJECTS=<a.o|b.o|...> -P check-writable-data.cmake
cmake_minimum_required(VERSION 3.25)

# What may stay, as regular expressions of the names nm shows (demangled):
# nothing now; a name goes here only with the reason it must stay.
set(allowed)
# What the compiler makes: the exception personality's pointer, and the
# address sanitizer's markers of the globals it watches.
set(compilers "^DW\\.ref\\." "^__odr_asan")

if(NOT NM OR NOT EXISTS "${NM}")
  message("Skipped: no nm in this build (\"${NM}\")")
  return()
endif()
string(REPLACE "|" ";" objects "${OBJECTS}")
set(found)
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM}" -C -f sysv "${object}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not list ${object}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" rows "${listing}")
  foreach(row IN LISTS rows)
    # Name|Value|Class|Type|Size|Line|Section
    if(NOT row MATCHES "^([^|]*)\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|(.*)$")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" name)
    string(STRIP "${CMAKE_MATCH_2}" section)
    # Labels and the sections' own symbols begin with a dot.
    if(name MATCHES "^\\." OR NOT section MATCHES "^\\.(data|bss|tdata|tbss|tls)"
       OR section MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    set(known 0)
    foreach(pattern IN LISTS compilers)
      if(name MATCHES "${pattern}")
        set(known 1)
      endif()
    endforeach()
    if(NOT known)
      get_filename_component(file "${object}" NAME)
      list(APPEND found "${name} (${file}, ${section})")
      list(APPEND names "${name}")
    endif()
  endforeach()
endforeach()

set(unexpected ${found})
foreach(pattern IN LISTS allowed)
  list(FILTER unexpected EXCLUDE REGEX "^${pattern} \\(")
endforeach()
# An allowed name that is gone is taken off the list, so that it cannot come back unseen.
set(gone)
foreach(pattern IN LISTS allowed)
  set(there ${names})
  list(FILTER there INCLUDE REGEX "^${pattern}$")
  if(NOT there)
    list(APPEND gone "${pattern}")
  endif()
endforeach()

list(LENGTH objects count)
message(STATUS "${count} objects looked at")
if(unexpected)
  list(SORT unexpected)
  list(JOIN unexpected "\n  " shown)
  message(FATAL_ERROR "Writable data in the command's objects, not allowed:\n  ${shown}\n"
                      "Pass the state as a value instead.")
endif()
if(gone)
  list(JOIN gone " " shown)
  message(FATAL_ERROR "Allowed but no longer there; take it off the allowed list: ${shown}")
endif()
