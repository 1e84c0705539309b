// veldran-svg: draws an exchange file and the command's marks as one SVG picture.
// Usage: veldran-svg [-o OUT.svg] [--boxes] BEFORE [AFTER]; --help and --version.
// Exit status: 0 done, 1 a file cannot be read or written, 2 bad usage.
#include <iostream>

#include "svg_preview.h"

#ifdef _WIN32
// The wide entry point: its arguments hold any name, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return veldran_svg::SvgMainWide(argc, argv, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  return veldran_svg::SvgMain(argc, argv, std::cout, std::cerr);
}
#endif
