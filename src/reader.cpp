// Exchange-file reading: the file's text read once, then one pass over its
// records at a time, each taken by its kind (KindOf), keeping what later
// steps need, echoing the records that must survive and handing segments to
// the pass.
#include "reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "record_text.h"
#include "report.h"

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

// Reads a segment record into the drawing and hands a segment with distinct
// ends to the pass. A value that does not read keeps the one the segment
// before had.
static void Segment(const char* buf, unsigned record, Drawing* d, const SegmentPass& pass) {
  const char* p = buf + 1;
  Seg& s = d->seg;
  ScanReal(&p, &s.x1) && ScanReal(&p, &s.y1) && ScanReal(&p, &s.x2) && ScanReal(&p, &s.y2);
  if (s.x1 == s.x2 && s.y1 == s.y2) return;
  d->segments++;
  d->lastKind = 3;
  pass.segment(pass.state, record, *d);
}

// A text-type record: "cnN", or "cn0 w h d c" with the sizes of type 0.
static void TextTypeRecord(const char* buf, Drawing* d) {
  if (buf[2] == '"') return;
  if (buf[2] != '0') {
    const char* p = buf + 2;
    ScanInt(&p, &d->textType);
    FirstSeen(&d->first.textType, d->textType);
    return;
  }
  d->textType = 0;
  const char* p = buf + 3;
  ScanReal(&p, &d->textWidth[0]) && ScanReal(&p, &d->textHeight[0]) &&
      ScanReal(&p, &d->textSpacing[0]) && ScanInt(&p, &d->textColour[0]);
  if (d->first.textType != kUnmet) return;
  d->first.textType = 0;
  d->first.textWidth = d->textWidth[0];
  d->first.textHeight = d->textHeight[0];
  d->first.textSpacing = d->textSpacing[0];
  d->first.textColour = d->textColour[0];
}

// An "hp" point: index at position 3, kind at position 4, point after it.
// "hpNln" marks the header's end and carries nothing the run uses.
static void HpPoint(const char* buf, int level, Drawing* d, const Output& out) {
  const char* p = buf + 2;
  int index;
  char kind = buf[3];
  if (kind == 'l') {
    if (buf[4] == 'n') d->lastKind = 2;
    return;
  }
  if (kind != ' ' && kind != '+' && kind != '-' && kind != '/') return;
  if (!ScanInt(&p, &index) || index < 0 || index > kHpMax) return;
  p = buf + (kind == ' ' ? 3 : 4);
  if (ScanReal(&p, &d->pickX[index])) {
    d->picked[index] = true;
    ScanReal(&p, &d->pickY[index]);
  }
  if (level != 3 || kind == '+') return;
  const char* form = kind == ' '   ? "##  hp%d   %.6f %.6f \n"
                     : kind == '-' ? "##  hp%d-  %.6f %.6f \n"
                                   : "##  hp%d/  %.6f %.6f \n";
  Say(out, form, index, d->pickX[index], d->pickY[index]);
}

// Header records: "hq", "hp", the scale table and the text-size tables.
static void Header(const char* buf, RecordKind kind, int level, Drawing* d, const Output& out) {
  switch (kind) {
    case kHqRecord:
      d->lastKind = 1;
      return;
    case kHpRecord:
      HpPoint(buf, level, d, out);
      return;
    case kScaleRecord:
      ScanReals(buf + 3, d->scale, kGroups);
      return;
    case kTextWidthsRecord:
      ScanReals(buf + 4, d->textWidth + 1, 10);
      return;
    case kTextHeightsRecord:
      ScanReals(buf + 4, d->textHeight + 1, 10);
      return;
    case kTextSpacingsRecord:
      ScanReals(buf + 4, d->textSpacing + 1, 10);
      return;
    case kTextColoursRecord:
    default:
      ScanInts(buf + 4, d->textColour + 1, 10);
      return;
  }
}

// The line attributes and "pn", each kept as it is first met.
static void Attribute(const char* buf, RecordKind kind, Drawing* d) {
  const char* p = buf + 2;
  switch (kind) {
    case kGroupRecord:
      ScanHex(&p, &d->group);
      FirstSeen(&d->first.group, d->group);
      return;
    case kLayerRecord:
      ScanHex(&p, &d->layer);
      FirstSeen(&d->first.layer, d->layer);
      return;
    case kLineTypeRecord:
      ScanInt(&p, &d->lineType);
      FirstSeen(&d->first.lineType, d->lineType);
      return;
    case kLineColourRecord:
      ScanInt(&p, &d->lineColour);
      FirstSeen(&d->first.lineColour, d->lineColour);
      return;
    case kPnRecord:
    default:
      ScanHex(&p, &d->pen);
      FirstSeen(&d->first.pen, d->pen);
      return;
  }
}

// A circle record, which path mode takes in its marking pass. An eighth
// value tells a circle record that is neither a circle nor an arc.
static void CircleRecord(const char* buf, unsigned record, const Drawing& d,
                         const SegmentPass& pass) {
  double v[8];
  int got = ScanReals(buf + 2, v, 8);
  if (pass.circle != nullptr) pass.circle(pass.state, record, v, got, d);
}

// Handles one record of the given kind; the kinds whose values nothing uses
// are passed over.
static void Dispatch(const char* buf, RecordKind kind, unsigned record, int level, Drawing* d,
                     const SegmentPass& pass) {
  switch (kind) {
    case kSegmentRecord:
      Segment(buf, record, d, pass);
      return;
    case kTextTypeRecord:
      TextTypeRecord(buf, d);
      return;
    case kHqRecord:
    case kHpRecord:
    case kScaleRecord:
    case kTextWidthsRecord:
    case kTextHeightsRecord:
    case kTextSpacingsRecord:
    case kTextColoursRecord:
      Header(buf, kind, level, d, *pass.out);
      return;
    case kGroupRecord:
    case kLayerRecord:
    case kLineTypeRecord:
    case kLineColourRecord:
    case kPnRecord:
      Attribute(buf, kind, d);
      return;
    case kCircleRecord:
      CircleRecord(buf, record, *d, pass);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- the drawing

double GroupScale(const Drawing& d) {
  if (d.group < 0 || d.group >= kGroups) return 1.0;
  double s = d.scale[d.group];
  // A scale that is no size at all would draw marks of no size, or nan.
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

// ---------------------------------------------------------------- the pass

int PickedPoint(const Drawing& d, double* x, double* y) {
  for (int k = 0; k <= kHpMax; k++) {
    if (!d.picked[k]) continue;
    *x = d.pickX[k];
    *y = d.pickY[k];
    return 1;
  }
  return 0;
}

// The tail of a long physical line, what follows its first line unit, is
// never a record of its own: it follows its record into the output, or is
// dropped with it.
void ReadPass(const std::string& text, unsigned units, const Options& o, Drawing* d,
              const SegmentPass& pass) {
  LineReader lines = {text.data(), text.data() + text.size()};
  Output* out = pass.out;
  // NUL bytes follow each line unit, so that a record handler reading at a
  // fixed place past the end of a short record finds nothing there.
  char buf[kLineBytes + kPastEnd];
  d->lineOpen = false;
  for (unsigned record = 0;; record++) {
    size_t n = ReadLine(&lines, buf);
    if (n == 0) break;
    memset(buf + n, 0, kPastEnd);
    if (o.level == 5) {
      Say(*out, "## ---- JW_PATTERN()  jwc_temp.txt processing --------\n");
      Say(*out, "##  jd_x=%u/%u : jd_x/jd_xmax  jd_limit=%u\n", record, units,
          static_cast<unsigned>(kRecordLimit));
      Say(*out, "##  buf=(%s)\n", buf);
    }
    if (d->lineOpen) {
      if (d->lineKept) Out(out, buf, n);  // a tail goes where its record goes
    } else {
      RecordKind kind = KindOf(buf);
      d->lineKept = pass.echoes && IsKept(kind);
      if (d->lineKept) Out(out, buf, n);
      Dispatch(buf, kind, record, o.level, d, pass);
    }
    d->lineOpen = buf[n - 1] != '\n';
    if (OutputStopped(*out)) break;
  }
  // A kept record that ends the file without its line end still gets one,
  // so that the records after it stay records of their own.
  if (d->lineOpen && d->lineKept) Out(out, "\n", 1);
}
