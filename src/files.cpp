// The files of a run, what both systems share: the message about a file that
// cannot be used, and the closing of a stream with its errors. The rest is
// the system's own: files_posix.cpp and files_windows.cpp.
#include "files.h"

#include <cstdio>

#include "report.h"

// ---------------------------------------------------------------- messages

int CannotFile(const char* doing, const char* name, int status) {
  Tell("Cannot %s file: %s \n", doing, name);
  return status;
}

// ---------------------------------------------------------------- closing

int CloseFile(FILE* f) {
  int failed = ferror(f) != 0;
  return (fclose(f) != 0) | failed;
}
