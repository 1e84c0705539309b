// Strict XML 1.0 well-formedness: characters, names, tags, attributes, references, comments,
// processing instructions and CDATA; no DTD.
#include "xml_check.h"

#include <cstring>

namespace xml_check {
namespace {

// Returns whether XML 1.0 allows code point `c` in a document.
bool IsChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Returns whether `c` is XML white space.
bool IsSpace(char32_t c) {
  return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA;
}

// Returns whether `c` may start a name.
bool IsNameStart(char32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

// Returns whether `c` may continue a name.
bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Returns the length of the UTF-8 sequence that lead byte `b` starts, or 0 for no lead byte.
size_t SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// Returns "" and fills `out` with the code points of UTF-8 `s`, or describes the first fault.
std::string Decode(const std::string& s, std::u32string* out) {
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = SequenceLength(b);
    if (n == 0 || i + n > s.size()) return "invalid UTF-8 at byte " + std::to_string(i);
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return "invalid UTF-8 at byte " + std::to_string(i);
      c = (c << 6) | (t & 0x3F);
    }
    if (c < kLeast[n]) return "overlong UTF-8 at byte " + std::to_string(i);
    if (!IsChar(c)) return "character not allowed in XML at byte " + std::to_string(i);
    out->push_back(c);
    i += n;
  }
  return "";
}

// Appends code point `c` to `s` as UTF-8.
void AppendUtf8(std::string* s, char32_t c) {
  if (c < 0x80) {
    *s += static_cast<char>(c);
  } else if (c < 0x800) {
    *s += static_cast<char>(0xC0 | (c >> 6));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *s += static_cast<char>(0xE0 | (c >> 12));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *s += static_cast<char>(0xF0 | (c >> 18));
    *s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

class Parser {
 public:
  Parser(const std::u32string& doc, std::vector<Element>* elements)
      : d_(doc), elements_(elements) {}

  // Returns "" for a well-formed document, else the first fault.
  std::string Run() {
    if (At("<?xml") && d_.size() > 5 && IsSpace(d_[5]) && !XmlDecl()) return error_;
    while (Misc()) {
    }
    if (!error_.empty()) return error_;
    if (At("<!DOCTYPE")) return "DOCTYPE not supported";
    if (!At("<")) Fail("missing root element");
    if (!error_.empty() || !ElementAt(-1)) return error_;
    while (Misc()) {
    }
    if (error_.empty() && i_ != d_.size()) Fail("content after the root element");
    return error_;
  }

 private:
  // Records the first fault with its position; returns false.
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at character " + std::to_string(i_);
    return false;
  }

  // Returns whether the ASCII text `s` follows.
  bool At(const char* s) const {
    size_t n = std::strlen(s);
    if (i_ + n > d_.size()) return false;
    for (size_t k = 0; k < n; ++k) {
      if (d_[i_ + k] != static_cast<unsigned char>(s[k])) return false;
    }
    return true;
  }

  // Returns whether `s` follows, and if so steps over it.
  bool Eat(const char* s) {
    if (!At(s)) return false;
    i_ += std::strlen(s);
    return true;
  }

  // Skips white space; returns whether there was any.
  bool SkipSpace() {
    size_t start = i_;
    while (i_ < d_.size() && IsSpace(d_[i_])) ++i_;
    return i_ > start;
  }

  // Reads a name into `name`; returns false if none starts here.
  bool Name(std::string* name) {
    if (i_ >= d_.size() || !IsNameStart(d_[i_])) return Fail("expected a name");
    name->clear();
    while (i_ < d_.size() && IsNameChar(d_[i_])) AppendUtf8(name, d_[i_++]);
    return true;
  }

  // Reads a character or entity reference after '&' and appends what it stands for.
  bool Reference(std::string* out) {
    if (Eat("#x") || Eat("#")) {
      bool hex = d_[i_ - 1] == 'x';
      char32_t value = 0;
      size_t digits = 0;
      for (; i_ < d_.size() && value <= 0x10FFFF; ++i_, ++digits) {
        char32_t c = d_[i_];
        int v = c >= '0' && c <= '9'          ? int(c - '0')
                : hex && c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                : hex && c >= 'A' && c <= 'F' ? int(c - 'A' + 10)
                                              : -1;
        if (v < 0) break;
        value = value * (hex ? 16 : 10) + v;
      }
      if (digits == 0 || !Eat(";") || !IsChar(value)) return Fail("bad character reference");
      AppendUtf8(out, value);
      return true;
    }
    std::string name;
    if (!Name(&name) || !Eat(";")) return Fail("bad entity reference");
    static const std::map<std::string, char> kEntities = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    auto it = kEntities.find(name);
    if (it == kEntities.end()) return Fail("undefined entity " + name);
    *out += it->second;
    return true;
  }

  // Reads a quoted attribute value, normalising white space to blanks.
  bool AttValue(std::string* out) {
    if (i_ >= d_.size() || (d_[i_] != '"' && d_[i_] != '\'')) return Fail("unquoted attribute");
    char32_t quote = d_[i_++];
    while (i_ < d_.size() && d_[i_] != quote) {
      char32_t c = d_[i_];
      if (c == '<') return Fail("'<' in attribute value");
      if (c == '&') {
        ++i_;
        if (!Reference(out)) return false;
        continue;
      }
      AppendUtf8(out, IsSpace(c) ? ' ' : c);
      ++i_;
    }
    if (i_ >= d_.size()) return Fail("unterminated attribute value");
    ++i_;
    return true;
  }

  // Reads a comment after "<!--"; "--" may only end it.
  bool Comment() {
    while (i_ < d_.size() && !At("--")) ++i_;
    if (!Eat("--")) return Fail("unterminated comment");
    return Eat(">") || Fail("'--' inside comment");
  }

  // Reads a processing instruction after "<?"; its target must not be "xml" in any case.
  bool Pi() {
    std::string target;
    if (!Name(&target)) return false;
    std::string lower;
    for (char c : target) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "xml") return Fail("XML declaration not at the start");
    if (Eat("?>")) return true;
    if (!SkipSpace()) return Fail("expected blank after processing instruction target");
    while (i_ < d_.size() && !At("?>")) ++i_;
    return Eat("?>") || Fail("unterminated processing instruction");
  }

  // Reads the XML declaration: version, then optional encoding and standalone.
  bool XmlDecl() {
    i_ += 5;
    static const char* kOrder[] = {"version", "encoding", "standalone"};
    size_t next = 0;
    while (true) {
      bool space = SkipSpace();
      if (Eat("?>")) return next > 0 || Fail("XML declaration without version");
      std::string name, value;
      if (!space || !Name(&name)) return Fail("bad XML declaration");
      if (next == 0 && name != "version") return Fail("XML declaration must start with version");
      while (next < 3 && name != kOrder[next]) ++next;
      if (next == 3) return Fail("bad XML declaration field " + name);
      ++next;
      SkipSpace();
      if (!Eat("=")) return Fail("expected '='");
      SkipSpace();
      if (!AttValue(&value)) return false;
    }
  }

  // Reads white space, a comment or a processing instruction; returns whether it read any.
  bool Misc() {
    if (!error_.empty()) return false;
    if (SkipSpace()) return true;
    if (Eat("<!--")) return Comment();
    if (Eat("<?")) return Pi();
    return false;
  }

  // Reads an element from its '<'; `parent` is the index of the enclosing element.
  bool ElementAt(int parent) {
    ++i_;
    Element element;
    element.parent = parent;
    if (!Name(&element.name)) return false;
    while (true) {
      bool space = SkipSpace();
      bool empty = Eat("/>");
      if (empty || Eat(">")) {
        elements_->push_back(element);
        return empty || Content(static_cast<int>(elements_->size()) - 1);
      }
      std::string name, value;
      if (!space) return Fail("expected blank before attribute");
      if (!Name(&name)) return false;
      SkipSpace();
      if (!Eat("=")) return Fail("expected '=' after attribute " + name);
      SkipSpace();
      if (!AttValue(&value)) return false;
      if (!element.attributes.emplace(name, value).second)
        return Fail("duplicate attribute " + name);
    }
  }

  // Reads the content of element `self` up to and including its end tag.
  bool Content(int self) {
    while (i_ < d_.size()) {
      if (Eat("</")) {
        std::string name;
        if (!Name(&name)) return false;
        if (name != (*elements_)[self].name) return Fail("end tag " + name + " does not match");
        SkipSpace();
        return Eat(">") || Fail("expected '>'");
      }
      if (!ContentItem(self)) return false;
    }
    return Fail("unclosed element " + (*elements_)[self].name);
  }

  // Reads one item of content other than the end tag.
  bool ContentItem(int self) {
    if (Eat("<!--")) return Comment();
    if (Eat("<![CDATA[")) {
      while (i_ < d_.size() && !At("]]>")) AppendUtf8(&(*elements_)[self].text, d_[i_++]);
      return Eat("]]>") || Fail("unterminated CDATA section");
    }
    if (Eat("<?")) return Pi();
    if (At("<!")) return Fail("markup declaration inside content");
    if (At("<")) return ElementAt(self);
    if (Eat("&")) return Reference(&(*elements_)[self].text);
    if (At("]]>")) return Fail("']]>' in character data");
    AppendUtf8(&(*elements_)[self].text, d_[i_++]);
    return true;
  }

  const std::u32string& d_;
  size_t i_ = 0;
  std::vector<Element>* elements_;
  std::string error_;
};

}  // namespace

std::string Parse(const std::string& doc, std::vector<Element>* elements) {
  elements->clear();
  std::u32string code_points;
  std::string error = Decode(doc, &code_points);
  if (!error.empty()) return error;
  return Parser(code_points, elements).Run();
}

}  // namespace xml_check
