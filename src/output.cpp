// The output: the one gate every record of the result passes, and the one
// writer that formats the records taken and puts them into the work file.
#include "output.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "drawing.h"
#include "record_text.h"

const char* const kMarkLeads[4] = {" ", "pt ", "ci ", "ch "};

// A block's room: a record is never split, and one larger gets a block of
// its own.
static const size_t kBlockBytes = 65536;

// The fixed parts of the text records, before a text's bytes.
struct TextHead {
  double x, y;
  uint32_t n;  // the text's bytes, its NUL after them
};
struct NumberRecord {
  double x, y;
  int number;
};

// ---------------------------------------------------------------- the gate

int OutputStopped(const Output& out) {
  return out.isStopped || out.isBroken;
}

// Counts ends more line ends against the limit. Returns 0 when they fit,
// else 1 after stopping the output.
static int Fits(Output* out, size_t ends) {
  if (OutputStopped(*out)) return 1;
  if (out->lines + ends > kRecordLimit) {
    out->isStopped = true;
    return 1;
  }
  out->lines += static_cast<unsigned>(ends);
  return 0;
}

// Returns the block a record of n bytes goes into, with room for it.
static std::string* BlockFor(Output* out, size_t n) {
  std::vector<std::string>& b = out->blocks;
  if (b.empty() || b.back().size() + n > b.back().capacity()) {
    b.emplace_back();
    b.back().reserve(n > kBlockBytes ? n : kBlockBytes);
  }
  return &b.back();
}

// Puts a record: its lead, then the bytes of each part, all in one block.
static void Put(Output* out, RecordLead lead, const void* a, size_t na, const void* b = nullptr,
                size_t nb = 0) {
  std::string* block = BlockFor(out, 1 + na + nb);
  block->push_back(static_cast<char>(lead));
  block->append(static_cast<const char*>(a), na);
  if (nb > 0) block->append(static_cast<const char*>(b), nb);
}

// Returns the line ends among n bytes.
static size_t EndsIn(const char* bytes, size_t n) {
  size_t ends = 0;
  const char* end = bytes + n;
  for (const char* p = bytes; (p = static_cast<const char*>(memchr(p, '\n', end - p))); p++) ends++;
  return ends;
}

// Returns how many values a record of the lead holds.
static size_t RealsOf(RecordLead lead) {
  return lead == kSegmentLead ? 4 : lead == kCircleLead ? 3 : 2;
}

int Out(Output* out, const char* bytes, size_t n) {
  if (Fits(out, EndsIn(bytes, n))) return 1;
  uint32_t size = static_cast<uint32_t>(n);
  Put(out, kBytesLead, &size, sizeof size, bytes, n);
  return 0;
}

int OutReals(Output* out, RecordLead lead, const double* v) {
  if (Fits(out, 1)) return 1;
  Put(out, lead, v, RealsOf(lead) * sizeof *v);
  return 0;
}

int OutText(Output* out, double x, double y, const char* text) {
  size_t n = strlen(text);
  if (Fits(out, 1 + EndsIn(text, n))) return 1;
  TextHead head = {x, y, static_cast<uint32_t>(n)};
  Put(out, kTextLead, &head, sizeof head, text, n + 1);
  return 0;
}

int OutNumber(Output* out, double x, double y, int number) {
  if (Fits(out, 1)) return 1;
  NumberRecord rec = {x, y, number};
  Put(out, kNumberLead, &rec, sizeof rec);
  return 0;
}

int OutTextType(Output* out, int type) {
  if (Fits(out, 1)) return 1;
  Put(out, kTextTypeLead, &type, sizeof type);
  return 0;
}

// ---------------------------------------------------------------- the writer

// Reads the next part of a record, n bytes at *p, into to; advances *p.
static void Take(const char** p, void* to, size_t n) {
  memcpy(to, *p, n);
  *p += n;
}

// Formats the record at *p into line (size bytes), or points *held at it
// where it is held as it is written (else sets it to null); advances *p past
// it. Returns its length, or -1 when it does not fit.
static int Formatted(const char** p, char* line, size_t size, const char** held) {
  RecordLead lead = static_cast<RecordLead>(*(*p)++);
  double v[4];
  uint32_t n = 0;
  int k = 0;
  *held = nullptr;
  switch (lead) {
    case kBytesLead:
      Take(p, &n, sizeof n);
      *held = *p;
      *p += n;
      return static_cast<int>(n);
    case kSegmentLead:
      Take(p, v, 4 * sizeof *v);
      return Format(line, size, " %.12f %.12f %.12f %.12f \n", v[0], v[1], v[2], v[3]);
    case kPointLead:
      Take(p, v, 2 * sizeof *v);
      return Format(line, size, "pt %.12f %.12f \n", v[0], v[1]);
    case kCircleLead:
      Take(p, v, 3 * sizeof *v);
      return Format(line, size, "ci %.12f %.12f %.12f \n", v[0], v[1], v[2]);
    case kTextLead: {
      TextHead head;
      Take(p, &head, sizeof head);
      const char* text = *p;
      *p += head.n + 1;
      return Format(line, size, "ch %.6f %.6f 3 0 \"%s\n", head.x, head.y, text);
    }
    case kNumberLead: {
      NumberRecord rec;
      Take(p, &rec, sizeof rec);
      return Format(line, size, "ch %.6f %.6f 3 0 \"%d\n", rec.x, rec.y, rec.number);
    }
    case kTextTypeLead:
    default:
      Take(p, &k, sizeof k);
      return Format(line, size, "cn%d \n", k);
  }
}

// The writer's buffer: the records are formatted into it and go out to f in
// writes of kWriteBytes and more.
const size_t kWriteBytes = 32768;
const size_t kRecordRoom = 4096;  // four coordinates of 1e308 with 12 decimals, or a summary text
struct Writer {
  FILE* f;
  std::unique_ptr<char[]> bytes;  // kWriteBytes, then room for one more record
  size_t used;
};

// Writes out what the buffer holds. Returns 0, or 1 when the write failed.
static int Flush(Writer* w) {
  size_t n = w->used;
  w->used = 0;
  return fwrite(w->bytes.get(), 1, n, w->f) != n;
}

// Formats the record at *p into the buffer, or writes it as it is held;
// advances *p past it. Returns 0, or 1 when it does not fit or the write
// failed: a record is never cut short.
static int WriteRecord(Writer* w, const char** p) {
  if (w->used >= kWriteBytes && Flush(w)) return 1;
  char* at = w->bytes.get() + w->used;
  const char* held;
  int n = Formatted(p, at, kRecordRoom, &held);
  if (n < 0) return 1;
  size_t size = static_cast<size_t>(n);
  if (held == nullptr || size <= kRecordRoom) {
    if (held != nullptr) memcpy(at, held, size);
    w->used += size;
    return 0;
  }
  return Flush(w) || fwrite(held, 1, size, w->f) != size;
}

int WriteOutput(FILE* f, const Output& out) {
  Writer w{f, std::unique_ptr<char[]>(new char[kWriteBytes + kRecordRoom]), 0};
  for (const std::string& block : out.blocks) {
    const char* end = block.data() + block.size();
    for (const char* p = block.data(); p < end;)
      if (WriteRecord(&w, &p)) return 1;
  }
  return Flush(&w);
}
