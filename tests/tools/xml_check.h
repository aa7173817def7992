// A strict reader of the XML the tests meet (an SVG document): checks that a text is
// well-formed (one root element, tags nested and closed, attributes quoted and not
// repeated, only the predefined and numeric entities, no stray '<' or '&') and collects
// the elements with their attributes.
#pragma once

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelyx::tools::testing {

// One element as found; text gathers the character data between its children as well, but not the
// children's own text.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the character data directly inside it, entities resolved
};

class XmlReader {
 public:
  // True when `text` is well-formed; the elements in document order in `elements`.
  static bool Parse(std::string_view text, std::vector<XmlElement>& elements, std::string& error) {
    XmlReader reader(text, elements);
    if (!reader.Document()) {
      error = reader.error_ + " at " + std::to_string(reader.pos_);
      return false;
    }
    return true;
  }

 private:
  XmlReader(std::string_view s, std::vector<XmlElement>& elements) : s_(s), elements_(elements) {}

  bool Fail(const char* what) {
    error_ = what;
    return false;
  }
  bool Starts(std::string_view prefix) const { return s_.substr(pos_).starts_with(prefix); }
  void Blanks() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  static bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
  }
  // A name starts with an ASCII letter, '_' or ':' and goes on with letters, digits, '-', '_', ':'
  // or '.'; any other character ends it.
  bool Name(std::string& name) {
    const size_t start = pos_;
    if (pos_ >= s_.size() || !(std::isalpha(static_cast<unsigned char>(s_[pos_])) ||
                               s_[pos_] == '_' || s_[pos_] == ':')) {
      return Fail("a name expected");
    }
    while (pos_ < s_.size() && NameChar(s_[pos_])) ++pos_;
    name = std::string(s_.substr(start, pos_ - start));
    return true;
  }
  // Character data up to `stop`, entities resolved.
  bool Chars(char stop, std::string& out) {
    // Stops before stop without consuming it; reaching the end is not a failure here, so each
    // caller checks for it.
    while (pos_ < s_.size() && s_[pos_] != stop) {
      const char c = s_[pos_];
      if (c == '<') return Fail("'<' in character data");
      if (c == '&') {
        const size_t semi = s_.find(';', pos_);
        if (semi == std::string_view::npos) return Fail("unterminated entity");
        const std::string_view entity = s_.substr(pos_ + 1, semi - pos_ - 1);
        static const std::map<std::string_view, char> kPredefined = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        if (auto it = kPredefined.find(entity); it != kPredefined.end()) {
          out += it->second;
        } else if (entity.size() > 1 && entity[0] == '#') {
          // Numeric references are accepted but not decoded: each becomes '?'. A bare "&#;" counts
          // as unknown.
          out += '?';
        } else {
          return Fail("unknown entity");
        }
        pos_ = semi + 1;
        continue;
      }
      out += c;
      ++pos_;
    }
    return true;
  }
  bool Element(int depth) {
    // The depth limit bounds the recursion on deeply nested input.
    if (depth > 100) return Fail("nested too deep");
    ++pos_;  // '<'
    XmlElement element;
    if (!Name(element.name)) return false;
    // The element is reached by index because children pushed later may move the vector's storage;
    // each parent is listed before its children.
    const size_t index = elements_.size();
    elements_.push_back(element);
    std::set<std::string> seen;
    for (;;) {
      const size_t before = pos_;
      Blanks();
      if (Starts("/>")) {
        pos_ += 2;
        return true;
      }
      if (Starts(">")) {
        ++pos_;
        break;
      }
      // Each attribute needs blanks before it, so "<a b='1'c='2'>" fails here.
      if (pos_ == before) return Fail("a blank expected before an attribute");
      std::string name;
      if (!Name(name)) return false;
      if (!seen.insert(name).second) return Fail("repeated attribute");
      Blanks();
      if (!Starts("=")) return Fail("'=' expected");
      ++pos_;
      Blanks();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
        return Fail("quoted value expected");
      }
      const char quote = s_[pos_++];
      std::string value;
      if (!Chars(quote, value)) return false;
      // Chars stopped at the end of the text, not at the closing quote.
      if (pos_ >= s_.size()) return Fail("unterminated attribute value");
      ++pos_;
      elements_[index].attributes[name] = value;
    }
    // Content is text followed by an end tag, a comment or a child; anything else after '<', such
    // as a processing instruction or CDATA, fails when read as a child's name.
    for (;;) {
      std::string text;
      if (!Chars('<', text)) return false;
      elements_[index].text += text;
      if (pos_ >= s_.size()) return Fail("element not closed");
      if (Starts("</")) {
        pos_ += 2;
        std::string name;
        if (!Name(name)) return false;
        if (name != elements_[index].name) return Fail("end tag does not match");
        Blanks();
        if (!Starts(">")) return Fail("'>' expected");
        ++pos_;
        return true;
      }
      if (Starts("<!--")) {
        const size_t end = s_.find("-->", pos_);
        if (end == std::string_view::npos) return Fail("unterminated comment");
        pos_ = end + 3;
        continue;
      }
      if (!Element(depth + 1)) return false;
    }
  }
  bool Document() {
    // The declaration is skipped unchecked up to "?>"; comments are read only inside the root, so
    // one before or after it fails.
    if (Starts("<?xml")) {
      const size_t end = s_.find("?>");
      if (end == std::string_view::npos) return Fail("unterminated declaration");
      pos_ = end + 2;
    }
    Blanks();
    if (!Starts("<")) return Fail("root element expected");
    if (!Element(0)) return false;
    Blanks();
    // Only blanks may follow the root element.
    if (pos_ != s_.size()) return Fail("text after the root element");
    return true;
  }

  std::string_view s_;
  std::vector<XmlElement>& elements_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace pelyx::tools::testing
