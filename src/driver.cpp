// Command driver: the options, the exchange file's names, the two passes over
// it, and putting the result in its place. Nothing here ends the process: the
// exit status is returned to the entry point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "record_text.h"
#include "run_state.h"
#include "stations.h"
#include "veldran.h"

static const char kHostName[] = "jwc_temp.txt";
static const char kStep1Name[] = "JWC_x2x2.$$";
static const char kStep2Name[] = "JWC_x2x2.$$$";
static const char kExchange[] = "JWC_TEMP.TXT";
static const char kWork[] = "JWC_TEMP.$$$";

// ---------------------------------------------------------------- options

// Reads a whole number the way atoi does, but saturating out-of-range text.
// Returns 0 for text without digits.
static int WholeNumber(const char* text) {
  long long v = strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Sets *field to a whole number from 0 to most, read as -n reads it.
// Returns 1 when it did.
static int TakeSwitch(int has, int whole, int* field, int most = 1) {
  if (!has || whole < 0 || whole > most) return 0;
  *field = whole;
  return 1;
}

// Sets *a and *b to the two finite reals of at least least at text, "A,B",
// or both to the one of "A" when one is enough. Returns 1 when it did.
static int TakePair(const char* text, double least, bool one, double* a, double* b) {
  double v[2];
  const char* p = text;
  if (!ScanReal(&p, &v[0]) || !std::isfinite(v[0]) || v[0] < least) return 0;
  while (IsSpace(*p)) p++;
  v[1] = v[0];
  if (*p == ',') {
    p++;
    if (!ScanReal(&p, &v[1]) || !std::isfinite(v[1]) || v[1] < least) return 0;
    while (IsSpace(*p)) p++;
  } else if (!one) {
    return 0;
  }
  if (*p != '\0') return 0;
  *a = v[0], *b = v[1];
  return 1;
}

// Sets *field to the finite real at text, when it is at least least.
// Returns 1 when it did.
static int TakeReal(const char* text, double least, double* field) {
  double v;
  if (!ScanReal(&text, &v) || !std::isfinite(v) || v < least) return 0;
  *field = v;
  return 1;
}

// Puts the n chainages in ascending order, each once.
static int SortedOnce(double* v, int n) {
  for (int i = 1; i < n; i++)
    for (int j = i; j > 0 && v[j] < v[j - 1]; j--) std::swap(v[j], v[j - 1]);
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (kept == 0 || v[i] != v[kept - 1]) v[kept++] = v[i];
  return kept;
}

// Sets the extra stations to the comma-separated chainages at text, the
// first kExtraMax of them; a list in which one does not read leaves them.
// Returns 1 when it set them.
static int TakeExtras(const char* text) {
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
  run.iExtraCnt = SortedOnce(v, std::min(n, static_cast<int>(kExtraMax)));
  std::copy(v, v + run.iExtraCnt, run.StaExtra);
  return 1;
}

// Sets the setting that one word of a name after "--" names ("--mark-gaps");
// a name it does not know is refused as an unknown letter is.
static void LongOption(const char* name) {
  if (strcmp(name, "mark-gaps") == 0) {
    run.isMarkGaps = 1;
    run.isPathAsked = true;
  } else {
    Tell("\n illegal Option.\n");
  }
}

// Sets the settings from one option word such as "-p200" or "/M2", or a
// long one: "--origin=X0,Y0" or "--mark-gaps".
void opt(const char* word) {
  static const char kOrigin[] = "--origin=";
  if (word[0] == '-' && word[1] == '-') {
    if (strncmp(word, kOrigin, sizeof kOrigin - 1) == 0)
      run.isPathAsked |=
          TakePair(word + sizeof kOrigin - 1, -HUGE_VAL, false, &run.OriginN, &run.OriginE);
    else
      LongOption(word + 2);
    if (run.isTest > 2) Say("# --- command line option ---------------\n");
    return;
  }
  char letter = word[1];
  const char* value = letter != '\0' ? word + 2 : word + 1;
  int has = *value != '\0';
  int whole = WholeNumber(value);
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  switch (letter) {
    case 'a': {
      const char* p = value;
      double a;
      if (ScanReal(&p, &a) && std::isfinite(a) && a >= 0.5) run.Amp = a;
      break;
    }
    case 'd':
      if (has && whole >= 1 && whole <= 500) run.iDivN = whole;
      break;
    case 'm':
      run.iMode = whole >= 1 ? whole : 1;
      break;
    case 'n':
      if (has && (whole == 0 || whole == 1)) run.isNUM = whole;
      break;
    case 'p':
      if (has && whole >= 0) run.Period = whole;
      break;
    case 'j':
      run.isPathAsked |= TakeReal(value, 0.0, &run.JoinDist);
      break;
    case 'r':
      run.isPathGiven = true;
      if (has && whole >= 0 && whole <= 2) run.isPath = whole;
      break;
    case 'f':
      run.isPathAsked |= TakeSwitch(has, whole, &run.isStaTable, 2);
      break;
    case 'i':
      run.isPathAsked |= TakeSwitch(has, whole, &run.isCurvePt);
      break;
    case 'k':
      if (!has) run.StaUnit = 1000.0;  // millimetre drawings, metre labels
      run.isPathAsked |= !has || TakeReal(value, 0.0, &run.StaUnit);
      break;
    case 'l':
      run.isPathAsked |= TakePair(value, 0.0, true, &run.WidthL, &run.WidthR);
      break;
    case 'q':
      run.isPathAsked |= TakeExtras(value);
      break;
    case 'v':
      run.isPathAsked |= TakeSwitch(has, whole, &run.isReverse);
      break;
    case 'y':
      run.isStaStart |= TakeReal(value, -HUGE_VAL, &run.StaStart);
      run.isPathAsked |= run.isStaStart;
      break;
    case 't':
      run.isTest = value[0] >= '1' && value[0] <= '6' ? value[0] - '0' : 0;
      break;
    case 'b':
    case 'c':
    case 'e':
    case 'g':
    case 'h':
    case 'o':
    case 's':
    case 'u':
    case 'w':
      break;
    default:
      Tell("\n illegal Option.\n");
      break;
  }
  if (run.isTest > 2) Say("# --- command line option ---------------\n");
}

// Settles what the options mean together, once all of them are read: a
// path-mode option turns path mode on unless an -r word decides it.
void SettleOptions() {
  if (run.isPathAsked && !run.isPathGiven) run.isPath = 1;
  run.StaPitch = run.Period / (run.StaUnit > 0 ? run.StaUnit : 1.0);
}

// ---------------------------------------------------------------- files

// Says that name holds no plain file, which the run leaves as it is. Returns
// the exit status 1.
static int NotPlain(const char* name) {
  Tell("Not a plain file: %s \n", name);
  return 1;
}

// Gives the host's new file, of the kind host, its upper-case name through
// two intermediate names, each renaming replacing what an earlier run left.
// Returns 0, or 1 after saying where the host's records are: moved back to
// the host's name, or left there when the host's name holds no plain file.
static int RenameExchange(const Entry& host) {
  static const char* const kNames[] = {kHostName, kStep1Name, kStep2Name, kExchange};
  // Whatever is no file of its own (a link, FIFO, device, folder) would take
  // the drawing's place on its way: it is not moved at all.
  if (host.kind == kOtherEntry) return NotPlain(kHostName);
  int moved = MoveOver(kHostName, kStep1Name);
  if (moved == kMoveMissing) return 0;  // gone meanwhile: JWC_TEMP.TXT is worked on
  if (moved != 0) return CannotFile("rename", kHostName, 1);
  for (int k = 1; k < 3; k++) {
    if (MoveOver(kNames[k], kNames[k + 1]) == 0) continue;
    const char* at = MoveOver(kNames[k], kHostName) == 0 ? kHostName : kNames[k];
    return CannotFile("rename", at, 1);
  }
  return 0;
}

// ---------------------------------------------------------------- own result
// A start with no new jwc_temp.txt finds in JWC_TEMP.TXT either a drawing the
// host wrote there or the result of an earlier run, which marked again would
// lose its marks. The result is told by its whole form, which no drawing of
// the host has: "cn1 " first, then only records the command writes, and the
// records that set the attributes back last, the file ending there.

// Returns 1 when line, a whole line, is the restore record key followed by a
// number as the restore writes it: lower-case hexadecimal, or else decimal
// with its sign; no leading zero.
static int RestoreRecord(const char* line, const char* key, bool hex) {
  if (strncmp(line, key, 2) != 0) return 0;
  const char* p = line + 2;
  if (!hex && *p == '-') p++;
  size_t n = strspn(p, hex ? "0123456789abcdef" : "0123456789");
  bool bare = n == 1 && p == line + 2;  // a 0 without sign
  return n > 0 && n <= 10 && (p[0] != '0' || bare) && strcmp(p + n, "\n") == 0;
}

// Returns 1 when a line that begins so is one the command writes before the
// restore records: a copied comment, "bz" or text-type record, or a mark.
static int ResultBodyLine(const char* line) {
  static const char* const kStarts[] = {"#", " ", "bz", "cn", "pt ", "ci ", "ch "};
  for (const char* start : kStarts)
    if (strncmp(line, start, strlen(start)) == 0) return 1;
  return 0;
}

// Returns 1 when the last lines of a result, the oldest of last[] first,
// are the restore records that end it and every line before them (count in
// all, the first one that is none of the body's at firstOther) is the body's.
static int ResultTail(char last[][16], unsigned count, unsigned firstOther) {
  static const char* const kKeys[] = {"lg", "ly", "lt", "lc", "pn"};
  unsigned records = strncmp(last[4], "pn", 2) == 0 ? 5 : 4;
  if (count < records + 1 || firstOther < count - records) return 0;
  for (unsigned k = 0; k < records; k++)
    if (!RestoreRecord(last[5 - records + k], kKeys[k], k < 2)) return 0;
  return 1;
}

// Returns 1 when the file name holds a result of this command as a complete
// run leaves it.
static int IsOwnResult(const char* name) {
  FILE* in = OpenRegular(name);
  if (in == nullptr) return 0;
  LineReader lines = {in};
  char buf[kLineBytes + 1];
  char last[5][16] = {};  // the last five lines, "" for a longer one
  unsigned count = 0, firstOther = ~0u;
  size_t n = ReadLine(&lines, buf);
  bool own = n == 5 && memcmp(buf, "cn1 \n", 5) == 0, lineStart = true;
  for (; own && n > 0; n = ReadLine(&lines, buf)) {
    if (lineStart) {
      if (!ResultBodyLine(buf) && firstOther == ~0u) firstOther = count;
      // Only a short line can be a restore record: a longer one is kept as "".
      memmove(last[0], last[1], sizeof last - sizeof last[0]);
      size_t kept = n < sizeof last[4] ? n : 0;
      memcpy(last[4], buf, kept);
      last[4][kept] = '\0';
      count++;
    }
    lineStart = buf[n - 1] == '\n';
  }
  own = own && !ferror(in) && lineStart && ResultTail(last, count, firstOther);
  fclose(in);
  return own;
}

// ---------------------------------------------------------------- the drawing

// Takes back the drawing that a run stopped between its renamings left under
// an intermediate name: the newest plain file of those becomes JWC_TEMP.TXT,
// unless JWC_TEMP.TXT is newer still. At the same time the intermediate name
// wins, the later step of a host's file. Returns 0, or 1 after saying that it
// could not be renamed.
static int TakeBack() {
  static const char* const kSteps[] = {kStep1Name, kStep2Name};
  const char* newest = nullptr;
  long long stamp = 0;
  for (const char* name : kSteps) {
    Entry e = EntryOf(name);
    if (e.kind == kPlainFile && (newest == nullptr || e.stamp >= stamp)) {
      newest = name;
      stamp = e.stamp;
    }
  }
  Entry drawing = EntryOf(kExchange);
  if (newest == nullptr || drawing.kind == kOtherEntry) return 0;
  if (drawing.kind == kPlainFile && drawing.stamp > stamp) return 0;
  return MoveOver(newest, kExchange) == 0 ? 0 : CannotFile("rename", newest, 1);
}

// Finds the drawing of this run and gives it the name JWC_TEMP.TXT: the host's
// new jwc_temp.txt; or else the newest of a drawing that a stopped run left
// under an intermediate name and JWC_TEMP.TXT. Returns 1 when the run goes on
// with it; 0 when the run ends here with *status, having said why: the
// drawing is no plain file or cannot be renamed, or there is nothing new to
// mark.
static int TakeDrawing(int* status) {
  // Where the two names are one, a file listed as JWC_TEMP.TXT is no new one.
  Entry host = EntryOf(kHostName);
  if (host.kind != kNoEntry && !ListedAs(kHostName, kExchange)) {
    *status = RenameExchange(host);
    return *status == 0;
  }
  *status = TakeBack();
  if (*status != 0) return 0;
  Entry drawing = EntryOf(kExchange);
  *status = drawing.kind == kOtherEntry ? NotPlain(kExchange) : 0;
  if (drawing.kind == kOtherEntry) return 0;
  if (drawing.kind == kNoEntry || !IsOwnResult(kExchange)) return 1;
  Tell("Nothing marked: JWC_TEMP.TXT already holds a result and no new %s came \n", kHostName);
  return 0;
}

// ---------------------------------------------------------------- closing

// Closes the work file; with replacing, as the result that is to replace the
// exchange file. Returns 0, or 1 when its last writes failed.
static int CloseWork(bool replacing) {
  int failed = run.isWriteFail;
  failed |= replacing ? CloseSynced(run.fpw, kExchange) : CloseFile(run.fpw);
  run.fpw = nullptr;
  return failed;
}

// Drops the work file after a failed read or write: what it holds is not a
// result. Returns the exit status 1.
static int Broken() {
  if (run.fpw != nullptr) fclose(run.fpw);
  run.fpw = nullptr;
  remove(kWork);
  return 1;
}

// Says that the file name could not be written. Returns the exit status 1.
static int WriteFailed(const char* name) {
  CannotFile("write", name, 1);
  return Broken();
}

// Leaves the work file holding only the overflow record: the host's records
// stay as they are. Returns the exit status 1.
static int Overflow() {
  NoteOverLimit(run.isStopped);
  if (run.fpw != nullptr) fclose(run.fpw);
  run.fpw = OpenFresh(kWork);
  if (run.fpw == nullptr) return WriteFailed(kWork);
  run.isStopped = run.isWriteFail = false;
  run.outLines = 0;
  // "he  " then the CP932 text for "too many elements".
  static const char kTooMany[] =
      "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B"
      "    MAX=%u\n";
  char line[64];
  int n = Format(line, sizeof line, kTooMany, static_cast<unsigned>(kRecordLimit));
  Out(line, static_cast<size_t>(n));
  return CloseWork(false) ? WriteFailed(kWork) : 1;
}

// ---------------------------------------------------------------- the run

// Prints the chain table as the first pass left it.
static void SayChains() {
  if (run.isTest != 2) return;
  Say("#  pattern(#1)end   Renzoku-line(iRLcnt)=%d\n", run.iRLcnt);
  for (int k = 0; k < 4; k++)
    Say("#      Hairetu  Renzoku[%d] [%.1f][%.6f]\n", k, run.Renzoku[k][0], run.Renzoku[k][1]);
}

// Runs both passes over the open exchange and work files, then the closing
// records. Returns 0, or 1 when the output stopped early.
static int Passes(unsigned jd_xmax) {
  // Path mode finds its paths after the second pass: the chain finder's pass
  // is made there only for the diagnostic lines it and the reader print.
  if (run.isPath && run.isTest <= 1) {
    run.iPattern = 1;
  } else {
    JW_PATTERN(jd_xmax, kRecordLimit);
    if (run.isReadFail) return 1;
    SayChains();
    run.iLine_cnt = 0;
    rewind(run.fp);
    rewind(run.fpw);
  }
  run.outLines = 0;
  Cnout(1);
  JW_PATTERN(jd_xmax, kRecordLimit);
  if (run.isPath) PathMarks();
  if (run.isStopped || run.isWriteFail || run.isReadFail) return 1;
  if (run.isTest == 3) {
    Say("# ------------------ main() Pattern1 end file closing ------------------ \n");
    Say("# jd_xmax= %d stepcnt= %d Error(%d)\n", static_cast<int>(jd_xmax), run.stepcnt, 0);
  }
  if (run.isTest == 1) {
    static const char kClosing[] =
        "# ------------------ main() Pattern1 end file closing ------------------ \n";
    Out(kClosing, sizeof kClosing - 1);
    char line[64];
    int n = Format(line, sizeof line, "#    jd_xmax= %d stepcnt= %d \n", static_cast<int>(jd_xmax),
                   run.stepcnt);
    Out(line, static_cast<size_t>(n));
  }
  IniZokusei();
  return run.isStopped || run.isWriteFail;
}

// Runs the command on the exchange file in the locked working folder. Returns
// the exit status: 0 after a complete run, 1 or -1 after a failure.
static int RunInFolder() {
  int status = 0;
  if (!TakeDrawing(&status)) return status;
  unsigned jd_xmax = 0;
  int copied = Tcopy(kExchange, kWork, &jd_xmax);
  if (copied == kTcopyFailed) return NoteNoExchange(kHostName, kExchange, -1);
  if (copied == kTcopyBroken) return Broken();
  if (run.isTest == 2) Say("#  copyed to JWC_TEMP.$$$ \n");
  run.fpw = OpenFresh(kWork);
  if (run.fpw == nullptr) return CannotFile("open", kWork, 1);
  if (jd_xmax > kRecordLimit) return Overflow();
  if (StationTableOpen() != 0) return Broken();
  run.fp = OpenRegular(kExchange);
  if (run.fp == nullptr) {
    CloseWork(false);
    return CannotFile("open", kExchange, 1);
  }
  int stopped = Passes(jd_xmax);
  fclose(run.fp);
  run.fp = nullptr;
  if (run.isReadFail) {
    CannotFile("read", kExchange, 1);
    return Broken();
  }
  if (run.isWriteFail) return WriteFailed(kWork);
  if (stopped) return Overflow();
  // Only a result on the disk may take the place of the host's records.
  if (CloseWork(run.isTest == 0)) return WriteFailed(kWork);
  if (StationTableCommit() != 0) return Broken();  // the table comes first: no result without it
  if (run.isTest == 0) {
    if (MoveOver(kWork, kExchange) != 0) {
      StationTableWithdraw();  // a table of marks the drawing does not get
      return CannotFile("write", kExchange, 1);
    }
    SyncFolder();
  }
  NoteNothingMarked();
  return 0;
}

// Returns status, or 1 when the diagnostic lines could not all be written.
static int StdoutChecked(int status) {
  if (fflush(stdout) == 0 && !ferror(stdout)) return status;
  Tell("Cannot write standard output \n");
  return status == 0 ? 1 : status;
}

// Runs the command on the exchange file in the working directory. Returns the
// exit status: 0 after a complete run, 1 or -1 after a failure.
int VeldranMain(int argc, char** argv) {
  if (!StdStreamsValid()) return 1;
  clearerr(stdout);
  if (AnswerRequest(argc, argv)) return StdoutChecked(0);  // --help, --version: no file touched
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' || argv[i][0] == '/') opt(argv[i]);
  SettleOptions();
  if (run.isTest == 2) Say("\n\n#### debug #### Cmd-Option read\n");
  FolderLock lock;
  int locked = LockFolder(&lock);
  if (locked == kLockBusy) {
    Tell("Busy: another run is working in this folder \n");
    return StdoutChecked(1);
  }
  if (locked == kLockRefused) {
    Tell("Cannot lock the folder: %s cannot be opened \n", kLockName);
    return StdoutChecked(1);
  }
  if (locked == kLockNone)
    Tell("Not locked: no run can lock this folder, so runs here at once are not kept apart \n");
  int status = RunInFolder();
  StationTableDrop();
  UnlockFolder(lock);
  return StdoutChecked(status);
}
