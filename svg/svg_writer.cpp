// Writing the picture: the host's drawing in grey, the marks on top in their colours, and a
// legend, as one self-contained SVG document.
#include <charconv>
#include <string>
#include <vector>

#include "svg_preview.h"
#include "view.h"

namespace veldran_svg {
namespace {

// Japanese faces that Windows and the Linux desktops bring, then the generic family, so that
// the summary text's kanji show as glyphs wherever one of them is there.
constexpr const char* kFontFamily =
    "'Yu Gothic', YuGothic, Meiryo, 'MS Gothic', 'Noto Sans CJK JP', 'Noto Sans JP', "
    "'IPAexGothic', 'IPAGothic', 'TakaoGothic', 'VL Gothic', sans-serif";

// ---------------------------------------------------------------- elements

// Returns `v` as the shortest SVG number that keeps 12 significant digits.
std::string Num(double v) {
  char buffer[32];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 12);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Returns the SVG coordinates "x y" of drawing point `p`, flipping y.
std::string At(const Point& p) {
  return Num(p.x) + " " + Num(-p.y);
}

// Appends a line element of `cls` for segment `s`, flipping y.
void AppendLine(std::string* svg, const char* cls, const Segment& s) {
  *svg += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(s.a.x) + "\" y1=\"" + Num(-s.a.y) +
          "\" x2=\"" + Num(s.b.x) + "\" y2=\"" + Num(-s.b.y) + "\"/>\n";
}

// Appends a circle element of `cls` at SVG position (`cx`, `cy`).
void AppendCircle(std::string* svg, const char* cls, double cx, double cy, double r) {
  *svg += "<circle class=\"" + std::string(cls) + "\" cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) +
          "\" r=\"" + Num(r) + "\"/>\n";
}

// Appends a path element of `cls` for `arc`, in two halves of under half a turn each so that
// no arc flag has to choose between two ways round. With y flipped, the drawing's
// counterclockwise is the sweep flag 0.
void AppendArc(std::string* svg, const char* cls, const Arc& arc) {
  std::string half = " A" + Num(arc.r) + " " + Num(arc.r) + " 0 0 0 ";
  *svg += "<path class=\"" + std::string(cls) + "\" d=\"M" + At(PointOnArc(arc, 0)) + half +
          At(PointOnArc(arc, arc.sweep / 2)) + half + At(PointOnArc(arc, arc.sweep)) + "\"/>\n";
}

// Appends a text element of `cls` whose baseline starts at SVG position (`x`, `y`).
void AppendText(std::string* svg, const char* cls, double x, double y, const std::string& utf8) {
  *svg += "<text class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\">" +
          XmlEscape(utf8) + "</text>\n";
}

// Appends a mark's text at its true size: as high as its box, stretched or squeezed to the
// box's width, so that it covers what it will cover in the drawing.
void AppendTrueText(std::string* svg, const Text& t, const LabelBox& b, const std::string& utf8) {
  *svg += "<text class=\"text\" x=\"" + Num(t.at.x) + "\" y=\"" + Num(-t.at.y) + "\" font-size=\"" +
          Num(b.y1 - b.y0) + "\"";
  if (b.x1 > b.x0) {
    *svg += " textLength=\"" + Num(b.x1 - b.x0) + "\" lengthAdjust=\"spacingAndGlyphs\"";
  }
  *svg += ">" + XmlEscape(utf8) + "</text>\n";
}

// Appends the outline of box `b`, flipping y, in a line a twentieth of its height wide: thin
// enough beside its text however small the texts are beside the drawing.
void AppendBox(std::string* svg, const LabelBox& b) {
  *svg += "<rect class=\"text-box\" x=\"" + Num(b.x0) + "\" y=\"" + Num(-b.y1) + "\" width=\"" +
          Num(b.x1 - b.x0) + "\" height=\"" + Num(b.y1 - b.y0) + "\" stroke-width=\"" +
          Num((b.y1 - b.y0) / 20) + "\"/>\n";
}

// Appends the opening of a group that strokes its lines, circles and arcs in `colour`.
void OpenStrokeGroup(std::string* svg, const char* colour, double width) {
  *svg += "<g fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" + Num(width) +
          "\" stroke-linecap=\"round\">\n";
}

// Appends the opening of a group of texts in `colour` and size `font`.
void OpenTextGroup(std::string* svg, const char* colour, double font) {
  *svg += "<g fill=\"" + std::string(colour) + "\" font-size=\"" + Num(font) + "\" font-family=\"" +
          std::string(kFontFamily) + "\" xml:space=\"preserve\">\n";
}

// ---------------------------------------------------------------- drawing

// Appends the circles and arcs of `records` with classes `circle` and `arc`.
void AppendRound(std::string* svg, const Records& records, const char* circle, const char* arc) {
  for (const Circle& c : records.circles) AppendCircle(svg, circle, c.centre.x, -c.centre.y, c.r);
  for (const Arc& a : records.arcs) AppendArc(svg, arc, a);
}

// Appends the host's drawing and the marks: dots under their ticks, texts last so that
// nothing hides them.
void AppendDrawing(std::string* svg, const Records& host, const Records& marks,
                   const std::vector<std::string>& texts, const Sizes& size, bool boxes) {
  OpenStrokeGroup(svg, kHostColour, size.host_stroke);
  for (const Segment& s : host.segments) AppendLine(svg, "host", s);
  AppendRound(svg, host, "host-circle", "host-arc");
  *svg += "</g>\n";
  *svg += "<g fill=\"" + std::string(kPointColour) + "\">\n";
  for (const Point& p : marks.points) AppendCircle(svg, "point", p.x, -p.y, size.dot);
  *svg += "</g>\n";
  OpenStrokeGroup(svg, kTickColour, size.tick_stroke);
  for (const Segment& s : marks.segments) AppendLine(svg, "tick", DrawnTick(s, size.tick));
  *svg += "</g>\n";
  OpenStrokeGroup(svg, kOriginColour, size.origin_stroke);
  AppendRound(svg, marks, "origin", "origin-arc");
  *svg += "</g>\n";
  if (boxes) {
    OpenStrokeGroup(svg, kBoxColour, size.host_stroke);
    for (const Text& t : marks.texts) AppendBox(svg, TextBoxOf(t, host.types));
    *svg += "</g>\n";
  }
  OpenTextGroup(svg, kTextColour, size.font);
  for (size_t i = 0; i < texts.size(); ++i) {
    AppendTrueText(svg, marks.texts[i], TextBoxOf(marks.texts[i], host.types), texts[i]);
  }
  *svg += "</g>\n";
}

// ---------------------------------------------------------------- legend

// Appends the swatch of `entry` at (`x`, `y`), sized to the legend's font `f`.
void AppendSwatch(std::string* svg, const LegendEntry& entry, double x, double y, double f,
                  const Sizes& size) {
  std::string colour = entry.colour;
  std::string stroke = "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"";
  *svg += "<g class=\"legend-swatch\">";
  switch (entry.swatch) {
    case Swatch::kLine:
    case Swatch::kTick:
      *svg += "<line " + stroke + Num(entry.swatch == Swatch::kLine ? size.host_stroke : 0.16 * f) +
              "\" x1=\"" + Num(x) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(x + 1.5 * f) +
              "\" y2=\"" + Num(y) + "\"/>";
      break;
    case Swatch::kArc:
      *svg += "<path " + stroke + Num(size.host_stroke) + "\" d=\"M" + Num(x) + " " +
              Num(y + 0.3 * f) + " A" + Num(0.75 * f) + " " + Num(0.75 * f) + " 0 0 1 " +
              Num(x + 1.5 * f) + " " + Num(y + 0.3 * f) + "\"/>";
      break;
    case Swatch::kDot:
      *svg += "<circle fill=\"" + colour + "\" cx=\"" + Num(x + 0.75 * f) + "\" cy=\"" + Num(y) +
              "\" r=\"" + Num(0.25 * f) + "\"/>";
      break;
    case Swatch::kRing:
      *svg += "<circle " + stroke + Num(size.origin_stroke) + "\" cx=\"" + Num(x + 0.75 * f) +
              "\" cy=\"" + Num(y) + "\" r=\"" + Num(0.4 * f) + "\"/>";
      break;
    case Swatch::kText:
      *svg += "<text fill=\"" + colour + "\" x=\"" + Num(x) + "\" y=\"" + Num(y + 0.35 * f) +
              "\">Aa</text>";
      break;
  }
  *svg += "</g>\n";
}

// Appends the legend, one row per colour, each naming what is drawn in it and how often.
void AppendLegend(std::string* svg, const Records& host, const Records& marks,
                  const Layout& layout) {
  double f = layout.size.font;
  OpenTextGroup(svg, kTextColour, f);
  *svg += "<g class=\"legend\">\n";
  std::vector<LegendEntry> entries = LegendEntries(host, marks);
  for (size_t i = 0; i < entries.size(); ++i) {
    double x = layout.legend_x, y = layout.legend_y + (i + 0.5) * kLegendRow * f;
    AppendSwatch(svg, entries[i], x, y, f, layout.size);
    AppendText(svg, "legend-label", x + 2 * f, y + 0.35 * f, LegendLabel(entries[i]));
  }
  *svg += "</g>\n</g>\n";
}

}  // namespace

// ---------------------------------------------------------------- entry points

std::string XmlEscape(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Below the blank XML allows only the tab, and line ends break a one-line text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          out += kReplacement;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string RenderSvg(const Records& host, const Records& marks, bool boxes) {
  std::vector<std::string> texts;
  for (const Text& t : marks.texts) texts.push_back(Cp932ToUtf8(t.raw));
  Layout layout = LayoutFor(host, marks);
  const Box& v = layout.view;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(v.x0) + " " + Num(v.y0) +
         " " + Num(v.Width()) + " " + Num(v.Height()) + "\">\n";
  svg += "<title>veldran-svg preview</title>\n";
  svg += "<rect class=\"paper\" x=\"" + Num(v.x0) + "\" y=\"" + Num(v.y0) + "\" width=\"" +
         Num(v.Width()) + "\" height=\"" + Num(v.Height()) + "\" fill=\"#ffffff\"/>\n";
  AppendDrawing(&svg, host, marks, texts, layout.size, boxes);
  AppendLegend(&svg, host, marks, layout);
  svg += "</svg>\n";
  return svg;
}

}  // namespace veldran_svg
