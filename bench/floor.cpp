// The benchmark's floor: the file work of one run of the command, done as
// plainly as it can be done, to measure the command against.
//
// In the folder holding jwc_temp.txt it makes the same moves as the command:
// three renamings to JWC_TEMP.TXT, one read of JWC_TEMP.TXT whole into memory
// counting its lines, two passes over it taking four numbers from each segment
// line with std::from_chars, RECORDS records written into JWC_TEMP.$$$ with
// std::to_chars (a numbered text, a point and a tick in turn, as a marked
// chain has them), the result synced to disk and put in place of
// JWC_TEMP.TXT. Every file is opened as the command opens it: a text stream,
// which on Windows turns CR LF into LF and back. Usage: floor RECORDS
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char kHost[] = "jwc_temp.txt";
const char kStep1[] = "JWC_x2x2.$$";
const char kStep2[] = "JWC_x2x2.$$$";
const char kExchange[] = "JWC_TEMP.TXT";
const char kWork[] = "JWC_TEMP.$$$";

// Returns 1 after printing what failed.
int Fail(const char* what) {
  perror(what);
  return 1;
}

// Flushes f and syncs its file to disk. Returns 0 on success.
int Sync(FILE* f) {
  if (fflush(f) != 0) return -1;
#ifdef _WIN32
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) ? 0 : -1;
#else
  return fsync(fileno(f));
#endif
}

// Puts from in place of to. Returns 0 on success.
int Replace(const char* from, const char* to) {
#ifdef _WIN32
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
#else
  return rename(from, to);
#endif
}

// ---------------------------------------------------------------- reading

struct Lines {
  const char* at;   // the first byte not handed out
  const char* end;  // one past the last
};

// Returns the next line of r (its length in *n, line end included), or
// nullptr at the end of the text.
const char* NextLine(Lines* r, size_t* n) {
  if (r->at == r->end) return nullptr;
  const char* nl = static_cast<const char*>(memchr(r->at, '\n', r->end - r->at));
  const char* line = r->at;
  r->at = nl != nullptr ? nl + 1 : r->end;
  *n = static_cast<size_t>(r->at - line);
  return line;
}

// Reads the four numbers of a segment line into v. Returns 1 if all four.
int Segment(const char* line, size_t n, double* v) {
  const char* p = line;
  const char* end = line + n;
  for (int i = 0; i < 4; i++) {
    while (p < end && *p == ' ') p++;
    std::from_chars_result r = std::from_chars(p, end, v[i]);
    if (r.ec != std::errc()) return 0;
    p = r.ptr;
  }
  return 1;
}

// ---------------------------------------------------------------- writing

char* Number(char* p, double x, int decimals) {
  *p++ = ' ';
  return std::to_chars(p, p + 400, x, std::chars_format::fixed, decimals).ptr;
}

// Writes record k of the marks, made from the segment's numbers v.
void Record(FILE* out, unsigned k, const double* v) {
  char line[2048];
  char* p = line;
  if (k % 3 == 0) {
    memcpy(p, "ch", 2);
    p = Number(Number(p + 2, v[0], 6), v[1], 6);
    memcpy(p, " 3 0 \"", 6);
    p = std::to_chars(p + 6, p + 20, k / 3 + 1).ptr;
  } else if (k % 3 == 1) {
    memcpy(p, "pt", 2);
    p = Number(Number(p + 2, v[0], 12), v[1], 12);
    *p++ = ' ';
  } else {
    for (int i = 0; i < 4; i++) p = Number(p, v[i], 12);
    *p++ = ' ';
  }
  *p++ = '\n';
  fwrite(line, 1, static_cast<size_t>(p - line), out);
}

// ---------------------------------------------------------------- the run

// Reads the file name whole into *text. Returns the number of lines, or -1.
long ReadWhole(const char* name, std::string* text) {
  FILE* in = fopen(name, "r");
  if (in == nullptr) return -1;
  static char block[1 << 16];
  long lines = 0;
  size_t n;
  while ((n = fread(block, 1, sizeof block, in)) > 0) {
    for (const char* p = block; (p = static_cast<const char*>(memchr(p, '\n', block + n - p))); p++)
      lines++;
    text->append(block, n);
  }
  int failed = ferror(in);
  fclose(in);
  return failed ? -1 : lines;
}

// Passes over the exchange file's text once, counting its segments into *seen, and
// writes records into out when it is not null: as many in all as records,
// spread over the segments the first pass counted. Returns the numbers' sum.
double Pass(const std::string& text, unsigned* seen, FILE* out, unsigned records,
            unsigned segments) {
  double sum = 0, v[4];
  unsigned written = 0;
  size_t n;
  *seen = 0;
  Lines r = {text.data(), text.data() + text.size()};
  while (const char* line = NextLine(&r, &n)) {
    if (line[0] != ' ' || !Segment(line, n, v)) continue;
    sum += v[0] + v[1] + v[2] + v[3];
    ++*seen;
    if (out == nullptr) continue;
    for (; static_cast<unsigned long long>(written) * segments <
           static_cast<unsigned long long>(records) * *seen;
         written++)
      Record(out, written, v);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor RECORDS\n");
    return 2;
  }
  unsigned records = static_cast<unsigned>(strtoul(argv[1], nullptr, 10));
  if (rename(kHost, kStep1) != 0 || rename(kStep1, kStep2) != 0 || rename(kStep2, kExchange) != 0)
    return Fail("rename");
  FILE* out = fopen(kWork, "w");
  std::string text;
  if (out == nullptr || ReadWhole(kExchange, &text) < 0) return Fail("read");
  unsigned segments, again;
  double sum = Pass(text, &segments, nullptr, 0, 0);
  sum += Pass(text, &again, out, records, segments);
  if (Sync(out) != 0 || fclose(out) != 0) return Fail("write");
  if (Replace(kWork, kExchange) != 0) return Fail("replace");
  return sum == 0 ? 3 : 0;  // the sum is used, so the reading is done
}
