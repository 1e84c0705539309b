// Renders a preview in headless Chromium and checks that the marks show in the screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "svg_preview.h"

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>
#endif

namespace veldran_svg {
namespace {

#ifndef _WIN32
// Returns the first line that shell command `command` prints, without its line end.
std::string FirstLine(const std::string& command) {
  std::string line;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return line;
  int c;
  while ((c = std::fgetc(pipe)) != EOF && c != '\n') line += static_cast<char>(c);
  while (c != EOF) c = std::fgetc(pipe);
  pclose(pipe);
  return line;
}

// Returns the path of program `name` on PATH, or "".
std::string Which(const std::string& name) {
  return FirstLine("command -v " + name + " 2>/dev/null");
}

// Returns the bytes of file `path`.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes `svg` to `svg_path` and screenshots it to `png_path`; returns Chromium's log on
// failure, "" on success.
std::string Screenshot(const std::string& chromium, const std::string& svg,
                       const std::string& svg_path, const std::string& png_path) {
  std::ofstream file(svg_path, std::ios::binary);
  file << svg;
  file.close();
  if (!file) return "cannot write " + svg_path;
  std::string profile = testing::TempDir() + "veldran-svg-chromium-XXXXXX";
  if (mkdtemp(profile.data()) == nullptr) return "cannot make a profile directory";
  std::string log = profile + ".log";
  std::string command = "timeout 50 '" + chromium +
                        "' --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync" +
                        std::string(geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir='" +
                        profile + "' --screenshot='" + png_path +
                        "' --window-size=800,600 'file://" + svg_path + "' >'" + log + "' 2>&1";
  std::remove(png_path.c_str());
  int status = std::system(command.c_str());
  std::string output = Slurp(log);
  std::filesystem::remove_all(profile);
  std::remove(log.c_str());
  if (status != 0 || Slurp(png_path).empty()) return "chromium failed:\n" + output;
  return "";
}

// Returns the number of pixels of `png_path` near the colours host, tick and point.
std::vector<long> CountColours(const std::string& python, const std::string& png_path) {
  std::string command =
      "'" + python + "' '" + VELDRAN_SVG_TESTS + "/png_colour_count.py' '" + png_path + "'";
  for (const char* colour : {kHostColour, kTickColour, kPointColour}) {
    command += std::string(" ") + (colour + 1);  // without '#'
  }
  std::istringstream counts(FirstLine(command));
  std::vector<long> n(3, -1);
  for (long& c : n) counts >> c;
  return n;
}
#endif

TEST(Browser, ScreenshotShowsTheMarks) {
#ifdef _WIN32
  GTEST_SKIP() << "headless Chromium is only driven on POSIX hosts";
#else
  std::string chromium = Which("chromium"), python = Which("python3");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  std::string fixtures = VELDRAN_SVG_TESTS + std::string("/fixtures/");
  Records host = ParseRecords(Slurp(fixtures + "before.txt"));
  Records marks = MarksOf(host, ParseRecords(Slurp(fixtures + "after.txt")));
  // The baseline is the same picture with the drawing's ticks and points painted white; the
  // legend, drawn after the drawing, keeps its colours.
  std::string marked_svg = RenderSvg(host, marks), baseline_svg = marked_svg;
  for (const char* colour : {kTickColour, kPointColour}) {
    size_t at = baseline_svg.find(std::string("\"") + colour + "\"");
    ASSERT_NE(at, std::string::npos) << colour;
    baseline_svg.replace(at + 1, 7, "#ffffff");
  }
  std::string dir = testing::TempDir();
  ASSERT_EQ(Screenshot(chromium, baseline_svg, dir + "veldran-svg-baseline.svg",
                       dir + "veldran-svg-baseline.png"),
            "");
  ASSERT_EQ(Screenshot(chromium, marked_svg, dir + "veldran-svg-marks.svg",
                       dir + "veldran-svg-marks.png"),
            "");
  std::vector<long> plain = CountColours(python, dir + "veldran-svg-baseline.png");
  std::vector<long> marked = CountColours(python, dir + "veldran-svg-marks.png");
  std::cout << "host, tick, point pixels: " << marked[0] << " " << marked[1] << " " << marked[2]
            << " (without ticks and points: " << plain[1] << " " << plain[2] << ")\n";
  EXPECT_GT(marked[0], 200) << "host segments missing";
  EXPECT_GT(marked[1], plain[1] + 4) << "ticks missing";
  EXPECT_GT(marked[2], plain[2] + 15) << "division points missing";
#endif
}

}  // namespace
}  // namespace veldran_svg
