// Exchange-file reading: the file's text read once, then one pass over its
// records at a time, each taken by its kind (KindOf), keeping what later
// steps need, echoing the records that must survive and handing segments to
// the pass.
#include "reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chains.h"
#include "paths.h"
#include "record_text.h"
#include "report.h"
#include "run_state.h"
#include "writers.h"

// ---------------------------------------------------------------- lines

// Returns the length of the line unit at the start of [at, end): up to and
// including its line end, at most kLineBytes; with `whole`, 0 when the text
// ends before the unit does (more of the file may follow).
static size_t UnitAt(const char* at, const char* end, bool whole) {
  size_t left = static_cast<size_t>(end - at), unit = kLineBytes, room = left < unit ? left : unit;
  const char* nl = static_cast<const char*>(memchr(at, '\n', room));
  if (nl != nullptr) return static_cast<size_t>(nl - at) + 1;
  return whole && left < unit ? 0 : room;
}

int ReadText(FILE* f, unsigned most, std::string* text, unsigned* units) {
  char block[65536];
  size_t counted = 0;  // the bytes of the units counted
  text->clear();
  *units = 0;
  // Room for the whole file at once, up to the most that `most` units hold:
  // the text is held once, not grown through copies.
  long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  rewind(f);
  double room = (static_cast<double>(most) + 1) * kLineBytes;
  if (size > 0) text->reserve(static_cast<size_t>(std::min(static_cast<double>(size), room)));
  for (size_t got; *units <= most && (got = fread(block, 1, sizeof block, f)) > 0;) {
    text->append(block, got);
    const char* end = text->data() + text->size();
    for (size_t n; *units <= most && (n = UnitAt(text->data() + counted, end, true)) > 0;)
      counted += n, ++*units;
  }
  if (ferror(f)) return 1;
  if (*units <= most && counted < text->size()) ++*units;  // the last line, without its end
  return 0;
}

size_t ReadLine(LineReader* r, char* buf) {
  size_t n = r->at < r->end ? UnitAt(r->at, r->end, false) : 0;
  memcpy(buf, r->at, n);
  r->at += n;
  buf[n] = '\0';
  return n;
}

// ---------------------------------------------------------------- records

// Keeps the first value of an attribute that the exchange file carries.
static void FirstSeen(int* first, int value) {
  if (*first == kUnmet) *first = value;
}

// Hands a segment with distinct ends to the pass in force: the chain
// finder's, the chain walk's or path mode's. A value that does not read
// keeps the one the segment before had.
static void Segment(const char* buf, unsigned record, const Options& o) {
  const char* p = buf + 1;
  Seg& s = run.seg;
  ScanReal(&p, &s.x1) && ScanReal(&p, &s.y1) && ScanReal(&p, &s.x2) && ScanReal(&p, &s.y2);
  if (s.x1 == s.x2 && s.y1 == s.y2) return;
  run.iLine_cnt++;
  run.stepcnt = 3;
  if (run.iPattern == 0)
    FileSegment(record, o.level);
  else if (run.iPattern == 1 && o.pathMode)
    PathSegment(record);
  else if (run.iPattern == 1)
    WalkSegment(record, o);
}

static void TextTypeRecord(const char* buf) {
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
// "hpNln" marks the header's end and carries nothing the run uses.
static void HpPoint(const char* buf, int level) {
  const char* p = buf + 2;
  int index;
  char kind = buf[3];
  if (kind == 'l') {
    if (buf[4] == 'n') run.stepcnt = 2;
    return;
  }
  if (kind != ' ' && kind != '+' && kind != '-' && kind != '/') return;
  if (!ScanInt(&p, &index) || index < 0 || index > kHpMax) return;
  p = buf + (kind == ' ' ? 3 : 4);
  if (ScanReal(&p, &run.PX[index])) {
    run.isHpSet[index] = true;
    ScanReal(&p, &run.PY[index]);
  }
  if (level != 3 || kind == '+') return;
  const char* form = kind == ' '   ? "##  hp%d   %.6f %.6f \n"
                     : kind == '-' ? "##  hp%d-  %.6f %.6f \n"
                                   : "##  hp%d/  %.6f %.6f \n";
  Say(form, index, run.PX[index], run.PY[index]);
}

// Header records: "hq", "hp", the scale table and the text-size tables.
static void Header(const char* buf, RecordKind kind, int level) {
  switch (kind) {
    case kHqRecord:
      run.stepcnt = 1;
      return;
    case kHpRecord:
      HpPoint(buf, level);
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

// A circle record, which path mode takes in its marking pass. An eighth
// value tells a circle record that is neither a circle nor an arc.
static void CircleRecord(const char* buf, unsigned record, int pathMode) {
  double v[8];
  int got = ScanReals(buf + 2, v, 8);
  if (pathMode && run.iPattern == 1) PathCircle(record, v, got);
}

// Handles one record of the given kind; the kinds whose values nothing uses
// are passed over.
static void Dispatch(const char* buf, RecordKind kind, unsigned record, const Options& o) {
  switch (kind) {
    case kSegmentRecord:
      Segment(buf, record, o);
      return;
    case kTextTypeRecord:
      TextTypeRecord(buf);
      return;
    case kHqRecord:
    case kHpRecord:
    case kScaleRecord:
    case kTextWidthsRecord:
    case kTextHeightsRecord:
    case kTextSpacingsRecord:
    case kTextColoursRecord:
      Header(buf, kind, o.level);
      return;
    case kGroupRecord:
    case kLayerRecord:
    case kLineTypeRecord:
    case kLineColourRecord:
    case kPnRecord:
      Attribute(buf, kind);
      return;
    case kCircleRecord:
      CircleRecord(buf, record, o.pathMode);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- the pass

int PickedPoint(double* x, double* y) {
  for (int k = 0; k <= kHpMax; k++) {
    if (!run.isHpSet[k]) continue;
    *x = run.PX[k];
    *y = run.PY[k];
    return 1;
  }
  return 0;
}

// The tail of a long physical line, what follows its first line unit, is
// never a record of its own: it follows its record into the output, or is
// dropped with it.
void ReadPass(const std::string& text, unsigned units, const Options& o) {
  LineReader lines = {text.data(), text.data() + text.size()};
  // NUL bytes follow each line unit, so that a record handler reading at a
  // fixed place past the end of a short record finds nothing there.
  char buf[kLineBytes + kPastEnd];
  bool echoing = run.iPattern != 0;  // the chain finder's pass writes nothing
  run.isLineOpen = false;
  for (unsigned record = 0;; record++) {
    size_t n = ReadLine(&lines, buf);
    if (n == 0) break;
    memset(buf + n, 0, kPastEnd);
    if (o.level == 5) {
      Say("## ---- JW_PATTERN()  jwc_temp.txt processing --------\n");
      Say("##  jd_x=%u/%u : jd_x/jd_xmax  jd_limit=%u\n", record, units,
          static_cast<unsigned>(kRecordLimit));
      Say("##  buf=(%s)\n", buf);
    }
    if (run.isLineOpen) {
      if (run.isLineKept) Out(buf, n);  // a tail goes where its record goes
    } else {
      RecordKind kind = KindOf(buf);
      run.isLineKept = echoing && IsKept(kind);
      if (run.isLineKept) Out(buf, n);
      Dispatch(buf, kind, record, o);
    }
    run.isLineOpen = buf[n - 1] != '\n';
    if (OutputStopped()) break;
  }
  // A kept record that ends the file without its line end still gets one,
  // so that the records after it stay records of their own.
  if (run.isLineOpen && run.isLineKept) Out("\n", 1);
  run.iPattern++;
}
