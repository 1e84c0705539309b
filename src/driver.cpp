// Command driver: the options, the exchange file's names, the two passes over
// it, and putting the result in its place. Nothing here ends the process: the
// exit status is returned to the entry point.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "numbers.h"
#include "run_state.h"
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

// Sets the settings from one option word such as "-p200" or "/M2".
void opt(const char* word) {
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
    case 'r':
      if (has && (whole == 0 || whole == 1)) run.isPath = whole;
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
      fputs("\n illegal Option.\n", stderr);
      break;
  }
  if (run.isTest > 2) printf("# --- command line option ---------------\n");
}

// ---------------------------------------------------------------- files

// Copies the text file src line by line into dst, at most kRecordLimit + 1
// lines. Returns the number of lines copied, or after saying which file
// failed: kTcopyFailed when one could not be opened, kTcopyBroken when the
// source could not be read or the copy not written.
unsigned Tcopy(const char* src, const char* dst) {
  FILE* in = fopen(src, "r");
  if (in == nullptr) {
    fprintf(stderr, "Cannot open file: %s \n", src);
    return kTcopyFailed;
  }
  FILE* out = fopen(dst, "w");
  if (out == nullptr) {
    fprintf(stderr, "Cannot open file: %s \n", dst);
    fclose(in);
    return kTcopyFailed;
  }
  LineReader lines = {in};
  char buf[kLineBytes + 1];
  unsigned count = 0;
  int unwritten = 0;
  size_t n;
  while (count <= kRecordLimit && (n = ReadLine(&lines, buf)) > 0) {
    count++;
    unwritten |= fwrite(buf, 1, n, out) != n;
  }
  unwritten |= fclose(out) != 0;
  int unread = ferror(in);
  fclose(in);
  if (unread) fprintf(stderr, "Cannot read file: %s \n", src);
  if (!unread && unwritten) fprintf(stderr, "Cannot write file: %s \n", dst);
  return unread || unwritten ? kTcopyBroken : count;
}

// Replaces the file to with the file from. Returns 0 on success.
static int ReplaceFile(const char* from, const char* to) {
#ifdef _WIN32
  // The C runtime's rename will not replace an existing file here.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
#else
  return rename(from, to);
#endif
}

// Gives the host's file its upper-case name through two intermediate names.
static void RenameExchange() {
  if (rename(kHostName, kStep1Name) != 0) return;
  rename(kStep1Name, kStep2Name);
  rename(kStep2Name, kExchange);
}

// Closes the work file. Returns 0, or 1 when its last writes failed.
static int CloseWork() {
  int failed = run.isWriteFail || ferror(run.fpw);
  failed |= fclose(run.fpw) != 0;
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
  fprintf(stderr, "Cannot write file: %s \n", name);
  return Broken();
}

// Leaves the work file holding only the overflow record: the host's records
// stay as they are. Returns the exit status 1.
static int Overflow() {
  NoteOverLimit(run.isStopped);
  if (run.fpw != nullptr) fclose(run.fpw);
  run.fpw = fopen(kWork, "w");
  if (run.fpw == nullptr) return WriteFailed(kWork);
  run.isStopped = run.isWriteFail = false;
  run.outLines = 0;
  // "he  " then the CP932 text for "too many elements".
  static const char kTooMany[] =
      "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B"
      "    MAX=%u\n";
  char line[64];
  int n = snprintf(line, sizeof line, kTooMany, static_cast<unsigned>(kRecordLimit));
  Out(line, static_cast<size_t>(n));
  return CloseWork() ? WriteFailed(kWork) : 1;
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
  JW_PATTERN(jd_xmax, kRecordLimit);
  if (run.isReadFail) return 1;
  SayChains();
  run.iLine_cnt = 0;
  rewind(run.fp);
  rewind(run.fpw);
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
    int n = snprintf(line, sizeof line, "#    jd_xmax= %d stepcnt= %d \n",
                     static_cast<int>(jd_xmax), run.stepcnt);
    Out(line, static_cast<size_t>(n));
  }
  IniZokusei();
  return run.isStopped || run.isWriteFail;
}

// Runs the command on the exchange file in the working directory. Returns the
// exit status: 0 after a complete run, 1 or -1 after a failure.
int VeldranMain(int argc, char** argv) {
  int status;
  if (AnswerRequest(argc, argv, &status)) return status;  // --help, --version: no file touched
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' || argv[i][0] == '/') opt(argv[i]);
  if (run.isTest == 2) Say("\n\n#### debug #### Cmd-Option read\n");
  RenameExchange();
  unsigned jd_xmax = Tcopy(kExchange, kWork);
  if (jd_xmax == kTcopyFailed) return -1;
  if (jd_xmax == kTcopyBroken) return Broken();
  if (run.isTest == 2) Say("#  copyed to JWC_TEMP.$$$ \n");
  run.fpw = fopen(kWork, "w");
  if (run.fpw == nullptr) {
    fprintf(stderr, "Cannot open file: %s \n", kWork);
    return 1;
  }
  if (jd_xmax > kRecordLimit) return Overflow();
  run.fp = fopen(kExchange, "r");
  if (run.fp == nullptr) {
    fprintf(stderr, "Cannot open file: %s \n", kExchange);
    CloseWork();
    return 1;
  }
  int stopped = Passes(jd_xmax);
  fclose(run.fp);
  run.fp = nullptr;
  if (run.isReadFail) {
    fprintf(stderr, "Cannot read file: %s \n", kExchange);
    return Broken();
  }
  if (run.isWriteFail) return WriteFailed(kWork);
  if (stopped) return Overflow();
  if (CloseWork()) return WriteFailed(kWork);
  if (run.isTest == 0 && ReplaceFile(kWork, kExchange) != 0) {
    fprintf(stderr, "Cannot write file: %s \n", kExchange);
    return 1;
  }
  NoteNothingMarked();
  return 0;
}
