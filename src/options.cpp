// The options: one table of the option letters, how each reads its value,
// the range it takes and whether it asks for path mode; the usage printed
// from the same table.
#include "options.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "record_text.h"
#include "report.h"

// ---------------------------------------------------------------- the table

// How an option word reads its value, the text after the letter.
enum Reading {
  kWholeIn,     // a whole number, as atoi reads it but saturating, within the range
  kWholeOrAt,   // a whole number; one below the range's least is taken as the least
  kLevel,       // a first digit within the range; anything else is 0
  kRealFrom,    // a finite real at least the range's least
  kRealOrBare,  // kRealFrom, and a word without a value takes kBareLabelUnit
  kRealPair,    // "A,B", two finite reals at least the least; with most 1 "A" gives both
  kRealList,    // finite reals separated by commas, kExtraMax kept, ascending, each once
  kFlag,        // a long option without a value, which sets 1
  kPathSwitch,  // kWholeIn, and the word decides path mode whatever its value
  kIgnored      // accepted and left without effect, as the host may pass it
};

struct OptionRow {
  char letter;       // after - or /, in either case
  const char* name;  // its long name, --name or --name=value; nullptr for none
  Reading reading;
  double least, most;     // the range of the value
  int Options::*whole;    // where a whole value goes, or nullptr
  double Options::*real;  // where a real value goes, or nullptr
  double Options::*pair;  // where a pair's second value goes, or nullptr
  bool Options::*given;   // set when a value is taken, or nullptr
  bool pathMode;          // a value taken turns path mode on, unless -r decides it
  const char* help;       // its lines of the usage, or nullptr
};

static const double kAny = HUGE_VAL;

// The usage lines of the options whose text takes two.
static const char kPathModeHelp[] =
    "  -rN  1 path mode: lines and arcs in any order, every path; 2 paths also\n"
    "       go straight on through junctions; 0 chains [0]\n";
static const char kKeyPointsHelp[] =
    "  -iN  1 marks the key points BP, BC, SP, EC, EP and each curve's IP, and with\n"
    "       -f the curve table veldran_curves.csv [0]\n";
static const char kTableHelp[] =
    "  -fN  1 writes the station table veldran_stations.csv (X north, Y east), 2 also\n"
    "       the SIMA file veldran_stations.sim [0]\n";

static const OptionRow kRows[] = {
    {'m', nullptr, kWholeOrAt, 1, INT_MAX, &Options::mode, nullptr, nullptr, nullptr, false,
     "  -mN  mode: 1 pitches from the start, 2 remainder first, 3 equal parts [1]\n"},
    {'p', nullptr, kWholeIn, 0, INT_MAX, nullptr, &Options::pitch, nullptr, nullptr, false,
     "  -pN  pitch in drawing units, a whole number [150]\n"},
    {'d', nullptr, kWholeIn, 1, 500, &Options::parts, nullptr, nullptr, nullptr, false,
     "  -dN  number of equal parts in mode 3, 1 to 500 [2]\n"},
    {'a', nullptr, kRealFrom, 0.5, kAny, nullptr, &Options::tickFactor, nullptr, nullptr, false,
     "  -aX  tick size: half-length = layer group scale x X, X 0.5 or more [1.0]\n"},
    {'n', nullptr, kWholeIn, 0, 1, &Options::numbered, nullptr, nullptr, nullptr, false,
     "  -nN  1 numbers the divisions, 0 does not [0]\n"},
    {'r', nullptr, kPathSwitch, 0, 2, &Options::pathMode, nullptr, nullptr, nullptr, false,
     kPathModeHelp},
    {'j', nullptr, kRealFrom, 0, kAny, nullptr, &Options::joinDist, nullptr, nullptr, true,
     "  -jX  path mode: ends at most X apart join [1e-6 x the drawing's diagonal]\n"},
    {'k', nullptr, kRealOrBare, 0, kAny, nullptr, &Options::labelUnit, nullptr, nullptr, true,
     "  -kU  station labels No.k+r, U drawing units to a label unit; -k: -k1000 [off]\n"},
    {'y', nullptr, kRealFrom, -kAny, kAny, nullptr, &Options::startChainage, nullptr,
     &Options::hasStart, true, "  -yS  chainage of each path's start, in label units [0]\n"},
    {'q', nullptr, kRealList, -kAny, kAny, nullptr, nullptr, nullptr, nullptr, true,
     "  -qL  extra stations at the chainages L, comma-separated, in label units\n"},
    {'i', nullptr, kWholeIn, 0, 1, &Options::curvePoints, nullptr, nullptr, nullptr, true,
     kKeyPointsHelp},
    {'v', nullptr, kWholeIn, 0, 1, &Options::reverse, nullptr, nullptr, nullptr, true,
     "  -vN  1 walks every path the other way [0]\n"},
    {'f', nullptr, kWholeIn, 0, 2, &Options::stationTable, nullptr, nullptr, nullptr, true,
     kTableHelp},
    {'l', nullptr, kRealPair, 0, 1, nullptr, &Options::widthLeft, &Options::widthRight, nullptr,
     true, "  -lL,R  width stakes L and R label units left and right of each point; -lW both\n"},
    {'\0', "origin", kRealPair, -kAny, 0, nullptr, &Options::originNorth, &Options::originEast,
     nullptr, true,
     "  --origin=X0,Y0  survey coordinates of the drawing's origin, X0 north [0,0]\n"},
    {'\0', "no-summary", kFlag, 1, 1, &Options::noSummary, nullptr, nullptr, nullptr, false,
     "  --no-summary  no summary text\n"},
    {'\0', "mark-gaps", kFlag, 1, 1, &Options::markGaps, nullptr, nullptr, nullptr, true,
     "  --mark-gaps  a circle and a text where paths are cut: at near misses, the\n"
     "       -j value that joins them, and at elliptical arcs [off]\n"},
    {'t', nullptr, kLevel, 1, 6, &Options::level, nullptr, nullptr, nullptr, false,
     "  -tN  diagnostic level 1 to 6; the result stays in JWC_TEMP.$$$ [0]\n"},
    {'b', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'c', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'e', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'g', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'h', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'o', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'s', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'u', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {'w', nullptr, kIgnored, 0, 0, nullptr, nullptr, nullptr, nullptr, false, nullptr},
};

// -k without a value: millimetre drawings, metre labels.
static const double kBareLabelUnit = 1000.0;

// ---------------------------------------------------------------- reading

// What the words have said so far about path mode.
struct PathWords {
  bool asked = false;  // a path-mode option's value was taken
  bool given = false;  // an -r word came
};

// Reads a whole number the way atoi does, but saturating out-of-range text.
// Returns 0 for text without digits.
static int WholeNumber(const char* text) {
  long long v = strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Returns the row of the option word, and sets *value to its value's text;
// nullptr for a word no row takes.
static const OptionRow* RowOf(const char* word, const char** value) {
  if (word[0] == '-' && word[1] == '-') {
    const char* name = word + 2;
    size_t n = strcspn(name, "=");
    // A flag is its name alone; every other long option takes its value after "=".
    bool flag = name[n] != '=';
    *value = flag ? name + n : name + n + 1;
    for (const OptionRow& row : kRows)
      if (row.name != nullptr && strlen(row.name) == n && strncmp(row.name, name, n) == 0 &&
          (row.reading == kFlag) == flag)
        return &row;
    return nullptr;
  }
  char letter = word[1];
  *value = letter != '\0' ? word + 2 : word + 1;
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  for (const OptionRow& row : kRows)
    if (row.letter == letter && letter != '\0') return &row;
  return nullptr;
}

// Puts the chainages in ascending order, each once. Returns how many are left.
static int SortedOnce(double* v, int n) {
  std::stable_sort(v, v + n);  // of 0 and -0, the one listed first stays
  return static_cast<int>(std::unique(v, v + n) - v);
}

// Sets the extra stations to the comma-separated chainages at text, the
// first kExtraMax of them; a list in which one does not read leaves them.
// Returns 1 when it set them.
static int TakeList(const char* text, std::vector<double>* list) {
  double v[kExtraMax];
  int n = 0;
  for (const char* p = text;; p++) {
    double c;
    if (!ScanReal(&p, &c) || !std::isfinite(c)) return 0;
    if (n < kExtraMax) v[n] = c;
    n++;
    while (IsSpace(*p)) p++;
    if (*p == '\0') break;
    if (*p != ',') return 0;
  }
  if (n > kExtraMax) Tell("Extra stations: only the first %d are kept \n", kExtraMax);
  list->assign(v, v + SortedOnce(v, std::min(n, kExtraMax)));
  return 1;
}

// Reads "A,B", two finite reals of at least the row's least, at text, or
// with most 1 also "A" for both, into the row's two places. Returns 1 when
// it did.
static int TakePair(const OptionRow& row, const char* text, Options* o) {
  double v[2];
  const char* p = text;
  if (!ScanReal(&p, &v[0]) || !std::isfinite(v[0]) || v[0] < row.least) return 0;
  while (IsSpace(*p)) p++;
  v[1] = v[0];
  if (*p == ',') {
    p++;
    if (!ScanReal(&p, &v[1]) || !std::isfinite(v[1]) || v[1] < row.least) return 0;
    while (IsSpace(*p)) p++;
  } else if (row.most != 1) {
    return 0;
  }
  if (*p != '\0') return 0;
  o->*row.real = v[0], o->*row.pair = v[1];
  return 1;
}

// Stores value v of row into *o, as a whole or a real.
static void Store(const OptionRow& row, double v, Options* o) {
  if (row.whole != nullptr) o->*row.whole = static_cast<int>(v);
  if (row.real != nullptr) o->*row.real = v;
}

// Reads the value at text by the row's rule into *o. Returns 1 when the
// value was taken, 0 when it leaves the setting as it was.
static int Take(const OptionRow& row, const char* text, Options* o, PathWords* path) {
  bool has = *text != '\0';
  int whole = WholeNumber(text);
  double real;
  switch (row.reading) {
    case kPathSwitch:
      path->given = true;
      [[fallthrough]];
    case kWholeIn:
      if (!has || whole < row.least || whole > row.most) return 0;
      return Store(row, whole, o), 1;
    case kWholeOrAt:
      return Store(row, whole >= row.least ? whole : row.least, o), 1;
    case kLevel:
      return Store(row, text[0] >= '0' + row.least && text[0] <= '0' + row.most ? text[0] - '0' : 0,
                   o),
             1;
    case kRealOrBare:
      if (!has) return Store(row, kBareLabelUnit, o), 1;
      [[fallthrough]];
    case kRealFrom:
      if (!ScanReal(&text, &real) || !std::isfinite(real) || real < row.least) return 0;
      return Store(row, real, o), 1;
    case kRealList:
      return TakeList(text, &o->extras);
    case kRealPair:
      return TakePair(row, text, o);
    case kFlag:
      return Store(row, 1, o), 1;
    case kIgnored:
      return 0;
  }
  return 0;
}

// Reads one option word such as "-p200" or "/M2" into *o.
static void ReadWord(const char* word, Options* o, PathWords* path) {
  const char* value;
  const OptionRow* row = RowOf(word, &value);
  if (row == nullptr) {
    Tell("\n illegal Option.\n");
    return;
  }
  if (!Take(*row, value, o, path)) return;
  if (row->given != nullptr) o->*row->given = true;
  path->asked |= row->pathMode;
}

Options ReadOptions(int argc, char** argv) {
  Options o;
  PathWords path;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] != '-' && argv[i][0] != '/') continue;
    ReadWord(argv[i], &o, &path);
    if (o.level > 2) Print("# --- command line option ---------------\n");
  }
  if (path.asked && !path.given) o.pathMode = 1;
  o.stationPitch = o.pitch / (o.labelUnit > 0 ? o.labelUnit : 1.0);
  return o;
}

// ---------------------------------------------------------------- usage

void PrintUsage(FILE* f) {
  fputs(
      "Usage: veldran [options]\n"
      "Marks off the chains of touching line segments that the drawing program wrote\n"
      "into jwc_temp.txt in the working folder: a point and a tick at every division,\n"
      "numbers, an origin circle and a summary text. The result is JWC_TEMP.TXT.\n"
      "\n"
      "Options (a letter and its value in one word, after - or /; default in brackets):\n",
      f);
  const OptionRow* lastPath = nullptr;
  for (const OptionRow& row : kRows)
    if (row.pathMode) lastPath = &row;
  for (const OptionRow& row : kRows) {
    if (row.help != nullptr) fputs(row.help, f);
    if (&row != lastPath) continue;
    int column = fprintf(f, "       (");
    const char* gap = "";
    for (const OptionRow& path : kRows) {
      if (!path.pathMode) continue;
      if (path.letter != '\0')
        column += fprintf(f, "%s-%c", gap, path.letter);
      else
        column += fprintf(f, "%s--%s", gap, path.name);
      gap = " ";
    }
    static const char kTurns[] = "turn path mode on unless -r is given)\n";
    // Within 80 columns: a long list puts the rest on a line of its own.
    fputs(column + sizeof kTurns - 1 > 80 ? "\n        " : " ", f);
    fputs(kTurns, f);
  }
  fputs(
      "  --help, -?, /?  this text    --version  the version\n"
      "\n"
      "Example: veldran -m1 -p1000 -n1   (a point every 1000 units, numbered)\n"
      "The manual: README.md, in Japanese README.ja.md, shipped with the command.\n",
      f);
}
