// Command driver: the run's order and the file protocol. The options, the
// lock, finding and taking the drawing, reading its text, the marking stage,
// the closing records, writing the work file and putting the result and its
// companions in place. Nothing here ends the process: the exit status is
// returned to the entry point.
#include "driver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files.h"
#include "marking.h"
#include "options.h"
#include "output.h"
#include "reader.h"
#include "record_text.h"
#include "report.h"
#include "stations.h"
#include "usage.h"
#include "writers.h"

static const char kHostName[] = "jwc_temp.txt";
static const char kStep1Name[] = "JWC_x2x2.$$";
static const char kStep2Name[] = "JWC_x2x2.$$$";
static const char kExchange[] = "JWC_TEMP.TXT";
static const char kWork[] = "JWC_TEMP.$$$";

// ---------------------------------------------------------------- files

// Says that name holds no plain file, which the run leaves as it is. Returns
// the exit status 1.
static int NotPlain(const char* name) {
  Tell("Not a plain file: %s \n", name);
  return 1;
}

// Gives the host's new file, a plain file, its upper-case name through two
// intermediate names, each renaming replacing what an earlier run left.
// Returns 0, or 1 after saying where the host's records are: moved back to
// the host's name, or left under the intermediate name the message gives.
static int RenameExchange() {
  static const char* const kNames[] = {kHostName, kStep1Name, kStep2Name, kExchange};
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
  if (IsKept(KindOf(line))) return 1;
  for (const char* lead : kMarkLeads)
    if (strncmp(line, lead, strlen(lead)) == 0) return 1;
  return 0;
}

// Returns 1 when the last lines of a result, the oldest of last[] first,
// are the restore records that end it and every line before them (count in
// all, the first one that is none of the body's at firstOther) is the body's.
static int ResultTail(char last[][16], unsigned count, unsigned firstOther) {
  unsigned records = strncmp(last[4], kRestoreKeys[4].key, 2) == 0 ? 5 : 4;
  if (count < records + 1 || firstOther < count - records) return 0;
  for (unsigned k = 0; k < records; k++)
    if (!RestoreRecord(last[5 - records + k], kRestoreKeys[k].key, kRestoreKeys[k].hex)) return 0;
  return 1;
}

// Returns 1 when the text is a result of this command as a complete run
// leaves it.
static int IsOwnText(const std::string& text) {
  LineReader lines = {text.data(), text.data() + text.size()};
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
  return own && lineStart && ResultTail(last, count, firstOther);
}

// Returns 1 when the file name holds a result of this command as a complete
// run leaves it.
static int IsOwnResult(const char* name) {
  FILE* in = OpenRegular(name);
  if (in == nullptr) return 0;
  std::string text;
  unsigned units;
  int unread = ReadText(in, ~0u - 1, &text, &units);
  fclose(in);
  return !unread && IsOwnText(text);
}

// ---------------------------------------------------------------- companions
// The files written beside the result (stations.h): each stays under its
// working name until the result is in place and is then renamed after it,
// so that no table ever stands beside a drawing without its marks. A run
// that marks removes the earlier ones before its drawing takes the name
// JWC_TEMP.TXT.

// Says that name cannot be written, and why where another program holds it.
// Returns the exit status 1.
static int CannotWrite(const char* name, int held) {
  if (!held) return CannotFile("write", name, 1);
  Tell("Cannot write file: %s (open in another program? close it and run again) \n", name);
  return 1;
}

// Removes what earlier runs left under the companions' names, before the
// drawing of a run that marks takes its name. A folder or link there is no
// earlier file, and stays unless this run must write the name. Returns 0, or
// 1 after saying which name cannot be cleared; nothing is moved then.
static int ClearCompanions(const Options& o) {
  for (int f = 0; f < kStaFiles; f++) {
    for (const char* name : {BesideName(f), BesideWork(f)}) {
      Entry e = EntryOf(name);
      int removed = e.kind == kNoEntry ? 0 : RemoveFile(name);
      if (removed == 0 || (e.kind != kPlainFile && !BesideWanted(o, f))) continue;
      return CannotWrite(BesideName(f), removed == kRemoveHeld);
    }
  }
  return 0;
}

// Renames every companion this run left under its working name, once the
// result is in place. Returns 0, or 1 after saying which could not be
// renamed: it stays under its working name, for the next start to complete.
static int PlaceCompanions() {
  int failed = 0, moved = 0;
  for (int f = 0; f < kStaFiles; f++) {
    if (EntryOf(BesideWork(f)).kind != kPlainFile) continue;
    int how = MoveOver(BesideWork(f), BesideName(f));
    if (how == 0) moved = 1;
    if (how != 0) failed = CannotWrite(BesideName(f), EntryOf(BesideName(f)).kind == kPlainFile);
  }
  if (moved) SyncFolder();
  return failed;
}

// Puts in place each companion that a run stopped after renaming its result
// left under its working name, beside that result and belonging to it by its
// content. Returns 0, or 1 after saying which could not be renamed.
static int CompleteCompanions() {
  int failed = 0, moved = 0;
  for (int f = 0; f < kStaFiles; f++) {
    const char *name = BesideName(f), *work = BesideWork(f);
    if (EntryOf(name).kind != kNoEntry || EntryOf(work).kind != kPlainFile ||
        !BesideOfResult(f, kExchange))
      continue;
    if (MoveOver(work, name) != 0) {
      failed = CannotWrite(name, 0);
      continue;
    }
    moved = 1;
    Tell("Note: %s put in place beside the result, from the %s a stopped run left \n", name, work);
  }
  if (moved) SyncFolder();
  return failed;
}

// ---------------------------------------------------------------- the drawing

// Where this run's drawing is, found before anything is moved.
enum {
  kNoDrawing,   // no file under any of its names
  kHostFile,    // the host's new jwc_temp.txt
  kInPlace,     // a JWC_TEMP.TXT that is no result of this command: the host wrote it there
  kLeftFirst,   // none of those: a stopped run's drawing under JWC_x2x2.$$
  kLeftSecond,  // under JWC_x2x2.$$$ (a later run's first renaming replaces $$, so $$ is newer)
  kOwnResult    // nothing new: JWC_TEMP.TXT holds a result of this command
};

// Returns where this run's drawing is, by the files' kinds and contents,
// whatever their times; -1 after saying that the host's name, or in its
// absence JWC_TEMP.TXT, holds no plain file.
static int FindDrawing() {
  // Where the two names are one, a file listed as JWC_TEMP.TXT is no new one.
  Entry host = EntryOf(kHostName);
  if (host.kind != kNoEntry && !ListedAs(kHostName, kExchange)) {
    // Whatever is no file of its own (a link, FIFO, device, folder) would
    // take the drawing's place on its way: it is not moved at all.
    if (host.kind == kPlainFile) return kHostFile;
    NotPlain(kHostName);
    return -1;
  }
  Entry drawing = EntryOf(kExchange);
  if (drawing.kind == kOtherEntry) {
    NotPlain(kExchange);
    return -1;
  }
  if (drawing.kind == kPlainFile && !IsOwnResult(kExchange)) return kInPlace;
  if (EntryOf(kStep1Name).kind == kPlainFile) return kLeftFirst;
  if (EntryOf(kStep2Name).kind == kPlainFile) return kLeftSecond;
  return drawing.kind == kPlainFile ? kOwnResult : kNoDrawing;
}

// Removes the leftover name, an earlier drawing than the one marked, which
// a later start would otherwise take for a stopped run's. Returns 0, or 1
// after saying it cannot be removed.
static int DropStale(const char* name) {
  if (EntryOf(name).kind != kPlainFile) return 0;
  if (RemoveFile(name) != 0) return CannotFile("remove", name, 1);
  Tell("Note: %s removed: an earlier drawing a stopped run left \n", name);
  return 0;
}

// Gives the drawing found at from the name JWC_TEMP.TXT; at diagnostic level
// 0 the leftovers it supersedes go first. Returns 0, or 1 after saying what
// could not be renamed or removed.
static int TakeDrawing(int from, int level) {
  bool marking = level == 0;
  switch (from) {
    case kHostFile:
      return RenameExchange();
    case kInPlace:
      return marking && (DropStale(kStep1Name) != 0 || DropStale(kStep2Name) != 0);
    case kLeftFirst:
      if (marking && DropStale(kStep2Name) != 0) return 1;
      break;
    case kLeftSecond:
      break;
    default:
      return 0;
  }
  const char* left = from == kLeftFirst ? kStep1Name : kStep2Name;
  if (MoveOver(left, kExchange) != 0) return CannotFile("rename", left, 1);
  Tell("Note: marking the drawing a stopped run left in %s \n", left);
  return 0;
}

// Finds the drawing of this run and gives it the name JWC_TEMP.TXT, the
// companions of an earlier result removed first at diagnostic level 0.
// Returns 1 when the run goes on with it (or with no file at all, which the
// read reports); 0 when the run ends here with *status, having said why:
// a name holds no plain file, a file cannot be renamed or removed, or there
// is nothing new to mark.
static int TakeNewDrawing(const Options& o, int* status) {
  int from = FindDrawing();
  *status = 1;
  if (from < 0) return 0;
  if (from == kOwnResult) {
    *status = o.level == 0 ? CompleteCompanions() : 0;
    Tell("Nothing marked: JWC_TEMP.TXT already holds a result and no new %s came \n", kHostName);
    return 0;
  }
  if (from != kNoDrawing && o.level == 0 && ClearCompanions(o) != 0) return 0;
  *status = TakeDrawing(from, o.level);
  return *status == 0;
}

// ---------------------------------------------------------------- closing

// Writes the output into the work file and closes it; with replacing, as the
// result that is to replace the exchange file. Returns 0, or 1 when the
// write or the close failed.
static int CloseWork(FILE* work, const Output& out, bool replacing) {
  int failed = WriteOutput(work, out);
  failed |= replacing ? CloseSynced(work, kExchange) : CloseFile(work);
  return failed;
}

// Drops the work file, still open where work is not null, after a failed
// read or write: what it holds is not a result. Returns the exit status 1.
static int Broken(FILE* work) {
  if (work != nullptr) fclose(work);
  remove(kWork);
  return 1;
}

// Says that the file name could not be written, then drops the work file.
// Returns the exit status 1.
static int WriteFailed(const char* name, FILE* work) {
  CannotFile("write", name, 1);
  return Broken(work);
}

// Closes the work file, still empty, holding only the overflow record: the
// host's records stay as they are. Returns the exit status 1.
static int Overflow(FILE* work, bool inResult) {
  NoteOverLimit(inResult);
  // "he  " then the CP932 text for "too many elements".
  static const char kTooMany[] =
      "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B"
      "    MAX=%u\n";
  char line[64];
  int n = Format(line, sizeof line, kTooMany, static_cast<unsigned>(kRecordLimit));
  Output over;
  Out(&over, line, static_cast<size_t>(n));
  return CloseWork(work, over, false) ? WriteFailed(kWork, nullptr) : 1;
}

// ---------------------------------------------------------------- the result

// Takes the closing records into out: at level 1 the two closing comment
// lines, then the restore records; level 3 prints its closing lines.
static void Closing(unsigned units, int level, const Drawing& d, Output* out) {
  if (level == 3) {
    Say(*out, "# ------------------ main() Pattern1 end file closing ------------------ \n");
    Say(*out, "# jd_xmax= %d stepcnt= %d Error(%d)\n", static_cast<int>(units), d.lastKind, 0);
  }
  if (level == 1) {
    static const char kClosing[] =
        "# ------------------ main() Pattern1 end file closing ------------------ \n";
    Out(out, kClosing, sizeof kClosing - 1);
    char line[64];
    int n = Format(line, sizeof line, "#    jd_xmax= %d stepcnt= %d \n", static_cast<int>(units),
                   d.lastKind);
    Out(out, line, static_cast<size_t>(n));
  }
  RestoreRecords(out, d.first);
}

// Reads the exchange file's text whole into *text, at most one line unit
// past the record limit, counting its units into *units, with the work file
// made fresh for the result and left open in *work. Returns 0, or the exit
// status after saying what failed: -1 when either file cannot be opened, 1
// when the read failed.
static int ReadExchange(std::string* text, unsigned* units, FILE** work) {
  FILE* in = OpenRegular(kExchange);
  if (in == nullptr) {
    CannotFile("open", kExchange, 0);
    return NoteNoExchange(kHostName, kExchange, -1);
  }
  *work = OpenFresh(kWork);
  if (*work == nullptr) {
    fclose(in);
    return CannotFile("open", kWork, -1);
  }
  int unread = ReadText(in, kRecordLimit, text, units);
  fclose(in);
  if (!unread) return 0;
  CannotFile("read", kExchange, 1);
  Broken(*work);
  *work = nullptr;
  return 1;
}

// Runs the command on the exchange file in the locked working folder, the
// files beside the result opened in files. Returns the exit status: 0 after
// a complete run, 1 or -1 after a failure.
static int RunInFolder(const Options& o, BesideFiles* files) {
  int status = 0;
  if (!TakeNewDrawing(o, &status)) return status;
  std::string text;
  unsigned units = 0;
  FILE* work = nullptr;
  status = ReadExchange(&text, &units, &work);
  if (status != 0) return status;
  if (o.level == 2) Print("#  copyed to JWC_TEMP.$$$ \n");
  if (units > kRecordLimit) return Overflow(work, false);
  if (StationTableOpen(o, files) != 0) return Broken(work);
  Marked m = o.pathMode ? MarkPaths(text, units, o, files) : MarkChains(text, units, o);
  if (!OutputStopped(m.out)) Closing(units, o.level, m.drawing, &m.out);
  const Output& out = m.out;
  if (out.isBroken) return WriteFailed(kWork, work);
  if (out.isStopped) return Overflow(work, true);
  // Only a result on the disk may take the place of the host's records.
  if (CloseWork(work, out, o.level == 0)) return WriteFailed(kWork, nullptr);
  if (StationTableCommit(o, files, out.marks) != 0) return Broken(nullptr);
  if (o.level == 0) {
    // The result first, then the files beside it: a stop between leaves the
    // result with them still under their working names.
    if (MoveOver(kWork, kExchange) != 0) return CannotFile("write", kExchange, 1);
    SyncFolder();
    status = PlaceCompanions();
  }
  NoteNothingMarked(o, out.marks, m.why);
  return status;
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
  // Said on whatever standard error the run has: never a status without a word.
  if (!StdStreamsValid()) return CannotFile("open", kNullDevice, 1);
  clearerr(stdout);
  if (AnswerRequest(argc, argv)) return StdoutChecked(0);  // --help, --version: no file touched
  const Options o = ReadOptions(argc, argv);
  if (o.level == 2) Print("\n\n#### debug #### Cmd-Option read\n");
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
  BesideFiles files;
  int status = RunInFolder(o, &files);
  StationTableDrop(&files);
  UnlockFolder(lock);
  return StdoutChecked(status);
}
