// The tool's command line: reading BEFORE and AFTER, writing the picture, and the messages.
// Exit status: 0 done, 1 a file cannot be read or written, 2 bad usage.
#include <cstdio>
#include <string>
#include <vector>

#include "svg_preview.h"

namespace veldran_svg {
namespace {

constexpr const char* kUsage = "usage: veldran-svg [-o OUT.svg] [--boxes] BEFORE [AFTER]";
constexpr const char* kHelp =
    "Draws an exchange file, and what veldran added to it, as one SVG picture.\n"
    "  BEFORE      the file as the drawing program wrote it, drawn in grey\n"
    "  AFTER       the same file after veldran rewrote it; what BEFORE lacks is drawn on\n"
    "              top: ticks red, division points blue, origin circles magenta, texts black\n"
    "              texts at their true size, from the text types and scales of BEFORE\n"
    "  -o OUT.svg  write the picture to OUT.svg instead of standard output\n"
    "  --boxes     outline each text's box, the room it takes in the drawing, in green\n"
    "  --help, -?, /?  this text      --version  the version\n"
    "Example:  veldran-svg -o preview.svg before.txt JWC_TEMP.TXT\n"
    "Exit status: 0 done, 1 a file cannot be read or written, 2 bad usage.\n"
    "Manual: docs/manual.md, section \"Previewing the marks: veldran-svg\".\n";
constexpr const char* kNoAfterNote =
    "veldran-svg: no AFTER file given, so nothing can be told apart as marks; all is drawn grey\n";

struct Options {
  bool help = false;
  bool version = false;
  bool has_output = false;
  bool boxes = false;
  std::string output;
  std::vector<std::string> inputs;
};

// Returns true and fills `opt` when the command line is `[-o OUT] BEFORE [AFTER]` or asks for
// the help or the version.
bool ParseArgs(int argc, char** argv, Options* opt) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o") {
      if (opt->has_output || ++i >= argc) return false;
      opt->has_output = true;
      opt->output = argv[i];
    } else if (arg == "--help" || arg == "-?" || arg == "/?" || arg == "-h") {
      opt->help = true;
    } else if (arg == "--boxes") {
      opt->boxes = true;
    } else if (arg == "--version") {
      opt->version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      opt->inputs.push_back(arg);
    }
  }
  return opt->help || opt->version || opt->inputs.size() == 1 || opt->inputs.size() == 2;
}

// Returns true and sets `*bytes` to the content of file `path`, read as the command reads its
// exchange file: as text, so that on Windows the line ends and the end of the file are the
// command's. A C stream is used because ferror tells a failed read (such as of a directory)
// from an empty file.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::FILE* f = OpenFile(path, "r");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
  bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

// Writes `svg` to the output file, or to `out` when none was given; returns the exit status.
int WriteSvg(const Options& opt, const std::string& svg, std::ostream& out, std::ostream& err) {
  if (!opt.has_output) {
    out << svg;
    out.flush();
    if (out) return 0;
    err << "veldran-svg: cannot write standard output\n";
    return 1;
  }
  std::FILE* file = OpenFile(opt.output, "wb");
  if (file != nullptr) {
    bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    if (std::fclose(file) == 0 && written) return 0;
  }
  err << "veldran-svg: cannot write " << opt.output << "\n";
  return 1;
}

}  // namespace

int SvgMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  Options opt;
  if (!ParseArgs(argc, argv, &opt)) {
    err << kUsage << "\n";
    return 2;
  }
  if (opt.help || opt.version) {
    if (opt.help) {
      out << kUsage << "\n" << kHelp;
    } else {
      out << "veldran-svg " << VELDRAN_VERSION << "\n";
    }
    return out.flush() ? 0 : 1;
  }
  std::vector<Records> files;
  for (const std::string& path : opt.inputs) {
    std::string bytes;
    if (!ReadFile(path, &bytes)) {
      err << "veldran-svg: cannot read " << path << "\n";
      return 1;
    }
    files.push_back(ParseRecords(bytes));
  }
  Records marks = files.size() == 2 ? MarksOf(files[0], files[1]) : Records();
  int status = WriteSvg(opt, RenderSvg(files[0], marks, opt.boxes), out, err);
  if (status == 0 && files.size() == 1) err << kNoAfterNote;
  return status;
}

}  // namespace veldran_svg
