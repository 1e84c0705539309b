// veldran-svg: draws an exchange file and the command's marks as one SVG picture.
// Usage: veldran-svg [-o OUT.svg] BEFORE [AFTER]; --help and --version.
// Exit status: 0 done, 1 a file cannot be read or written, 2 bad usage.
#include <iostream>

#include "svg_preview.h"

int main(int argc, char** argv) {
  return veldran_svg::SvgMain(argc, argv, std::cout, std::cerr);
}
