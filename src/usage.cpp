// What the command tells its user: the usage and the version on request, and
// one line on standard error whenever a run does not do what was asked of it
// (two where the exchange file is missing). Every text is plain ASCII, so that
// any console shows it.
#include "usage.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "chains.h"
#include "options.h"
#include "record_text.h"
#include "report.h"
#include "run_state.h"
#include "stations.h"

#ifndef VELDRAN_VERSION
#define VELDRAN_VERSION "unknown"
#endif

// ---------------------------------------------------------------- requests

int AskedFor(const char* word) {
  if (strcmp(word, "--help") == 0 || strcmp(word, "-?") == 0 || strcmp(word, "/?") == 0)
    return kAskHelp;
  if (strcmp(word, "--version") == 0) return kAskVersion;
  return kAskNothing;
}

int AnswerRequest(int argc, char** argv) {
  int asked = kAskNothing;
  for (int i = 1; i < argc && asked == kAskNothing; i++) asked = AskedFor(argv[i]);
  if (asked == kAskNothing) return 0;
  if (asked == kAskHelp)
    PrintUsage(stdout);
  else
    fputs("veldran " VELDRAN_VERSION "\n", stdout);
  return 1;
}

// ---------------------------------------------------------------- notes

// Writes into text the note of a run whose every path (or first chain) of
// length L is shorter than the pitch P, what says which: both numbers in
// drawing units, so that a pitch in the wrong unit shows. Returns text.
static const char* TooShort(char* text, size_t size, const char* what, double L, double P) {
  char length[400], pitch[400];
  Trimmed(length, sizeof length, L);
  if (strcmp(length, "0") == 0 && L > 0) {  // shorter than the decimals show: not 0
    std::to_chars_result r =
        std::to_chars(length, length + sizeof length - 1, L, std::chars_format::general, 6);
    *r.ptr = '\0';
  }
  Trimmed(pitch, sizeof pitch, P);
  Format(text, size, "%s%s drawing units, the pitch %s", what, length, pitch);
  return text;
}

// Returns why the run wrote no mark: the settings first, as they rule out
// any mark whatever the drawing holds, then what the walk found (why). A
// reason with numbers in it is written into text.
const char* NoMarkReason(const Options& o, const NoMark& why, char* text, size_t size) {
  if (!SettingsCanMark(o)) {
    if (o.mode == 3) return "1 part makes no division";
    if (o.mode <= 2) return "the pitch is 0";
    Format(text, size, "mode %d marks nothing (the modes are 1 to 3)", o.mode);
    return text;
  }
  switch (why.reason) {
    case kShortChain:
      return TooShort(text, size, "the first chain is shorter than the pitch: ", why.length,
                      o.pitch);
    case kNoLength:
      return "the first chain has no length that can be divided";
    case kShortPaths:
      return TooShort(text, size, "every path is shorter than the pitch: the longest ", why.length,
                      o.pitch);
    case kNoPiece:
      return "no line or circular arc to make a path of";
    case kNoPathLength:
      return "no path has a length that can be divided";
  }
  return "no two touching segments make a chain (path mode -r1 marks single lines and pieces in "
         "any order)";
}

// Says why, when the complete run wrote no mark at all.
void NoteNothingMarked(const Options& o, unsigned marks, const NoMark& why) {
  char text[kReasonBytes];
  if (marks == 0) Tell("Nothing marked: %s \n", NoMarkReason(o, why, text, sizeof text));
}

// Returns 1 when the working folder holds nothing under name. Renaming a name
// to itself changes nothing, and fails for want of it only where it is not
// there; opening it instead would wait on a FIFO.
static int Missing(const char* name) {
  errno = 0;
  return rename(name, name) != 0 && errno == ENOENT;
}

// Says, after the exchange file could not be opened, where it comes from when
// it is there under neither of its names, host and exchange. Returns status.
int NoteNoExchange(const char* host, const char* exchange, int status) {
  if (Missing(host) && Missing(exchange))
    Tell("No %s here: the drawing program writes it and starts veldran in its working folder \n",
         host);
  return status;
}

// Says that the run stopped at the line limit: of the exchange file, or with
// inResult of the result the marks would make.
void NoteOverLimit(int inResult) {
  unsigned limit = kRecordLimit;
  if (inResult)
    Tell("Nothing marked: the result would pass %u lines \n", limit);
  else
    Tell("Nothing marked: the exchange file has more than %u lines \n", limit);
}
