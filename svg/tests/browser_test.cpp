// Renders a preview in headless Chromium and checks that the marks show in the screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "svg_preview.h"
#include "test_files.h"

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

// Writes `svg` to `svg_path` and screenshots it to `png_path` in a window of `window` pixels
// ("width,height"); returns Chromium's log on failure, "" on success.
std::string Screenshot(const std::string& chromium, const std::string& svg,
                       const std::string& svg_path, const std::string& png_path,
                       const std::string& window = "800,600") {
  if (!test_files::WriteBytes(svg_path, svg)) return "cannot write " + svg_path;
  std::string profile = svg_path + "-chromium-XXXXXX";
  if (mkdtemp(profile.data()) == nullptr) return "cannot make a profile directory";
  std::string log = profile + ".log";
  std::string command = "timeout 50 '" + chromium +
                        "' --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync" +
                        std::string(geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir='" +
                        profile + "' --screenshot='" + png_path + "' --window-size=" + window +
                        " 'file://" + svg_path + "' >'" + log + "' 2>&1";
  std::remove(png_path.c_str());
  int status = std::system(command.c_str());
  std::string output = test_files::BytesOf(log);
  std::filesystem::remove_all(profile);
  std::remove(log.c_str());
  if (status != 0 || test_files::BytesOf(png_path).empty()) return "chromium failed:\n" + output;
  return "";
}

// Returns `svg` with the first use of `colour` (a group of the drawing: the legend comes after
// the drawing) painted white.
std::string Whitened(std::string svg, const char* colour) {
  size_t at = svg.find(std::string("\"") + colour + "\"");
  if (at != std::string::npos) svg.replace(at + 1, 7, "#ffffff");
  return svg;
}

// Returns `svg` with its view narrowed to `view_box` ("x y width height").
std::string Zoomed(std::string svg, const std::string& view_box) {
  size_t at = svg.find("viewBox=\"") + 9;
  svg.replace(at, svg.find('"', at) - at, view_box);
  return svg;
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
  Records host = ParseRecords(test_files::BytesOf(fixtures + "before.txt"));
  Records marks = MarksOf(host, ParseRecords(test_files::BytesOf(fixtures + "after.txt")));
  // Seen as the user zooms in on the division at (150, 0): the default ticks are a few
  // pixels long in the whole view. The baseline is the same picture with the drawing's ticks
  // and points painted white.
  std::string marked_svg = Zoomed(RenderSvg(host, marks), "140 -10 20 20");
  std::string baseline_svg = Whitened(Whitened(marked_svg, kTickColour), kPointColour);
  ASSERT_NE(baseline_svg, marked_svg);
  std::string dir = test_files::ScratchDir();
  ASSERT_EQ(Screenshot(chromium, baseline_svg, dir + "baseline.svg", dir + "baseline.png"), "");
  ASSERT_EQ(Screenshot(chromium, marked_svg, dir + "marks.svg", dir + "marks.png"), "");
  std::vector<long> plain = CountColours(python, dir + "baseline.png");
  std::vector<long> marked = CountColours(python, dir + "marks.png");
  std::cout << "host, tick, point pixels: " << marked[0] << " " << marked[1] << " " << marked[2]
            << " (without ticks and points: " << plain[1] << " " << plain[2] << ")\n";
  EXPECT_GT(marked[0], 2000) << "host segments missing";
  EXPECT_GT(marked[1], plain[1] + 400) << "ticks missing";
  EXPECT_GT(marked[2], plain[2] + 100) << "division points missing";
#endif
}

// A drawing at true size in millimetres, 80 m wide with ticks of 2 (a scale of 1, -a1), seen
// whole: every tick and every point still shows.
TEST(Browser, MarksOfADrawingAtTrueSizeShowInTheWholeView) {
#ifdef _WIN32
  GTEST_SKIP() << "headless Chromium is only driven on POSIX hosts";
#else
  std::string chromium = Which("chromium"), python = Which("python3");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  Records host, marks;
  host.segments = {{{0, 0}, {40000, 0}}, {{40000, 0}, {80000, 20000}}};
  for (double x = 1000; x < 40000; x += 1000) {
    marks.points.push_back({x, 0});
    marks.segments.push_back({{x, 1}, {x, -1}});
  }
  std::string marked_svg = RenderSvg(host, marks);
  std::string baseline_svg = Whitened(Whitened(marked_svg, kTickColour), kPointColour);
  std::string dir = test_files::ScratchDir();
  // A screen's width, as the user sees the whole drawing.
  const char* kScreen = "1600,1200";
  ASSERT_EQ(Screenshot(chromium, baseline_svg, dir + "baseline.svg", dir + "baseline.png", kScreen),
            "");
  ASSERT_EQ(Screenshot(chromium, marked_svg, dir + "marks.svg", dir + "marks.png", kScreen), "");
  std::vector<long> plain = CountColours(python, dir + "baseline.png");
  std::vector<long> marked = CountColours(python, dir + "marks.png");
  std::cout << "tick, point pixels of 39 each: " << marked[1] - plain[1] << " "
            << marked[2] - plain[2] << "\n";
  EXPECT_GT(marked[1], plain[1] + 39 * 5) << "ticks missing";
  EXPECT_GT(marked[2], plain[2] + 39 * 3) << "division points missing";
#endif
}

#ifndef _WIN32
// Returns 1 when fontconfig knows a face of `family`, 0 when not, -1 without fontconfig.
int HasFont(const std::string& family) {
  if (Which("fc-list").empty()) return -1;
  return FirstLine("fc-list '" + family + "' family").empty() ? 0 : 1;
}
#endif

// The summary text's kanji render as glyphs: two texts that differ only in one kanji give
// pictures that differ. Where a face is missing both would be the same empty box.
TEST(Browser, JapaneseTextShowsAsGlyphs) {
#ifdef _WIN32
  GTEST_SKIP() << "headless Chromium is only driven on POSIX hosts";
#else
  std::string chromium = Which("chromium"), python = Which("python3");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  int font = HasFont("Noto Sans CJK JP");
  if (font < 0) GTEST_SKIP() << "fontconfig (fc-list) is not installed";
  if (font == 0) GTEST_SKIP() << "no Japanese face (package fonts-noto-cjk) is installed";
  std::string dir = test_files::ScratchDir();
  std::string png[2];
  const char* kKanji[2] = {"\x90\xFC", "\x92\xB7"};  // 線 and 長 in CP932
  for (int k = 0; k < 2; ++k) {
    Records host, marks;
    host.segments = {{{0, 0}, {100, 0}}};
    marks.texts = {{{0, 1}, kKanji[k]}};
    // The text alone, a few ems across the whole screenshot.
    std::string svg = Zoomed(RenderSvg(host, marks), "-1 -5 8 6");
    std::string name = dir + std::to_string(k);
    ASSERT_EQ(Screenshot(chromium, svg, name + ".svg", name + ".png"), "");
    png[k] = test_files::BytesOf(name + ".png");
  }
  ASSERT_FALSE(png[0].empty());
  EXPECT_NE(png[0], png[1]) << "the kanji render alike: boxes, not glyphs";
#endif
}

// A quarter arc of half a circle's radius, drawn in the same view as the circle, inks about an
// eighth of what the circle inks: not the other three quarters, not nothing.
TEST(Browser, AnArcShowsAsItsPartOfTheCircle) {
#ifdef _WIN32
  GTEST_SKIP() << "headless Chromium is only driven on POSIX hosts";
#else
  std::string chromium = Which("chromium"), python = Which("python3");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  std::string with_arc = RenderSvg(ParseRecords("ci 0 0 100\nci 0 0 50 0 90 1 0\n"), Records());
  std::string circle = RenderSvg(ParseRecords("ci 0 0 100\n"), Records());
  std::string legend = Whitened(with_arc, kHostColour);
  std::string dir = test_files::ScratchDir();
  std::vector<long> n;
  for (const std::string* svg : {&with_arc, &circle, &legend}) {
    std::string name = dir + std::to_string(n.size());
    ASSERT_EQ(Screenshot(chromium, *svg, name + ".svg", name + ".png"), "");
    n.push_back(CountColours(python, name + ".png")[0]);
  }
  double arc = n[0] - n[1], whole = n[1] - n[2];
  std::cout << "host pixels: circle and arc " << n[0] << ", circle " << n[1] << ", legend " << n[2]
            << "\n";
  ASSERT_GT(whole, 200) << "circle missing";
  EXPECT_GT(arc / whole, 0.08);
  EXPECT_LT(arc / whole, 0.2);
#endif
}

}  // namespace
}  // namespace veldran_svg
