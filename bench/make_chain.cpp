// Writes the benchmark's exchange file: a few attribute records, then one
// chain of 49000 touching segments meandering to the right, each about 5
// drawing units long, its coordinates with six decimals (about 2.7 MB). Run
// with -m1 -p20 -n1 the command marks about 12000 numbered divisions on it.
// The file is written as a text file, so on Windows its lines end in CR LF
// as the host's do. Usage: make_chain FILE
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

// Returns "x y" with six decimals, the same text on every system.
static std::string Point(double x, double y) {
  char text[64];
  char* p = std::to_chars(text, text + 30, x, std::chars_format::fixed, 6).ptr;
  *p++ = ' ';
  p = std::to_chars(p, text + sizeof text, y, std::chars_format::fixed, 6).ptr;
  return std::string(text, p);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_chain FILE\n");
    return 2;
  }
  FILE* out = fopen(argv[1], "w");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  fputs("hq\nlg0\nly0\nlt1\nlc1\npn1\ncn0 2.5 2.5 0 1\n", out);
  const int kSegments = 49000;
  double x = 100000, y = 50000;
  std::string start = Point(x, y);
  for (int i = 0; i < kSegments; i++) {
    // The end point's text is the next segment's start: the segments touch.
    double a = 0.6 * sin(i / 40.0) + 0.2 * sin(i / 7.0);
    x += 4.99 * cos(a);
    y += 4.99 * sin(a);
    std::string end = Point(x, y);
    fprintf(out, " %s %s\n", start.c_str(), end.c_str());
    start = end;
  }
  if (fclose(out) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
