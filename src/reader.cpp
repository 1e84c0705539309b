// Exchange-file reading: one pass over the host's records, each taken by its
// kind (KindOf), keeping what later steps need, echoing the records that must
// survive and handing segments to the pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record_text.h"
#include "run_state.h"
#include "veldran.h"

// ---------------------------------------------------------------- lines

// Fills the reader's block with the next bytes of its file. Returns 0 at the
// end of the file or on a read error (which the file's error flag keeps).
static int Refill(LineReader* r) {
  r->at = 0;
  r->end = fread(r->block, 1, sizeof r->block, r->in);
  return r->end > 0;
}

// Reads one line unit: at most kLineBytes bytes, up to and including the line
// end, into buf (which holds kLineBytes + 1). Returns the number of bytes
// read, 0 at the end of the file or on a read error. NUL bytes are kept.
size_t ReadLine(LineReader* r, char* buf) {
  size_t n = 0;
  while (n < kLineBytes && (r->at < r->end || Refill(r))) {
    const char* from = r->block + r->at;
    size_t room = kLineBytes - n < r->end - r->at ? kLineBytes - n : r->end - r->at;
    const char* nl = static_cast<const char*>(memchr(from, '\n', room));
    size_t take = nl != nullptr ? static_cast<size_t>(nl - from) + 1 : room;
    memcpy(buf + n, from, take);
    n += take;
    r->at += take;
    if (nl != nullptr) break;
  }
  buf[n] = '\0';
  return n;
}

// Reads a text record's four numbers and its string, the string cut to 127
// bytes. Returns how many of the five converted. Nothing uses the values.
static int ScanText(const char* p) {
  double num[4];
  char text[128];
  int got = 0;
  while (got < 4 && ScanReal(&p, &num[got])) got++;
  while (IsSpace(*p)) p++;
  if (got < 4 || *p++ != '"') return got;
  while (IsSpace(*p)) p++;
  size_t n = 0;
  while (n < sizeof text - 1 && p[n] != '\0' && !IsSpace(p[n])) {
    text[n] = p[n];
    n++;
  }
  text[n] = '\0';
  return n > 0 ? 5 : 4;
}

// ---------------------------------------------------------------- records

// Keeps the first value of an attribute that the exchange file carries.
static void FirstSeen(int* first, int value) {
  if (*first == kUnmet) *first = value;
}

static void Segment(const char* buf, unsigned jd_x) {
  const char* p = buf + 1;
  ScanReal(&p, &run.ILINEx1) && ScanReal(&p, &run.ILINEy1) && ScanReal(&p, &run.ILINEx2) &&
      ScanReal(&p, &run.ILINEy2);
  if (run.ILINEx1 == run.ILINEx2 && run.ILINEy1 == run.ILINEy2) return;
  run.iLine_cnt++;
  run.stepcnt = 3;
  LINE_PRO(jd_x);
}

static void TextType(const char* buf) {
  if (buf[2] == '"') return;
  if (buf[2] != '0') {
    const char* p = buf + 2;
    ScanInt(&p, &run.MOJIS);
    FirstSeen(&run.MOJISi, run.MOJIS);
    return;
  }
  run.MOJIS = 0;
  const char* p = buf + 3;
  ScanReal(&p, &run.MOJI_W[0]) && ScanReal(&p, &run.MOJI_H[0]) && ScanReal(&p, &run.MOJI_D[0]) &&
      ScanInt(&p, &run.MOJI_C[0]);
  if (run.MOJISi != kUnmet) return;
  run.MOJISi = 0;
  run.MOJIWi = run.MOJI_W[0];
  run.MOJIHi = run.MOJI_H[0];
  run.MOJIDi = run.MOJI_D[0];
  run.MOJICi = run.MOJI_C[0];
}

// An "hp" point: index at position 3, kind at position 4, point after it.
static void HpPoint(const char* buf) {
  const char* p = buf + 2;
  int index;
  char kind = buf[3];
  if (kind == 'l') {
    if (buf[4] != 'n') return;
    double pt[2];
    ScanInt(&p, &index);
    ScanReals(buf + 5, pt, 2);
    run.stepcnt = 2;
    return;
  }
  if (kind != ' ' && kind != '+' && kind != '-' && kind != '/') return;
  if (!ScanInt(&p, &index) || index < 0 || index > kHpMax) return;
  p = buf + (kind == ' ' ? 3 : 4);
  if (ScanReal(&p, &run.PX[index])) {
    run.isHpSet[index] = true;
    ScanReal(&p, &run.PY[index]);
  }
  if (run.isTest != 3 || kind == '+') return;
  const char* form = kind == ' '   ? "##  hp%d   %.6f %.6f \n"
                     : kind == '-' ? "##  hp%d-  %.6f %.6f \n"
                                   : "##  hp%d/  %.6f %.6f \n";
  Say(form, index, run.PX[index], run.PY[index]);
}

// Header records: "hq", "hp", the scale table and the text-size tables.
static void Header(const char* buf, RecordKind kind) {
  switch (kind) {
    case kHqRecord:
      run.stepcnt = 1;
      return;
    case kHpRecord:
      HpPoint(buf);
      return;
    case kScaleRecord:
      ScanReals(buf + 3, run.G_SCALE, kGroups);
      return;
    case kTextWidthsRecord:
      ScanReals(buf + 4, run.MOJI_W + 1, 10);
      return;
    case kTextHeightsRecord:
      ScanReals(buf + 4, run.MOJI_H + 1, 10);
      return;
    case kTextSpacingsRecord:
      ScanReals(buf + 4, run.MOJI_D + 1, 10);
      return;
    case kTextColoursRecord:
    default:
      ScanInts(buf + 4, run.MOJI_C + 1, 10);
      return;
  }
}

// The line attributes and "pn", each kept as it is first met.
static void Attribute(const char* buf, RecordKind kind) {
  const char* p = buf + 2;
  switch (kind) {
    case kGroupRecord:
      ScanHex(&p, &run.GROUP);
      FirstSeen(&run.GROUPi, run.GROUP);
      return;
    case kLayerRecord:
      ScanHex(&p, &run.LAYER);
      FirstSeen(&run.LAYERi, run.LAYER);
      return;
    case kLineTypeRecord:
      ScanInt(&p, &run.TYPE);
      FirstSeen(&run.TYPEi, run.TYPE);
      return;
    case kLineColourRecord:
      ScanInt(&p, &run.COLOR);
      FirstSeen(&run.COLORi, run.COLOR);
      return;
    case kPnRecord:
    default:
      ScanHex(&p, &run.TENS);
      FirstSeen(&run.TENSi, run.TENS);
      return;
  }
}

// Records whose values nothing uses, read and dropped, and circles, which
// path mode takes in its second pass. An eighth value tells a circle record
// that is neither a circle nor an arc.
static void Dropped(const char* buf, RecordKind kind, unsigned jd_x) {
  const char* p = buf + 2;
  double num[8];
  int n;
  switch (kind) {
    case kCcRecord:
      ScanInt(&p, &n);
      return;
    case kCircleRecord: {
      int got = ScanReals(p, num, 8);
      if (run.isPath && run.iPattern == 1) PathCircle(jd_x, num, got);
      return;
    }
    case kTextRecord:
      ScanText(p);
      return;
    case kPointRecord:
      ScanReals(p, num, 2);
      return;
    case kZRecord:
    default:
      p = buf + 1;
      ScanInt(&p, &n);
      return;
  }
}

// Handles one record of the given kind.
static void Dispatch(const char* buf, RecordKind kind, unsigned jd_x) {
  switch (kind) {
    case kSegmentRecord:
      Segment(buf, jd_x);
      return;
    case kCommentRecord:
    case kPlRecord:
      PLreset();
      return;
    case kTextTypeRecord:
      TextType(buf);
      return;
    case kHqRecord:
    case kHpRecord:
    case kScaleRecord:
    case kTextWidthsRecord:
    case kTextHeightsRecord:
    case kTextSpacingsRecord:
    case kTextColoursRecord:
      Header(buf, kind);
      return;
    case kGroupRecord:
    case kLayerRecord:
    case kLineTypeRecord:
    case kLineColourRecord:
    case kPnRecord:
      Attribute(buf, kind);
      return;
    case kCcRecord:
    case kCircleRecord:
    case kTextRecord:
    case kPointRecord:
    case kZRecord:
      Dropped(buf, kind, jd_x);
      return;
    case kBzRecord:
    case kOtherRecord:
      return;
  }
}

// ---------------------------------------------------------------- the pass

// Calls the work of the pass that is running for one segment record.
void LINE_PRO(unsigned jd_x) {
  if (run.iPattern == 0)
    PRE_LINE(jd_x);
  else if (run.iPattern == 1 && run.isPath)
    PathSegment(jd_x);
  else if (run.iPattern == 1)
    VELDRAN(jd_x);
}

// Returns 1 and sets *x and *y to the point the user picked, in the lowest
// "hp" slot that a point record stored into; returns 0 when there is none.
int PickedPoint(double* x, double* y) {
  for (int k = 0; k <= kHpMax; k++) {
    if (!run.isHpSet[k]) continue;
    *x = run.PX[k];
    *y = run.PY[k];
    return 1;
  }
  return 0;
}

// Clears bookkeeping that nothing reads; kept as the hook the records call.
void PLreset() {}

// Reads the exchange file from its current position, at most jd_limit lines.
// The tail of a long physical line, what follows its first line unit, is
// never a record of its own: it follows its record into the output, or is
// dropped with it. Returns 0.
int JW_PATTERN(unsigned jd_xmax, unsigned jd_limit) {
  LineReader lines = {run.fp};
  // NUL bytes follow each line unit, so that a record handler reading at a
  // fixed place past the end of a short record finds nothing there.
  char buf[kLineBytes + kPastEnd];
  run.isLineOpen = false;
  for (unsigned jd_x = 0; jd_x != jd_limit; jd_x++) {
    size_t n = ReadLine(&lines, buf);
    if (n == 0) {
      run.isReadFail = ferror(run.fp) != 0;
      break;
    }
    memset(buf + n, 0, kPastEnd);
    if (run.isTest == 5) {
      Say("## ---- JW_PATTERN()  jwc_temp.txt processing --------\n");
      Say("##  jd_x=%u/%u : jd_x/jd_xmax  jd_limit=%u\n", jd_x, jd_xmax, jd_limit);
      Say("##  buf=(%s)\n", buf);
    }
    if (run.isLineOpen) {
      if (run.isLineKept) Out(buf, n);  // a tail goes where its record goes
    } else {
      RecordKind kind = KindOf(buf);
      run.isLineKept = IsKept(kind);
      if (run.isLineKept) Out(buf, n);
      Dispatch(buf, kind, jd_x);
    }
    run.isLineOpen = buf[n - 1] != '\n';
    if (run.isStopped || run.isWriteFail) break;
  }
  // A kept record that ends the file without its line end still gets one,
  // so that the records after it stay records of their own.
  if (run.isLineOpen && run.isLineKept) Out("\n", 1);
  run.iPattern++;
  return 0;
}
