// The reporter: every word the command says to its user passes through here.
#include "report.h"

#include <cstdarg>
#include <cstdio>

#include "record_text.h"
#include "writers.h"

void Tell(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteList(stderr, fmt, ap);  // nowhere left to say that it failed
  va_end(ap);
}

void Say(const char* fmt, ...) {
  if (OutputStopped()) return;
  va_list ap;
  va_start(ap, fmt);
  WriteList(stdout, fmt, ap);  // a failed write shows in stdout's error flag
  va_end(ap);
}
