// Reading exchange records, telling the command's marks from the host's drawing, and writing
// them as SVG. Exit status of the tool: 0 done, 1 a file cannot be read or written, 2 bad usage.
#include "svg_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>
#endif

namespace veldran_svg {
namespace {

// Larger coordinates are dropped so that view extents and margins cannot overflow a double.
constexpr double kMaxCoordinate = 1e300;
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr const char* kUsage = "usage: veldran-svg [-o OUT.svg] BEFORE [AFTER]";
constexpr const char* kFontFamily = "Noto Sans CJK JP, Yu Gothic, Meiryo, sans-serif";

// Returns whether `c` separates the fields of a record.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Returns the blank-separated fields of `line`.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// Returns whether `s` is a plain decimal real: sign, digits, optional fraction and exponent.
bool IsDecimal(std::string_view s) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// Returns true and sets `*value` when `s` is a decimal real small enough to draw.
bool ParseReal(std::string_view s, double* value) {
  if (!IsDecimal(s)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  *value = v;
  return true;
}

// Returns true and fills `out` when the `n` fields from `first` on are all reals.
bool ParseReals(const std::vector<std::string_view>& fields, size_t first, size_t n, double* out) {
  if (fields.size() < first + n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!ParseReal(fields[first + i], &out[i])) return false;
  }
  return true;
}

// Adds a text record `ch x y dx dy "text` to `records`, if `line` is a well-formed one.
void ParseText(std::string_view line, Records* records) {
  size_t quote = line.find('"');
  if (quote == std::string_view::npos) return;
  double v[4];
  if (!ParseReals(Fields(line.substr(0, quote)), 1, 4, v)) return;
  records->texts.push_back(Text{{v[0], v[1]}, std::string(line.substr(quote + 1))});
}

// Adds the record on `line` (without its line end) to `records`, if it is one that is drawn.
void ParseLine(std::string_view line, Records* records) {
  if (line.empty()) return;
  double v[4];
  if (IsBlank(line[0])) {
    if (ParseReals(Fields(line), 0, 4, v)) {
      records->segments.push_back({{v[0], v[1]}, {v[2], v[3]}});
    }
    return;
  }
  if (line.substr(0, 3) == "ch " || line.substr(0, 3) == "ch\t") return ParseText(line, records);
  std::vector<std::string_view> fields = Fields(line);
  if (fields[0] == "pt" && ParseReals(fields, 1, 2, v)) records->points.push_back({v[0], v[1]});
  // A circle record may go on with arc angles; a full circle is drawn from the first three.
  if (fields[0] == "ci" && ParseReals(fields, 1, 3, v) && v[2] != 0) {
    records->circles.push_back({{v[0], v[1]}, std::fabs(v[2])});
  }
}

// Returns whether two coordinates agree within the rounding of a rewritten record.
bool Near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Returns whether two records denote the same thing; a segment may be written either way round.
bool Same(const Point& p, const Point& q) {
  return Near(p.x, q.x) && Near(p.y, q.y);
}
bool Same(const Segment& s, const Segment& t) {
  return (Same(s.a, t.a) && Same(s.b, t.b)) || (Same(s.a, t.b) && Same(s.b, t.a));
}
bool Same(const Circle& c, const Circle& d) {
  return Same(c.centre, d.centre) && Near(c.r, d.r);
}
bool Same(const Text& s, const Text& t) {
  return s.raw == t.raw && Same(s.at, t.at);
}

// Returns the coordinate a record is sorted by for matching.
double SortKey(const Point& p) {
  return p.x;
}
double SortKey(const Segment& s) {
  return std::min(s.a.x, s.b.x);
}
double SortKey(const Circle& c) {
  return c.centre.x;
}
double SortKey(const Text& t) {
  return t.at.x;
}

// Returns how far the sort keys of two matching records can lie apart.
template <class T>
double KeyWindow(const T& item) {
  return 2e-9 * std::max(1.0, std::fabs(SortKey(item)));
}
double KeyWindow(const Segment& s) {
  return 2e-9 * std::max({1.0, std::fabs(s.a.x), std::fabs(s.b.x)});
}

// Returns the items of `after` left over when each item of `before` cancels one equal item.
template <class T>
std::vector<T> Unmatched(const std::vector<T>& before, const std::vector<T>& after) {
  std::vector<std::pair<double, size_t>> keys;
  for (size_t i = 0; i < before.size(); ++i) keys.emplace_back(SortKey(before[i]), i);
  std::sort(keys.begin(), keys.end());
  std::vector<bool> used(before.size(), false);
  std::vector<T> left;
  for (const T& item : after) {
    double key = SortKey(item), window = KeyWindow(item);
    auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key - window, size_t{0}));
    for (; it != keys.end() && it->first <= key + window; ++it) {
      if (!used[it->second] && Same(before[it->second], item)) break;
    }
    if (it != keys.end() && it->first <= key + window) {
      used[it->second] = true;
    } else {
      left.push_back(item);
    }
  }
  return left;
}

// Returns the length a UTF-8 sequence led by byte `b` has, or 0 if no sequence starts so.
size_t Utf8SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF5) return 4;
  return 0;
}

// Returns the length of the well-formed UTF-8 sequence at `s[i]` and sets `*code` to its code
// point, or returns 0 if there is none (overlong forms and surrogates included).
size_t Utf8Length(const std::string& s, size_t i, char32_t* code) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n = Utf8SequenceLength(b);
  if (n == 0 || i + n > s.size()) return 0;
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return 0;
  *code = c;
  return n;
}

// Returns whether XML 1.0 allows `c` in a one-line text (tab yes, line ends and controls no).
bool XmlAllows(char32_t c) {
  return c == 0x9 || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

#ifndef _WIN32
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Returns a converter from CP932 to UTF-8, falling back to Shift_JIS; kNoConverter if neither.
iconv_t OpenCp932() {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == kNoConverter) cd = iconv_open("UTF-8", "SHIFT_JIS");
  return cd;
}

// Returns `bytes` with each byte outside ASCII replaced, for a system without a converter.
std::string AsciiOnly(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += kReplacement;
    }
  }
  return out;
}
#else
// Returns the UTF-8 of the `n` CP932 bytes at `p`, or "" when they do not form one character.
std::string DecodeCharacter(const char* p, int n) {
  wchar_t wide[4];
  int wn = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, p, n, wide, 4);
  if (wn <= 0) return std::string();
  char utf8[16];
  int un = WideCharToMultiByte(CP_UTF8, 0, wide, wn, utf8, sizeof utf8, nullptr, nullptr);
  return un > 0 ? std::string(utf8, un) : std::string();
}

// Returns the number of bytes of the CP932 character at `s[i]`, or 0 for a byte that is none.
// Windows maps the unassigned single bytes to private use; they are refused as iconv does.
int Cp932Length(const std::string& s, size_t i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) return 1;
  if (IsDBCSLeadByteEx(932, b) && i + 1 < s.size()) return 2;
  return 0;
}
#endif

}  // namespace

Records ParseRecords(const std::string& bytes) {
  Records records;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ParseLine(line, &records);
  }
  return records;
}

Records MarksOf(const Records& before, const Records& after) {
  Records marks;
  marks.segments = Unmatched(before.segments, after.segments);
  marks.points = Unmatched(before.points, after.points);
  marks.circles = Unmatched(before.circles, after.circles);
  marks.texts = Unmatched(before.texts, after.texts);
  return marks;
}

#ifndef _WIN32
std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = OpenCp932();
  if (cd == kNoConverter) return AsciiOnly(bytes);
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char buffer[256];
    char* put = buffer;
    size_t put_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &put, &put_left);
    out.append(buffer, put - buffer);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: the byte at `in` starts no character; replace it and go on after it.
    out += kReplacement;
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}
#else
std::string Cp932ToUtf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    int n = Cp932Length(bytes, i);
    std::string character = n > 0 ? DecodeCharacter(&bytes[i], n) : std::string();
    if (character.empty()) {
      out += kReplacement;
      ++i;
    } else {
      out += character;
      i += n;
    }
  }
  return out;
}
#endif

std::string XmlEscape(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    size_t n = Utf8Length(utf8, i, &c);
    if (n == 0 || !XmlAllows(c)) {
      out += kReplacement;
      i += n == 0 ? 1 : n;
      continue;
    }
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
        out.append(utf8, i, n);
    }
    i += n;
  }
  return out;
}

namespace {

// A bounding box in SVG coordinates (y downwards).
struct Box {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;

  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

// Line widths, radii and font size, all fractions of the drawing's extent.
struct Sizes {
  double font, host_stroke, tick_stroke, origin_stroke, dot;
};

// Where the view and the legend lie, and how large things are drawn.
struct Layout {
  Box view;
  Sizes size;
  double legend_x, legend_y;
};

struct LegendEntry {
  const char* label;
  const char* colour;
  size_t count;
};

constexpr double kLegendRow = 1.6;  // ems from one legend row to the next
constexpr size_t kLegendRows = 5;

// Returns the box of the host's segments and all marks, text anchors included, y flipped.
Box GeometryBox(const Records& host, const Records& marks) {
  Box box;
  for (const std::vector<Segment>* r : {&host.segments, &marks.segments}) {
    for (const Segment& s : *r) {
      box.Add(s.a.x, -s.a.y);
      box.Add(s.b.x, -s.b.y);
    }
  }
  for (const Point& p : marks.points) box.Add(p.x, -p.y);
  for (const Circle& c : marks.circles) {
    box.Add(c.centre.x - c.r, -c.centre.y - c.r);
    box.Add(c.centre.x + c.r, -c.centre.y + c.r);
  }
  for (const Text& t : marks.texts) box.Add(t.at.x, -t.at.y);
  return box;
}

// Returns the drawing's extent that all sizes are measured against; never zero.
double UnitOf(const Box& box) {
  double unit = std::max(box.Width(), box.Height());
  if (unit > 0) return unit;
  return std::max(1.0, 1e-6 * std::max(std::fabs(box.x0), std::fabs(box.y0)));
}

// Returns the sizes for a drawing of extent `unit`.
Sizes SizesFor(double unit) {
  return Sizes{0.025 * unit, 0.0025 * unit, 0.004 * unit, 0.003 * unit, 0.007 * unit};
}

// Returns the estimated advance of `utf8` in ems: narrow for ASCII, full width otherwise.
double TextEms(const std::string& utf8) {
  double ems = 0;
  for (unsigned char b : utf8) {
    if (b < 0x80) ems += 0.6;
    if (b >= 0xC0) ems += 1.0;
  }
  return ems;
}

// Returns the legend's entries with the number of elements drawn for each.
std::vector<LegendEntry> LegendEntries(const Records& host, const Records& marks) {
  return {{"host segments", kHostColour, host.segments.size()},
          {"ticks", kTickColour, marks.segments.size()},
          {"division points", kPointColour, marks.points.size()},
          {"origin circles", kOriginColour, marks.circles.size()},
          {"texts", kTextColour, marks.texts.size()}};
}

// Returns the label of a legend entry.
std::string LegendLabel(const LegendEntry& entry) {
  return std::string(entry.label) + " (" + std::to_string(entry.count) + ")";
}

// Returns the width of the legend in ems: swatch and widest label.
double LegendEms(const Records& host, const Records& marks) {
  double ems = 0;
  for (const LegendEntry& e : LegendEntries(host, marks)) {
    ems = std::max(ems, TextEms(LegendLabel(e)));
  }
  return ems + 2;
}

// Returns the layout: the drawing and its texts with a margin, and the legend below them.
Layout LayoutFor(const Records& host, const Records& marks, const std::vector<std::string>& texts) {
  Box box = GeometryBox(host, marks);
  if (box.Empty()) {
    box.Add(0, -100);
    box.Add(100, 0);
  }
  double unit = UnitOf(box);
  if (box.Width() == 0 && box.Height() == 0) {
    box.Add(box.x0 - unit / 2, box.y0 - unit / 2);
    box.Add(box.x1 + unit / 2, box.y1 + unit / 2);
  }
  Layout layout;
  layout.size = SizesFor(unit);
  double font = layout.size.font;
  for (size_t i = 0; i < texts.size(); ++i) {
    box.Add(marks.texts[i].at.x + TextEms(texts[i]) * font, -marks.texts[i].at.y - font);
  }
  double margin = 0.05 * std::max(box.Width(), box.Height());
  layout.legend_x = box.x0;
  layout.legend_y = box.y1 + margin;
  layout.view.Add(box.x0 - margin, box.y0 - margin);
  layout.view.Add(std::max(box.x1, box.x0 + LegendEms(host, marks) * font) + margin,
                  layout.legend_y + kLegendRows * kLegendRow * font + margin);
  return layout;
}

// Returns `v` as the shortest SVG number that keeps 12 significant digits.
std::string Num(double v) {
  char buffer[32];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 12);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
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

// Appends a text element of `cls` whose baseline starts at SVG position (`x`, `y`).
void AppendText(std::string* svg, const char* cls, double x, double y, const std::string& utf8) {
  *svg += "<text class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\">" +
          XmlEscape(utf8) + "</text>\n";
}

// Appends the opening of a group that strokes its lines or circles in `colour`.
void OpenStrokeGroup(std::string* svg, const char* colour, double width) {
  *svg += "<g fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" + Num(width) +
          "\" stroke-linecap=\"round\">\n";
}

// Appends the opening of a group of texts in `colour` and size `font`.
void OpenTextGroup(std::string* svg, const char* colour, double font) {
  *svg += "<g fill=\"" + std::string(colour) + "\" font-size=\"" + Num(font) + "\" font-family=\"" +
          std::string(kFontFamily) + "\" xml:space=\"preserve\">\n";
}

// Appends the host's segments and the marks, texts last so that nothing hides them.
void AppendDrawing(std::string* svg, const Records& host, const Records& marks,
                   const std::vector<std::string>& texts, const Sizes& size) {
  OpenStrokeGroup(svg, kHostColour, size.host_stroke);
  for (const Segment& s : host.segments) AppendLine(svg, "host", s);
  *svg += "</g>\n";
  // Points first: a tick is often shorter than a dot is wide, and must show.
  *svg += "<g fill=\"" + std::string(kPointColour) + "\">\n";
  for (const Point& p : marks.points) AppendCircle(svg, "point", p.x, -p.y, size.dot);
  *svg += "</g>\n";
  OpenStrokeGroup(svg, kTickColour, size.tick_stroke);
  for (const Segment& s : marks.segments) AppendLine(svg, "tick", s);
  *svg += "</g>\n";
  OpenStrokeGroup(svg, kOriginColour, size.origin_stroke);
  for (const Circle& c : marks.circles) AppendCircle(svg, "origin", c.centre.x, -c.centre.y, c.r);
  *svg += "</g>\n";
  OpenTextGroup(svg, kTextColour, size.font);
  for (size_t i = 0; i < texts.size(); ++i) {
    AppendText(svg, "text", marks.texts[i].at.x, -marks.texts[i].at.y, texts[i]);
  }
  *svg += "</g>\n";
}

// Appends the swatch of legend row `row` (in LegendEntries order) starting at (`x`, `y`).
void AppendSwatch(std::string* svg, size_t row, const std::string& colour, double x, double y,
                  const Sizes& size) {
  double f = size.font;
  *svg += "<g class=\"legend-swatch\">";
  switch (row) {
    case 0:
    case 1:
      *svg += "<line stroke=\"" + colour + "\" stroke-width=\"" +
              Num(row == 0 ? size.host_stroke : size.tick_stroke) + "\" x1=\"" + Num(x) +
              "\" y1=\"" + Num(y) + "\" x2=\"" + Num(x + 1.5 * f) + "\" y2=\"" + Num(y) + "\"/>";
      break;
    case 2:
      *svg += "<circle fill=\"" + colour + "\" cx=\"" + Num(x + 0.75 * f) + "\" cy=\"" + Num(y) +
              "\" r=\"" + Num(size.dot) + "\"/>";
      break;
    case 3:
      *svg += "<circle fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
              Num(size.origin_stroke) + "\" cx=\"" + Num(x + 0.75 * f) + "\" cy=\"" + Num(y) +
              "\" r=\"" + Num(0.4 * f) + "\"/>";
      break;
    default:
      *svg += "<text fill=\"" + colour + "\" x=\"" + Num(x) + "\" y=\"" + Num(y + 0.35 * f) +
              "\">Aa</text>";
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
    AppendSwatch(svg, i, entries[i].colour, x, y, layout.size);
    AppendText(svg, "legend-label", x + 2 * f, y + 0.35 * f, LegendLabel(entries[i]));
  }
  *svg += "</g>\n</g>\n";
}

}  // namespace

std::string RenderSvg(const Records& host, const Records& marks) {
  std::vector<std::string> texts;
  for (const Text& t : marks.texts) texts.push_back(Cp932ToUtf8(t.raw));
  Layout layout = LayoutFor(host, marks, texts);
  const Box& v = layout.view;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(v.x0) + " " + Num(v.y0) +
         " " + Num(v.Width()) + " " + Num(v.Height()) + "\">\n";
  svg += "<title>veldran-svg preview</title>\n";
  svg += "<rect class=\"paper\" x=\"" + Num(v.x0) + "\" y=\"" + Num(v.y0) + "\" width=\"" +
         Num(v.Width()) + "\" height=\"" + Num(v.Height()) + "\" fill=\"#ffffff\"/>\n";
  AppendDrawing(&svg, host, marks, texts, layout.size);
  AppendLegend(&svg, host, marks, layout);
  svg += "</svg>\n";
  return svg;
}

namespace {

struct Options {
  bool help = false;
  bool has_output = false;
  std::string output;
  std::vector<std::string> inputs;
};

// Returns true and fills `opt` when the command line is `[-o OUT] BEFORE [AFTER]` or a help
// request.
bool ParseArgs(int argc, char** argv, Options* opt) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o") {
      if (opt->has_output || ++i >= argc) return false;
      opt->has_output = true;
      opt->output = argv[i];
    } else if (arg == "-h" || arg == "--help") {
      opt->help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      opt->inputs.push_back(arg);
    }
  }
  return opt->help || opt->inputs.size() == 1 || opt->inputs.size() == 2;
}

// Returns true and sets `*bytes` to the content of file `path`. A C stream is used because
// ferror tells a failed read (such as of a directory) from an empty file.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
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
  std::ofstream file(opt.output, std::ios::binary);
  file << svg;
  file.close();
  if (file) return 0;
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
  if (opt.help) {
    out << kUsage << "\n";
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
  return WriteSvg(opt, RenderSvg(files[0], marks), out, err);
}

}  // namespace veldran_svg
