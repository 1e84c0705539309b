// The reporter: every word the command says to its user passes through here.
#include "report.h"

#include <cstdarg>
#include <cstdio>

#include "output.h"
#include "record_text.h"

void Tell(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteList(stderr, fmt, ap);  // nowhere left to say that it failed
  va_end(ap);
}

void Print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteList(stdout, fmt, ap);  // a failed write shows in stdout's error flag
  va_end(ap);
}

void Say(const Output& out, const char* fmt, ...) {
  if (OutputStopped(out)) return;
  va_list ap;
  va_start(ap, fmt);
  WriteList(stdout, fmt, ap);  // a failed write shows in stdout's error flag
  va_end(ap);
}
