// Preview of an exchange file and its marks as one self-contained SVG picture.
#ifndef VELDRAN_SVG_SVG_PREVIEW_H_
#define VELDRAN_SVG_SVG_PREVIEW_H_

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "label_boxes.h"

namespace veldran_svg {

struct Point {
  double x = 0;
  double y = 0;
};

struct Segment {
  Point a;
  Point b;
};

struct Circle {
  Point centre;
  double r = 0;
};

// A circular arc, counterclockwise in drawing coordinates; angles in degrees.
struct Arc {
  Point centre;
  double r = 0;
  double start = 0;  // in [0, 360)
  double sweep = 0;  // in (0, 360): a whole turn is a Circle
};

struct Text {
  Point at;                    // start of the baseline
  std::string raw;             // CP932 bytes as read
  int type = 1;                // the text type in force where it was read: 0 for the sizes below
  double w = 0, h = 0, d = 0;  // the sizes a "cn0" record gave, paper units
};

// What a drawing says of its texts' sizes: the width, height and spacing of text types 1 to
// 10 (paper units; slot 0 unused), the layer groups' scales and the layer group its first
// "lg" record names (20 for none), which the command's texts are written into.
struct TextTypes {
  double w[11] = {}, h[11] = {}, d[11] = {};
  double scale[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int group = 20;
};

// The drawable records of one exchange file, in drawing coordinates (y upwards).
struct Records {
  std::vector<Segment> segments;
  std::vector<Point> points;
  std::vector<Circle> circles;
  std::vector<Arc> arcs;
  std::vector<Text> texts;
  TextTypes types;
};

// Colours of the picture; the legend and the browser test use the same ones.
inline constexpr const char* kHostColour = "#909090";
inline constexpr const char* kTickColour = "#ff0000";
inline constexpr const char* kPointColour = "#0000ff";
inline constexpr const char* kOriginColour = "#ff00ff";
inline constexpr const char* kTextColour = "#000000";
inline constexpr const char* kBoxColour = "#00a000";  // the texts' boxes, when outlined

// What stands for a character that cannot be shown: U+FFFD in UTF-8.
inline constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Returns the records of an exchange file's bytes, each line read as the command reads it;
// records that are not drawn, or cannot be, are left out.
Records ParseRecords(const std::string& bytes);

// Returns the records of `after` that have no counterpart in `before`: the command's marks.
Records MarksOf(const Records& before, const Records& after);

// Returns the point of `arc` that lies `degrees` on from its start.
Point PointOnArc(const Arc& arc, double degrees);

// Returns CP932 bytes as well-formed UTF-8; undecodable bytes become U+FFFD.
std::string Cp932ToUtf8(const std::string& bytes);

// Returns well-formed UTF-8 text (as Cp932ToUtf8 gives it) escaped for XML content or
// attributes; the control characters XML forbids become U+FFFD.
std::string XmlEscape(const std::string& utf8);

// Returns the box text `t` takes in the drawing, with the sizes `types` gives: the command's
// own box of a text.
LabelBox TextBoxOf(const Text& t, const TextTypes& types);

// Returns the SVG document of the host's drawing with the marks drawn on top, each text at
// its true size; with `boxes`, each text's box outlined.
std::string RenderSvg(const Records& host, const Records& marks, bool boxes = false);

// Runs the tool on `argv`; returns the exit status (0 done, 1 file error, 2 bad usage).
int SvgMain(int argc, char** argv, std::ostream& out, std::ostream& err);

// Returns the file named `path` (UTF-8) opened as std::fopen opens it with `mode`, or nullptr.
// On Windows it is opened by its wide name, so that any name opens, not only those of the
// ANSI code page.
std::FILE* OpenFile(const std::string& path, const char* mode);

#ifdef _WIN32
// Runs the tool on the arguments of the wide command line, each taken as UTF-8.
int SvgMainWide(int argc, wchar_t** argv, std::ostream& out, std::ostream& err);
#endif

}  // namespace veldran_svg

#endif  // VELDRAN_SVG_SVG_PREVIEW_H_
