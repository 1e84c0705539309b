# A helper of the checks that run the batch files: a file a run may or may not have left.

# read_if_there(path out): sets out to the text of the file path, or to "" when there is none.
function(read_if_there path out)
  set(text "")
  if(EXISTS "${path}")
    file(READ "${path}" text)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
