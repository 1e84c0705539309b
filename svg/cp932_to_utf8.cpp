// cp932_to_utf8 FILE: prints a CP932 file as UTF-8 on standard output, with the preview's own
// decoder, so that the demo shows the marks' Japanese texts in a UTF-8 terminal. Exit status:
// 0 done, 1 the file cannot be read or the output written, 2 bad usage.
#include <cstdio>
#include <string>

#include "svg_preview.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: cp932_to_utf8 FILE\n", stderr);
    return 2;
  }
  std::FILE* in = veldran_svg::OpenFile(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "cp932_to_utf8: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  bool read = !std::ferror(in);
  std::fclose(in);
  std::string utf8 = veldran_svg::Cp932ToUtf8(bytes);
  bool written = std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size();
  if (read && written && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "cp932_to_utf8: cannot %s\n", read ? "write standard output" : "read");
  return 1;
}
