// What the command tells its user: the usage and the version on request, and
// one line on standard error whenever a run does not do what was asked of it
// (two where the exchange file is missing). Every text is plain ASCII, so that
// any console shows it.
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "record_text.h"
#include "run_state.h"
#include "stations.h"
#include "veldran.h"

#ifndef VELDRAN_VERSION
#define VELDRAN_VERSION "unknown"
#endif

static const char kUsage[] =
    "Usage: veldran [options]\n"
    "Marks off the chains of touching line segments that the drawing program wrote\n"
    "into jwc_temp.txt in the working folder: a point and a tick at every division,\n"
    "numbers, an origin circle and a summary text. The result is JWC_TEMP.TXT.\n"
    "\n"
    "Options (a letter and its value in one word, after - or /; default in brackets):\n"
    "  -mN  mode: 1 pitches from the start, 2 remainder first, 3 equal parts [1]\n"
    "  -pN  pitch in drawing units, a whole number [150]\n"
    "  -dN  number of equal parts in mode 3, 1 to 500 [2]\n"
    "  -aX  tick size: half-length = layer group scale x X, X 0.5 or more [1.0]\n"
    "  -nN  1 numbers the divisions, 0 does not [0]\n"
    "  -rN  1 path mode: lines and arcs in any order, every path; 2 paths also\n"
    "       go straight on through junctions; 0 chains [0]\n"
    "  -jX  path mode: ends at most X apart join [1e-6 x the drawing's diagonal]\n"
    "  -kU  station labels No.k+r, U drawing units to a label unit; -k: -k1000 [off]\n"
    "  -yS  chainage of each path's start, in label units [0]\n"
    "  -qL  extra stations at the chainages L, comma-separated, in label units\n"
    "  -iN  1 marks the key points BP, BC, SP, EC, EP and each curve's IP, and with\n"
    "       -f the curve table veldran_curves.csv [0]\n"
    "  -vN  1 walks every path the other way [0]\n"
    "  -fN  1 writes the station table veldran_stations.csv (X north, Y east), 2 also\n"
    "       the SIMA file veldran_stations.sim [0]\n"
    "  -lL,R  width stakes L and R label units left and right of each point; -lW both\n"
    "  --origin=X0,Y0  survey coordinates of the drawing's origin, X0 north [0,0]\n"
    "  --mark-gaps  a circle and a text where paths are cut, at near misses (the -j\n"
    "       value that joins them) and at elliptical arcs [off]\n"
    "       (-j -k -y -q -i -v -f -l --origin --mark-gaps: path mode unless -r is given)\n"
    "  -tN  diagnostic level 1 to 6; the result stays in JWC_TEMP.$$$ [0]\n"
    "  --help, -?, /?  this text    --version  the version\n"
    "\n"
    "Example: veldran -m1 -p1000 -n1   (a point every 1000 units, numbered)\n"
    "The manual: README.md, in Japanese README.ja.md, shipped with the command.\n";

// ---------------------------------------------------------------- reporter

// Writes one message, formatted as the records are, on standard error: every
// word the command says to its user there passes through here.
void Tell(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteList(stderr, fmt, ap);  // nowhere left to say that it failed
  va_end(ap);
}

// ---------------------------------------------------------------- requests

// Returns kAskHelp or kAskVersion when the whole word asks for one, else
// kAskNothing.
int AskedFor(const char* word) {
  if (strcmp(word, "--help") == 0 || strcmp(word, "-?") == 0 || strcmp(word, "/?") == 0)
    return kAskHelp;
  if (strcmp(word, "--version") == 0) return kAskVersion;
  return kAskNothing;
}

// Prints the usage or the version when an argument asks for one. Returns 1
// when it did, else 0.
int AnswerRequest(int argc, char** argv) {
  int asked = kAskNothing;
  for (int i = 1; i < argc && asked == kAskNothing; i++) asked = AskedFor(argv[i]);
  if (asked == kAskNothing) return 0;
  if (asked == kAskHelp)
    fputs(kUsage, stdout);
  else
    fputs("veldran " VELDRAN_VERSION "\n", stdout);
  return 1;
}

// ---------------------------------------------------------------- notes

// Writes into text the note of a run whose every path (or first chain) of
// length L is shorter than the pitch, what says which: both numbers in
// drawing units, so that a pitch in the wrong unit shows. Returns text.
static const char* TooShort(char* text, size_t size, const char* what, double L) {
  char length[400], pitch[400];
  Trimmed(length, sizeof length, L);
  if (strcmp(length, "0") == 0 && L > 0) {  // shorter than the decimals show: not 0
    std::to_chars_result r =
        std::to_chars(length, length + sizeof length - 1, L, std::chars_format::general, 6);
    *r.ptr = '\0';
  }
  Trimmed(pitch, sizeof pitch, run.Period);
  Format(text, size, "%s%s drawing units, the pitch %s", what, length, pitch);
  return text;
}

// Returns why the run wrote no mark: the settings first, as they rule out
// any mark whatever the drawing holds, then what the walk found.
const char* NoMarkReason() {
  static char mode[64];
  static char shorter[2048];
  if (!SettingsCanMark()) {
    if (run.iMode == 3) return "1 part makes no division";
    if (run.iMode <= 2) return "the pitch is 0";
    Format(mode, sizeof mode, "mode %d marks nothing (the modes are 1 to 3)", run.iMode);
    return mode;
  }
  switch (run.iNoMark) {
    case kShortChain:
      return TooShort(shorter, sizeof shorter,
                      "the first chain is shorter than the pitch: ", run.LengShort);
    case kNoLength:
      return "the first chain has no length that can be divided";
    case kShortPaths:
      return TooShort(shorter, sizeof shorter, "every path is shorter than the pitch: the longest ",
                      run.LengLongest);
    case kNoPiece:
      return "no line or circular arc to make a path of";
    case kNoPathLength:
      return "no path has a length that can be divided";
  }
  return "no two touching segments make a chain (path mode -r1 marks single lines and pieces in "
         "any order)";
}

// Says why, when the complete run wrote no mark at all.
void NoteNothingMarked() {
  if (run.marks == 0) Tell("Nothing marked: %s \n", NoMarkReason());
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
