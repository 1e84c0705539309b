#include "svg_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

#include "test_files.h"
#include "xml_check.h"

// Source literals below are UTF-8, as the tool's output is.
namespace veldran_svg {
namespace {

using xml_check::Element;

const double kPi = 3.14159265358979323846;
const char kSummaryUtf8[] = "線長(375.000000) = (2 x 150.000000) + (75.000000)";

// Returns the bytes of fixture `name`.
std::string Fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(test_files::ReadBytes(std::string(VELDRAN_SVG_FIXTURES) + "/" + name, &bytes))
      << name;
  return bytes;
}

// Returns the elements of `svg`, failing the test when it is not well-formed XML.
std::vector<Element> ParseSvg(const std::string& svg) {
  std::vector<Element> elements;
  std::string error = xml_check::Parse(svg, &elements);
  EXPECT_EQ(error, "") << svg;
  return elements;
}

// Returns the elements of class `cls`.
std::vector<Element> OfClass(const std::vector<Element>& elements, const std::string& cls) {
  std::vector<Element> found;
  for (const Element& e : elements) {
    auto it = e.attributes.find("class");
    if (it != e.attributes.end() && it->second == cls) found.push_back(e);
  }
  return found;
}

// Returns attribute `name` of `e` as a number (NaN when missing).
double Number(const Element& e, const std::string& name) {
  auto it = e.attributes.find(name);
  return it == e.attributes.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
}

// Returns the four numbers of the root's viewBox.
std::vector<double> ViewBox(const std::vector<Element>& elements) {
  std::vector<double> box(4, NAN);
  if (elements.empty() || !elements[0].attributes.count("viewBox")) return box;
  std::istringstream in(elements[0].attributes.at("viewBox"));
  for (double& v : box) in >> v;
  return box;
}

// Returns the SVG that the tool draws for `before` and `after`.
std::string Render(const std::string& before, const std::string& after) {
  Records host = ParseRecords(before);
  return RenderSvg(host, MarksOf(host, ParseRecords(after)));
}

// Returns the sorted (x1, y1, x2, y2) of the line elements of class `cls`.
std::multiset<std::tuple<double, double, double, double>> Lines(const std::vector<Element>& all,
                                                                const std::string& cls) {
  std::multiset<std::tuple<double, double, double, double>> lines;
  for (const Element& e : OfClass(all, cls)) {
    lines.emplace(Number(e, "x1"), Number(e, "y1"), Number(e, "x2"), Number(e, "y2"));
  }
  return lines;
}

// Returns the middle of each tick, to a millionth, and whether it runs across (along x).
std::multiset<std::tuple<double, double, bool>> TickPlaces(const std::vector<Element>& all) {
  std::multiset<std::tuple<double, double, bool>> places;
  for (const auto& [x1, y1, x2, y2] : Lines(all, "tick")) {
    places.emplace(std::round((x1 + x2) * 5e5) / 1e6, std::round((y1 + y2) * 5e5) / 1e6,
                   std::fabs(x2 - x1) > std::fabs(y2 - y1));
  }
  return places;
}

TEST(Cp932ToUtf8, DecodesAndReplacesWhatDoesNotDecode) {
  const std::pair<std::string, std::string> kCases[] = {
      {"\x90\xFC\x92\xB7", "線長"},
      {"x = 2.5", "x = 2.5"},
      {"\xB1", "ｱ"},           // half-width katakana
      {"\x87\x40", "①"},       // a code page 932 extension
      {"\x5C", "\\"},          // a backslash there, not a yen sign
      {"\xFF", "\uFFFD"},      // never a byte of a character
      {"\x80", "\uFFFD"},      // unassigned single byte
      {"A\x81", "A\uFFFD"},    // lead byte cut off by the end
      {"\x81 x", "\uFFFD x"},  // lead byte without a trail byte: only the lead is lost
      {"", ""},
  };
  for (const auto& [cp932, utf8] : kCases) EXPECT_EQ(Cp932ToUtf8(cp932), utf8) << cp932;
}

TEST(XmlEscape, EscapesMarkupAndReplacesWhatXmlForbids) {
  const std::pair<std::string, std::string> kCases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
      {"tab\tkept", "tab\tkept"},
      {std::string("\x01|\r|\n|\x7F|\0", 9), "\uFFFD|\uFFFD|\uFFFD|\x7F|\uFFFD"},
      {"線長", "線長"},
  };
  for (const auto& [in, out] : kCases) EXPECT_EQ(XmlEscape(in), out) << in;
}

// The preview trusts its decoder to give well-formed UTF-8; the XML check, with a decoder of
// its own, holds it to that for every byte and every pair of bytes a text can carry.
TEST(XmlEscape, AnyCp932TextBecomesWellFormedXml) {
  std::string all;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
      all += ' ';
    }
  }
  std::string doc = "<t>" + XmlEscape(Cp932ToUtf8(all)) + "</t>";
  std::vector<Element> elements;
  EXPECT_EQ(xml_check::Parse(doc, &elements), "");
}

// Segments are read as the command reads them (see the same-reading test); these are the
// other records drawn and what keeps a record from being drawn.
TEST(ParseRecords, KeepsOnlyRecordsThatCanBeDrawn) {
  struct Case {
    const char* line;
    size_t segments, points, circles, arcs, texts;
  };
  const Case kCases[] = {
      {" 0.000000000000 1.000000000000 0.000000000000 -1.000000000000 ", 1, 0, 0, 0, 0},
      {" 0 1 2 3\r", 1, 0, 0, 0, 0},
      {"\t1\t2.5\t-3e2\t+4.", 0, 0, 0, 0, 0},  // a tab first: no segment record
      {" 0x10 0 1 1", 1, 0, 0, 0, 0},
      {" 1 2 3", 0, 0, 0, 0, 0},
      {" 3 3 3 3", 0, 0, 0, 0, 0},
      {" nan 0 1 1", 0, 0, 0, 0, 0},
      {" 1e301 0 1 1", 0, 0, 0, 0, 0},
      {"pt 150.000000000000 0.000000000000 ", 0, 1, 0, 0, 0},
      {"pt 1", 0, 0, 0, 0, 0},
      {"pt1 2 3", 0, 1, 0, 0, 0},  // the values start right after "pt"
      {"pt 0x1p3 +2junk", 0, 1, 0, 0, 0},
      {"pt inf 0", 0, 0, 0, 0, 0},
      {"ci 0.000000000000 0.000000000000 1.500000000000 ", 0, 0, 1, 0, 0},
      {"ci 0 0 1.5 0 360 1 1", 0, 0, 1, 0, 0},  // a whole turn
      {"ci 0 0 1.5 45 45 1 0", 0, 0, 1, 0, 0},  // equal angles: a whole turn
      {"ci 0 0 1.5 0 720 1 0", 0, 0, 1, 0, 0},
      {"ci 0 0 1.5 0 90 1 0", 0, 0, 0, 1, 0},
      {"ci 0 0 1.5 350 10 1 0", 0, 0, 0, 1, 0},  // across 0
      {"ci 0 0 1.5 0 90 1.0000000005 0", 0, 0, 0, 1, 0},
      {"ci 0 0 1.5 0 90 1.000001 0", 0, 0, 0, 0, 0},  // an arc of an ellipse
      {"ci 0 0 1.5 0 90 0.5 30", 0, 0, 0, 0, 0},
      {"ci 0 0 -1.5 0 90 1 0", 0, 0, 0, 0, 0},
      {"ci 0 0 1.5 0 90 1 inf", 0, 0, 0, 0, 0},
      {"ci 0 0 1.5 0", 0, 0, 0, 0, 0},  // neither a circle nor an arc
      {"ci 0 0 1.5 0 90 1", 0, 0, 0, 0, 0},
      {"ci 0 0", 0, 0, 0, 0, 0},
      {"ci 0 0 0", 0, 0, 0, 0, 0},
      {"ci 0 nan 1", 0, 0, 0, 0, 0},
      {"ch 200.000000 100.500000 3 0 \"2", 0, 0, 0, 0, 1},
      {"ch 1 2 3 0 \"", 0, 0, 0, 0, 1},
      {"ch 1 2 3 0\"x", 0, 0, 0, 0, 1},
      {"cs 1 2 3 0 \"x", 0, 0, 0, 0, 1},  // any text record
      {"ch 1 2 3 0 no quote", 0, 0, 0, 0, 0},
      {"ch 1 2 3 0 x \"x", 0, 0, 0, 0, 0},
      {"ch 1 2 \"too few numbers", 0, 0, 0, 0, 0},
      {"ch 1 inf 3 0 \"x", 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0},
      {"# 1 2 3 4", 0, 0, 0, 0, 0},
      {"cn1", 0, 0, 0, 0, 0},
      {"cc 1 2 3 0 \"x", 0, 0, 0, 0, 0},
      {"lg0", 0, 0, 0, 0, 0},
      {"hs 0 0 1 1", 0, 0, 0, 0, 0},
      {"bz 0 0 1 1 2 2 3 3", 0, 0, 0, 0, 0},
      {"\xFF\x81", 0, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    Records r = ParseRecords(c.line);
    EXPECT_EQ(r.segments.size(), c.segments) << c.line;
    EXPECT_EQ(r.points.size(), c.points) << c.line;
    EXPECT_EQ(r.circles.size(), c.circles) << c.line;
    EXPECT_EQ(r.arcs.size(), c.arcs) << c.line;
    EXPECT_EQ(r.texts.size(), c.texts) << c.line;
  }
}

TEST(ParseRecords, ReadsValuesAndTextBytesAcrossLineEnds) {
  Records r = ParseRecords(
      " 1.5 -2 3 4e1\r\npt 5 6\nci 7 8 -9\r\nch 1 2 3 0 \"a\"b \x90\xFC\r\n 1 1 1 2\n"
      "ci 1 2 3 10 350 1 -20\nci 1 2 3 350 10 1 1e3");
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[0].a.x, 1.5);
  EXPECT_EQ(r.segments[0].a.y, -2);
  EXPECT_EQ(r.segments[0].b.x, 3);
  EXPECT_EQ(r.segments[0].b.y, 40);
  ASSERT_EQ(r.points.size(), 1u);
  EXPECT_EQ(r.points[0].y, 6);
  ASSERT_EQ(r.circles.size(), 1u);
  EXPECT_EQ(r.circles[0].r, 9);  // a negative radius still draws a circle
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].at.x, 1);
  EXPECT_EQ(r.texts[0].at.y, 2);
  EXPECT_EQ(r.texts[0].raw, "a\"b \x90\xFC");
  ASSERT_EQ(r.arcs.size(), 2u);
  EXPECT_EQ(r.arcs[0].centre.y, 2);
  EXPECT_EQ(r.arcs[0].r, 3);
  EXPECT_EQ(r.arcs[0].start, 350);  // 10 - 20 degrees
  EXPECT_EQ(r.arcs[0].sweep, 340);
  EXPECT_EQ(r.arcs[1].start, 350 + 1000 - 3 * 360);
  EXPECT_EQ(r.arcs[1].sweep, 20);
}

TEST(MarksOf, LeavesOutTheHostsRecordsHoweverRewritten) {
  Records before = ParseRecords(
      " 0.0 0.0 200.0 0.0\n 200 0 200 175\npt 5 5\nch 1 1 3 0 \"a\nci 9 9 4 350 10 1 0\n");
  Records after = ParseRecords(
      " 0.000000000001 0.000000000000 200.000000000000 0.000000000000 \n"  // rounded anew
      " 200 175 200 0\n"                                                   // reversed
      " 0 1 0 -1\n"                                                        // a tick
      " 0 0 200 0\n"  // a second copy of a host segment is a mark
      "pt 5 5\npt 6 6\nci 0 0 1.5\nch 1 1 3 0 \"a\nch 1 1 3 0 \"b\n"
      "ci 9 9 4 -10 10 1 0\n"  // the host's arc, its start written on the other side of 0
      "ci 9 9 4 350 20 1 0\n");
  Records marks = MarksOf(before, after);
  ASSERT_EQ(marks.segments.size(), 2u);
  EXPECT_EQ(marks.segments[0].a.y, 1);
  EXPECT_EQ(marks.segments[1].b.x, 200);
  ASSERT_EQ(marks.points.size(), 1u);
  EXPECT_EQ(marks.points[0].x, 6);
  EXPECT_EQ(marks.circles.size(), 1u);
  ASSERT_EQ(marks.arcs.size(), 1u);
  EXPECT_EQ(marks.arcs[0].sweep, 30);
  ASSERT_EQ(marks.texts.size(), 1u);
  EXPECT_EQ(marks.texts[0].raw, "b");
}

TEST(RenderSvg, DrawsEachMarkOnceWhereItIsWithYUp) {
  std::vector<Element> svg = ParseSvg(Render(Fixture("before.txt"), Fixture("after.txt")));
  using L = std::tuple<double, double, double, double>;
  EXPECT_EQ(Lines(svg, "host"), (std::multiset<L>{{0, 0, 200, 0}, {200, 0, 200, -175}}));
  // Each tick about its own middle and along its own way: square to the line it marks.
  EXPECT_EQ(TickPlaces(svg),
            (std::multiset<std::tuple<double, double, bool>>{
                {0, 0, false}, {150, 0, false}, {200, -100, true}, {200, -175, true}}));
  std::vector<Element> points = OfClass(svg, "point");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(std::make_pair(Number(points[0], "cx"), Number(points[0], "cy")),
            std::make_pair(150.0, 0.0));
  EXPECT_EQ(std::make_pair(Number(points[1], "cx"), Number(points[1], "cy")),
            std::make_pair(200.0, -100.0));
  std::vector<Element> origins = OfClass(svg, "origin");
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(Number(origins[0], "r"), 1.5);
  std::vector<Element> texts = OfClass(svg, "text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].text, "2");
  EXPECT_EQ(Number(texts[1], "y"), -100.5);
  EXPECT_EQ(texts[2].text, kSummaryUtf8);
  EXPECT_EQ(std::make_pair(Number(texts[2], "x"), Number(texts[2], "y")),
            std::make_pair(200.0, -176.0));
  for (const Element& e : svg) EXPECT_EQ(e.attributes.count("transform"), 0u) << e.name;
}

TEST(RenderSvg, ViewHoldsTheDrawingAndItsTextsWithAMargin) {
  std::vector<Element> svg = ParseSvg(Render(Fixture("before.txt"), Fixture("after.txt")));
  std::vector<double> v = ViewBox(svg);
  for (const auto& [x1, y1, x2, y2] : Lines(svg, "host")) {
    for (auto [x, y] : {std::make_pair(x1, y1), std::make_pair(x2, y2)}) {
      EXPECT_GT(x, v[0]);
      EXPECT_GT(y, v[1]);
      EXPECT_LT(x, v[0] + v[2]);
      EXPECT_LT(y, v[1] + v[3]);
    }
  }
  // Each text's box, as wide as its textLength and as high as its size: the summary starts
  // at the drawing's right edge and runs on to the right of it.
  for (const Element& t : OfClass(svg, "text")) {
    EXPECT_GT(Number(t, "x"), v[0]);
    EXPECT_GT(Number(t, "y") - Number(t, "font-size"), v[1]);
    EXPECT_LT(Number(t, "x") + Number(t, "textLength"), v[0] + v[2]);
  }
  EXPECT_GT(v[0] + v[2], 200 + 57.5);  // 2 kanji and 42 single bytes at the fallback 2.5
  EXPECT_LT(v[2], 3 * 200);
  EXPECT_LT(v[3], 3 * 176);
}

// Texts are drawn at the size the drawing gives them: text type 1's height and width (the
// fallback 2.5 where it gives none) times the scale of the first layer group it names, "cn0"
// sizes where those are in force; with --boxes each text's box is outlined.
TEST(RenderSvg, DrawsTextsAtTheirTrueSize) {
  const struct {
    const char* before;
    const char* after;
    double height, width;
  } rows[] = {
      {"", "ch 0 0 3 0 \"No.1\n", 2.5, 4 * 1.25},
      {"hs 2 500\nhcw 3 4\nhch 5 6\nhcd 1 1\nlg1\nlg0\n", "cn1\nch 0 0 3 0 \"No.1\n", 2500,
       4 * 750 + 3 * 500},
      {"hs 2 500\nhch 5 6\nlg1\n", "cn2\nch 0 0 3 0 \"\x90\xFC\n", 3000, 1250},
      {"hs 2\nlg0\n", "cn0 4 3 0 1\nch 0 0 3 0 \"ab\n", 6, 8},
  };
  for (const auto& r : rows) {
    Records host = ParseRecords(r.before), after = ParseRecords(r.after);
    std::vector<Element> svg = ParseSvg(RenderSvg(host, after, true));
    std::vector<Element> texts = OfClass(svg, "text"), boxes = OfClass(svg, "text-box");
    ASSERT_EQ(texts.size(), 1u) << r.before;
    EXPECT_DOUBLE_EQ(Number(texts[0], "font-size"), r.height) << r.before;
    EXPECT_DOUBLE_EQ(Number(texts[0], "textLength"), r.width) << r.before;
    ASSERT_EQ(boxes.size(), 1u) << r.before;
    EXPECT_DOUBLE_EQ(Number(boxes[0], "width"), r.width) << r.before;
    EXPECT_DOUBLE_EQ(Number(boxes[0], "height"), r.height) << r.before;
    EXPECT_DOUBLE_EQ(Number(boxes[0], "y"), -r.height) << r.before;
  }
  EXPECT_TRUE(OfClass(ParseSvg(RenderSvg(Records(), ParseRecords("ch 0 0 3 0 \"a\n"))), "text-box")
                  .empty());
}

TEST(RenderSvg, LegendNamesEveryColourWithItsCount) {
  std::vector<Element> svg = ParseSvg(Render(Fixture("before.txt"), Fixture("after.txt")));
  std::vector<std::string> labels;
  for (const Element& e : OfClass(svg, "legend-label")) labels.push_back(e.text);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"host segments (2)", "host arcs and circles (0)", "ticks (4)",
                                      "division points (2)", "origin circles (1)", "texts (3)"}));
  std::set<std::string> colours;
  for (const Element& e : svg) {
    for (const char* paint : {"fill", "stroke"}) {
      if (e.attributes.count(paint)) colours.insert(e.attributes.at(paint));
    }
  }
  for (const char* c : {kHostColour, kTickColour, kPointColour, kOriginColour, kTextColour}) {
    EXPECT_EQ(colours.count(c), 1u) << c;
  }
}

// Returns font size, dot radius and tick stroke width of `svg`, each over the view's width.
std::vector<double> RelativeSizes(const std::vector<Element>& svg) {
  double width = ViewBox(svg)[2];
  std::vector<double> sizes;
  for (const Element& e : svg) {
    if (!OfClass({e}, "point").empty()) sizes.push_back(Number(e, "r") / width);
    if (e.attributes.count("font-size")) sizes.push_back(Number(e, "font-size") / width);
    if (e.attributes.count("stroke-width")) sizes.push_back(Number(e, "stroke-width") / width);
  }
  return sizes;
}

TEST(RenderSvg, SizesFollowTheDrawingsScale) {
  std::vector<double> reference;
  for (double scale : {1.0, 1e-4, 3e7}) {
    Records host, marks;
    host.segments = {{{0, 0}, {200 * scale, 0}}, {{200 * scale, 0}, {200 * scale, 175 * scale}}};
    marks.points = {{150 * scale, 0}};
    marks.texts = {{{200 * scale, 176 * scale}, "\x90\xFC\x92\xB7(375.0)"}};
    host.types.group = 0;  // texts at their true size: the drawing's scale makes theirs
    host.types.scale[0] = scale;
    std::vector<double> sizes = RelativeSizes(ParseSvg(RenderSvg(host, marks)));
    if (reference.empty()) reference = sizes;
    ASSERT_EQ(sizes.size(), reference.size());
    for (size_t i = 0; i < sizes.size(); ++i) EXPECT_NEAR(sizes[i] / reference[i], 1, 1e-6);
  }
  EXPECT_GE(reference.size(), 5u);
}

TEST(RenderSvg, AnyInputGivesAValidPictureWithAFiniteView) {
  const std::string kInputs[] = {
      "",
      "garbage\n\x01\xFF\x81\n#\n",
      " nan 0 1 1\npt inf 0\nci 0 0 1e999\n",
      " -1e300 -1e300 1e300 1e300\npt 1e300 -1e300\nch -1e300 1e300 3 0 \"far\n",
      "pt 5 5\n",
      "ch 1e12 1e12 3 0 \"<&\x01]]>\"\n",
      " 3 3 3 3\n",
  };
  for (const std::string& input : kInputs) {
    std::vector<Element> svg = ParseSvg(Render("", input));
    std::vector<double> v = ViewBox(svg);
    for (double x : v) EXPECT_TRUE(std::isfinite(x)) << input;
    EXPECT_GT(v[2], 0) << input;
    EXPECT_GT(v[3], 0) << input;
    EXPECT_EQ(OfClass(svg, "legend-label").size(), 6u) << input;
  }
  std::vector<Element> svg = ParseSvg(Render("", "ch 0 0 3 0 \"<&\x01]]>\"\n"));
  EXPECT_EQ(OfClass(svg, "text")[0].text, "<&\uFFFD]]>\"");
}

// Returns the numbers of an arc path's "d": start, radii, flags and end of each half.
std::vector<double> PathNumbers(const Element& path) {
  std::string d = path.attributes.count("d") ? path.attributes.at("d") : "";
  for (char& c : d) c = c == 'M' || c == 'A' ? ' ' : c;
  std::istringstream in(d);
  std::vector<double> numbers;
  for (double v; in >> v;) numbers.push_back(v);
  return numbers;
}

TEST(RenderSvg, DrawsHostArcsCounterclockwiseFromStartToEnd) {
  Records host = ParseRecords(
      "ci 0 0 10 350 10 1 0\n"   // across 0: through (10, 0)
      "ci 100 0 10 0 90 1 90\n"  // turned by a quarter: from (100, 10) to (90, 0)
      "ci 50 50 5 30 30 1 0\nci 60 60 5\nci 0 0 10 0 90 0.5 0\n");
  std::vector<Element> svg = ParseSvg(RenderSvg(host, Records()));
  EXPECT_EQ(OfClass(svg, "host-circle").size(), 2u);
  std::vector<Element> arcs = OfClass(svg, "host-arc");
  ASSERT_EQ(arcs.size(), 2u);
  const double c10 = 10 * std::cos(10 * kPi / 180), s10 = 10 * std::sin(10 * kPi / 180);
  const double r45 = 10 * std::sqrt(0.5);
  // SVG points (y down): start, middle, end; each half with radii r, no rotation, the small
  // arc and the sweep flag 0, which is counterclockwise with y up.
  const double kPoints[2][6] = {{c10, s10, 10, 0, c10, -s10}, {100, -10, 100 - r45, -r45, 90, 0}};
  for (int k = 0; k < 2; ++k) {
    std::vector<double> n = PathNumbers(arcs[k]);
    ASSERT_EQ(n.size(), 16u) << arcs[k].attributes["d"];
    const double* p = kPoints[k];
    const double kExpected[16] = {p[0], p[1], 10, 10, 0, 0, 0,    p[2],
                                  p[3], 10,   10, 0,  0, 0, p[4], p[5]};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(n[i], kExpected[i], 1e-9) << k << " " << i;
  }
}

TEST(RenderSvg, ViewHoldsTheWidestPointsOfAnArc) {
  // From 135 to 225 degrees: the ends lie at x = -7.07, the arc reaches x = -10 between them.
  Records host = ParseRecords("ci 0 0 10 135 225 1 0\n");
  std::vector<double> v = ViewBox(ParseSvg(RenderSvg(host, Records())));
  double height = 20 * std::sqrt(0.5), margin = 0.05 * height;
  EXPECT_NEAR(v[0], -10 - margin, 1e-9);
  EXPECT_NEAR(v[1], -height / 2 - margin, 1e-9);  // not the whole circle's top
}

// Returns the stroke width that element `i` of `svg` inherits from its group.
double StrokeOf(const std::vector<Element>& svg, size_t i) {
  int parent = svg[i].parent;
  return parent < 0 ? NAN : Number(svg[parent], "stroke-width");
}

// Every tick shows past both sides of its dot, drawn over it, and the dot on both sides of the
// tick, whatever the ticks' size against the drawing's. However small the marks are beside
// the drawing (a tick of 2 on a drawing in millimetres 80000 wide), a dot is drawn at least
// 1/300 of the picture's larger side wide and a tick at least 1/200 long, each where it is.
TEST(RenderSvg, EveryTickShowsAcrossItsDot) {
  const std::pair<double, double> kTicks[] = {{1000, 40}, {1000, 1}, {1000, 0.01}, {80000, 1}};
  for (auto [width, half] : kTicks) {
    Records host, marks;
    host.segments = {{{0, 0}, {width, 0}}};
    for (double x = width / 10; x < width; x += width / 10) {
      marks.points.push_back({x, 0});
      marks.segments.push_back({{x, half}, {x, -half}});
    }
    std::vector<Element> svg = ParseSvg(RenderSvg(host, marks));
    std::vector<double> v = ViewBox(svg), radii, strokes, lengths;
    double side = std::max(v[2], v[3]);
    for (size_t i = 0; i < svg.size(); ++i) {
      // Dots come first, so that each tick lies over its dot.
      if (!OfClass({svg[i]}, "point").empty()) {
        radii.push_back(Number(svg[i], "r"));
        EXPECT_TRUE(strokes.empty());
      }
      if (!OfClass({svg[i]}, "tick").empty()) {
        strokes.push_back(StrokeOf(svg, i));
        lengths.push_back(std::hypot(Number(svg[i], "x2") - Number(svg[i], "x1"),
                                     Number(svg[i], "y2") - Number(svg[i], "y1")));
      }
    }
    ASSERT_EQ(radii.size(), 9u);
    ASSERT_EQ(strokes.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_GE(lengths[i], 2 * half * (1 - 1e-9)) << half;
      EXPECT_GE(lengths[i], side / 200 * (1 - 1e-9)) << half;
      EXPECT_GE(2 * radii[i], side / 300 * (1 - 1e-9)) << half;
      EXPECT_LE(2 * radii[i], lengths[i] / 2 * (1 + 1e-9)) << half;
      EXPECT_LE(strokes[i], 1.2 * radii[i]) << half;
    }
    std::multiset<std::tuple<double, double, bool>> places;
    for (const Segment& s : marks.segments) places.emplace(s.a.x, 0, false);
    EXPECT_EQ(TickPlaces(svg), places) << half;
  }
}

// Returns the status of SvgMain on `args`, with what it wrote to standard output and error.
int RunTool(std::vector<std::string> args, std::string* out, std::string* err) {
  args.insert(args.begin(), "veldran-svg");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out_stream, err_stream;
  int status = SvgMain(static_cast<int>(args.size()), argv.data(), out_stream, err_stream);
  *out = out_stream.str();
  *err = err_stream.str();
  return status;
}

// Returns the number of lines in `s`, which must end with a line end.
size_t LineCount(const std::string& s) {
  EXPECT_TRUE(!s.empty() && s.back() == '\n') << s;
  return std::count(s.begin(), s.end(), '\n');
}

TEST(SvgMain, WritesThePictureToTheOutputFile) {
  std::string svg_path = test_files::ScratchDir() + "preview.svg", out, err, written;
  std::string before = std::string(VELDRAN_SVG_FIXTURES) + "/before.txt";
  std::string after = std::string(VELDRAN_SVG_FIXTURES) + "/after.txt";
  ASSERT_EQ(RunTool({"-o", svg_path, before, after}, &out, &err), 0) << err;
  EXPECT_EQ(out + err, "");
  ASSERT_TRUE(test_files::ReadBytes(svg_path, &written));
  EXPECT_EQ(written, Render(Fixture("before.txt"), Fixture("after.txt")));
}

// Given one file, nothing tells the marks from the drawing: all is grey, and a note says why.
TEST(SvgMain, OneFileIsDrawnAsTheHostsWithANote) {
  std::string after = std::string(VELDRAN_SVG_FIXTURES) + "/after.txt", out, err;
  ASSERT_EQ(RunTool({after}, &out, &err), 0) << err;
  std::vector<Element> svg = ParseSvg(out);
  EXPECT_EQ(OfClass(svg, "host").size(), 6u);
  EXPECT_EQ(OfClass(svg, "host-circle").size(), 1u);
  EXPECT_EQ(OfClass(svg, "tick").size() + OfClass(svg, "point").size(), 0u);
  EXPECT_EQ(LineCount(err), 1u);
  EXPECT_EQ(err.rfind("veldran-svg: no AFTER file", 0), 0u) << err;
  EXPECT_TRUE(std::all_of(err.begin(), err.end(), [](char c) { return c > 0 && c < 0x7F; }));
}

TEST(SvgMain, HelpAndVersionGoToStandardOutput) {
  for (const char* word : {"--help", "-?", "/?", "-h"}) {
    std::string out, err;
    EXPECT_EQ(RunTool({word}, &out, &err), 0) << word;
    EXPECT_EQ(err, "") << word;
    EXPECT_EQ(out.rfind("usage: veldran-svg [-o OUT.svg] [--boxes] BEFORE [AFTER]\n", 0), 0u)
        << word;
    for (const char* named : {"--version", "Example:", "docs/manual.md"}) {
      EXPECT_NE(out.find(named), std::string::npos) << named;
    }
  }
  std::string out, err;
  EXPECT_EQ(RunTool({"--version"}, &out, &err), 0);
  EXPECT_EQ(out + err, std::string("veldran-svg ") + VELDRAN_VERSION + "\n");
  // Only the whole words: anything else that starts with "-" is bad usage.
  for (const char* word : {"--help=1", "-??", "--versions", "-v"}) {
    EXPECT_EQ(RunTool({word, "a"}, &out, &err), 2) << word;
  }
}

TEST(SvgMain, FileErrorsGiveOneLineAndStatusOne) {
  std::string fixtures = VELDRAN_SVG_FIXTURES, missing = fixtures + "/no-such-file.txt";
  std::string before = fixtures + "/before.txt";
  const std::vector<std::string> kArgs[] = {
      {missing},
      {before, missing},
      {fixtures},  // a directory
      {"-o", fixtures + "/no-such-dir/out.svg", before},
  };
  for (const std::vector<std::string>& args : kArgs) {
    std::string out, err;
    EXPECT_EQ(RunTool(args, &out, &err), 1) << args.back();
    EXPECT_EQ(out, "");
    EXPECT_EQ(LineCount(err), 1u) << err;
    EXPECT_EQ(err.rfind("veldran-svg: cannot ", 0), 0u) << err;
  }
  std::string out, err;
  RunTool({before, missing}, &out, &err);
  EXPECT_EQ(err, "veldran-svg: cannot read " + missing + "\n");
}

TEST(SvgMain, BadUsageGivesOneLineAndStatusTwo) {
  const std::vector<std::string> kArgs[] = {
      {}, {"-o"}, {"-o", "x.svg"}, {"a", "b", "c"}, {"-x", "a"}, {"-o", "x", "-o", "y", "a"},
  };
  for (const std::vector<std::string>& args : kArgs) {
    std::string out, err;
    EXPECT_EQ(RunTool(args, &out, &err), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(LineCount(err), 1u) << err;
    EXPECT_EQ(err.rfind("usage: veldran-svg", 0), 0u) << err;
  }
}

TEST(XmlCheck, RefusesMalformedDocuments) {
  const char* kBad[] = {
      "",
      "<a>",
      "<a></b>",
      "<a><b></a></b>",
      "<a x=1/>",
      "<a x=\"1\" x=\"2\"/>",
      "<a x=\"<\"/>",
      "<a>&</a>",
      "<a>&nbsp;</a>",
      "<a>&#0;</a>",
      "<a>\x01</a>",
      "<a>\xFF</a>",
      "<a>]]></a>",
      "<a/><b/>",
      "<a/>text",
      "<a><!-- x -- y --></a>",
      "<a x=\"1\"y=\"2\"/>",
      " <?xml version=\"1.0\"?><a/>",
      "<?xml encoding=\"UTF-8\"?><a/>",
      "<!DOCTYPE a><a/>",
  };
  for (const char* doc : kBad) {
    std::vector<Element> elements;
    EXPECT_NE(xml_check::Parse(doc, &elements), "") << doc;
  }
  std::vector<Element> elements;
  EXPECT_EQ(xml_check::Parse("<?xml version=\"1.0\"?>\n<!-- c --><a b='&amp;&#x41;'>t&lt;<c/>"
                             "<![CDATA[<]]></a>\n",
                             &elements),
            "");
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].attributes["b"], "&A");
  EXPECT_EQ(elements[0].text, "t<<");
  EXPECT_EQ(elements[1].parent, 0);
}

}  // namespace
}  // namespace veldran_svg
