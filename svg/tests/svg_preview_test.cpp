#include "svg_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "xml_check.h"

// Source literals below are UTF-8, as the tool's output is.
namespace veldran_svg {
namespace {

using xml_check::Element;

const char kSummaryUtf8[] = "線長(375.000000) = (2 x 150.000000) + (75.000000)";

// Returns the bytes of fixture `name`.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELDRAN_SVG_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(in.good()) << name;
  return bytes.str();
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
      {"\x01|\r|\n|\x7F", "\uFFFD|\uFFFD|\uFFFD|\x7F"},
      {"\xEF\xBF\xBE", "\uFFFD"},              // U+FFFE
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"線長", "線長"},
  };
  for (const auto& [in, out] : kCases) EXPECT_EQ(XmlEscape(in), out) << in;
}

TEST(ParseRecords, KeepsOnlyWellFormedRecords) {
  struct Case {
    const char* line;
    size_t segments, points, circles, texts;
  };
  const Case kCases[] = {
      {" 0.000000000000 1.000000000000 0.000000000000 -1.000000000000 ", 1, 0, 0, 0},
      {" 0 1 2 3\r", 1, 0, 0, 0},
      {"\t1\t2.5\t-3e2\t+4.", 1, 0, 0, 0},
      {" 1 2 3 4 more", 1, 0, 0, 0},
      {"0 1 2 3", 0, 0, 0, 0},  // no leading blank
      {" 1 2 3", 0, 0, 0, 0},
      {" 1 2 x 4", 0, 0, 0, 0},
      {" nan 0 1 1", 0, 0, 0, 0},
      {" inf 0 1 1", 0, 0, 0, 0},
      {" 1e999 0 1 1", 0, 0, 0, 0},
      {" 1e301 0 1 1", 0, 0, 0, 0},
      {" 0x10 0 1 1", 0, 0, 0, 0},
      {" 1,5 0 1 1", 0, 0, 0, 0},
      {"pt 150.000000000000 0.000000000000 ", 0, 1, 0, 0},
      {"pt 1", 0, 0, 0, 0},
      {"pt1 2 3", 0, 0, 0, 0},
      {"ci 0.000000000000 0.000000000000 1.500000000000 ", 0, 0, 1, 0},
      {"ci 0 0 1.5 0 360 1 1", 0, 0, 1, 0},
      {"ci 0 0", 0, 0, 0, 0},
      {"ci 0 0 0", 0, 0, 0, 0},
      {"ci 0 nan 1", 0, 0, 0, 0},
      {"ch 200.000000 100.500000 3 0 \"2", 0, 0, 0, 1},
      {"ch 1 2 3 0 \"", 0, 0, 0, 1},
      {"ch 1 2 3 0 no quote", 0, 0, 0, 0},
      {"ch 1 2 \"too few numbers", 0, 0, 0, 0},
      {"ch 1 inf 3 0 \"x", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"# 1 2 3 4", 0, 0, 0, 0},
      {"cn1", 0, 0, 0, 0},
      {"lg0", 0, 0, 0, 0},
      {"hs 0 0 1 1", 0, 0, 0, 0},
      {"bz 0 0 1 1 2 2 3 3", 0, 0, 0, 0},
      {"\xFF\x81", 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    Records r = ParseRecords(c.line);
    EXPECT_EQ(r.segments.size(), c.segments) << c.line;
    EXPECT_EQ(r.points.size(), c.points) << c.line;
    EXPECT_EQ(r.circles.size(), c.circles) << c.line;
    EXPECT_EQ(r.texts.size(), c.texts) << c.line;
  }
}

TEST(ParseRecords, ReadsValuesAndTextBytesAcrossLineEnds) {
  Records r = ParseRecords(
      " 1.5 -2 3 4e1\r\npt 5 6\nci 7 8 -9 0 90\r\nch 1 2 3 0 \"a\"b \x90\xFC\r\n 1 1 1 1");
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
}

TEST(MarksOf, LeavesOutTheHostsRecordsHoweverRewritten) {
  Records before = ParseRecords(" 0.0 0.0 200.0 0.0\n 200 0 200 175\npt 5 5\nch 1 1 3 0 \"a\n");
  Records after = ParseRecords(
      " 0.000000000001 0.000000000000 200.000000000000 0.000000000000 \n"  // rounded anew
      " 200 175 200 0\n"                                                   // reversed
      " 0 1 0 -1\n"                                                        // a tick
      " 0 0 200 0\n"  // a second copy of a host segment is a mark
      "pt 5 5\npt 6 6\nci 0 0 1.5\nch 1 1 3 0 \"a\nch 1 1 3 0 \"b\n");
  Records marks = MarksOf(before, after);
  ASSERT_EQ(marks.segments.size(), 2u);
  EXPECT_EQ(marks.segments[0].a.y, 1);
  EXPECT_EQ(marks.segments[1].b.x, 200);
  ASSERT_EQ(marks.points.size(), 1u);
  EXPECT_EQ(marks.points[0].x, 6);
  EXPECT_EQ(marks.circles.size(), 1u);
  ASSERT_EQ(marks.texts.size(), 1u);
  EXPECT_EQ(marks.texts[0].raw, "b");
}

TEST(RenderSvg, DrawsEachMarkOnceWhereItIsWithYUp) {
  std::vector<Element> svg = ParseSvg(Render(Fixture("before.txt"), Fixture("after.txt")));
  using L = std::tuple<double, double, double, double>;
  EXPECT_EQ(Lines(svg, "host"), (std::multiset<L>{{0, 0, 200, 0}, {200, 0, 200, -175}}));
  EXPECT_EQ(Lines(svg, "tick"),
            (std::multiset<L>{
                {0, -1, 0, 1}, {150, -1, 150, 1}, {199, -100, 201, -100}, {199, -175, 201, -175}}));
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
  for (const Element& t : OfClass(svg, "text")) {
    EXPECT_GT(Number(t, "x"), v[0]);
    EXPECT_GT(Number(t, "y"), v[1]);
  }
  // The summary starts at the drawing's right edge and runs on to the right of it.
  double font = 0;
  for (const Element& e : svg) font = std::max(font, Number(e, "font-size"));
  EXPECT_GT(font, 0);
  EXPECT_GT(v[0] + v[2], 200 + 20 * font);
  EXPECT_LT(v[2], 3 * 200);
  EXPECT_LT(v[3], 3 * 176);
}

TEST(RenderSvg, LegendNamesEveryColourWithItsCount) {
  std::vector<Element> svg = ParseSvg(Render(Fixture("before.txt"), Fixture("after.txt")));
  std::vector<std::string> labels;
  for (const Element& e : OfClass(svg, "legend-label")) labels.push_back(e.text);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"host segments (2)", "ticks (4)", "division points (2)",
                                      "origin circles (1)", "texts (3)"}));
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
    EXPECT_EQ(OfClass(svg, "legend-label").size(), 5u) << input;
  }
  std::vector<Element> svg = ParseSvg(Render("", "ch 0 0 3 0 \"<&\x01]]>\"\n"));
  EXPECT_EQ(OfClass(svg, "text")[0].text, "<&\uFFFD]]>\"");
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
  std::string svg_path = testing::TempDir() + "veldran_svg_main.svg", out, err;
  std::string before = std::string(VELDRAN_SVG_FIXTURES) + "/before.txt";
  std::string after = std::string(VELDRAN_SVG_FIXTURES) + "/after.txt";
  ASSERT_EQ(RunTool({"-o", svg_path, before, after}, &out, &err), 0) << err;
  EXPECT_EQ(out + err, "");
  std::ifstream in(svg_path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), Render(Fixture("before.txt"), Fixture("after.txt")));
  ASSERT_EQ(RunTool({before}, &out, &err), 0) << err;
  EXPECT_EQ(OfClass(ParseSvg(out), "host").size(), 2u);
  EXPECT_EQ(OfClass(ParseSvg(out), "tick").size(), 0u);
  std::remove(svg_path.c_str());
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
