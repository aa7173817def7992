/*
 * Keeps an INI file as its list of text lines, so a write changes or inserts only the line it
 * concerns and Serialize returns the other lines as read. Parse splits the text and records the
 * line-ending style of the first line and whether the text ended with a line break. Reads and
 * writes parse lines again on each call and match section and key names without regard to ASCII
 * case. Two file helpers read a file with a size limit and replace a file through a temporary copy
 * and a rename.
 */
#include "app/core/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "app/core/text_encoding.h"

namespace pelyx::app {
namespace {

constexpr std::string_view kBlanks = " \t";

// Only spaces and tabs are trimmed. An all-blank string gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Only ASCII letters fold, so bytes of multi-byte UTF-8 characters must match exactly.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// "[section]". Appended into one buffer: GCC 12 takes `"[" + std::string(section)` at -O2
// and above for an overlapping copy (-Wrestrict) that cannot happen.
std::string SectionLine(std::string_view section) {
  std::string line;
  line.reserve(section.size() + 2);
  line.append(1, '[').append(section).append(1, ']');
  return line;
}

// What one line of the file is.
struct Parsed {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // entry value, trimmed
};

Parsed ParseLine(std::string_view line) {
  std::string_view text = Trim(line);
  Parsed parsed;
  // A ';' comment is recognised only as the first non-blank character, so "a=b ;x" keeps ";x" in
  // the value.
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    text.remove_prefix(1);
    // Without a ']', find gives npos and substr takes the rest of the line, so "[ Net " names
    // section "Net". Text after ']' is ignored.
    size_t close = text.find(']');
    parsed.kind = Parsed::kSection;
    parsed.name = Trim(text.substr(0, close));
    return parsed;
  }
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". A line with no '=' or
  // an empty key counts as other text.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return parsed;
  parsed.kind = Parsed::kEntry;
  parsed.name = key;
  parsed.value = Trim(text.substr(equals + 1));
  return parsed;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // A UTF-8 byte-order mark is dropped and is not written back by Serialize.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t firstEnd = text.find('\n');
  // The line-ending style is taken from the first line only. Otherwise lineEnd_ keeps its initial
  // value.
  if (firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r') {
    ini.lineEnd_ = "\r\n";
  }
  ini.endsWithLineEnd_ = text.empty() || text.back() == '\n';
  // Trace "a\nb\n": lines "a" and "b", then the text is empty and the loop ends. A final line
  // break adds no empty line; endsWithLineEnd_ records it instead.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return ini;
}

// Returns the first matching header only, so writes go into the first of duplicate sections.
ptrdiff_t IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed parsed = ParseLine(lines_[i]);
    if (parsed.kind == Parsed::kSection && SameName(parsed.name, section)) {
      return static_cast<ptrdiff_t>(i);
    }
  }
  return -1;
}

// inSection is set again at every header, so a key under a later duplicate section is still found.
// The first match wins, and its value is cut by Utf8Prefix to kMaxValueChars.
std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const std::string& line : lines_) {
    Parsed parsed = ParseLine(line);
    if (parsed.kind == Parsed::kSection) {
      inSection = SameName(parsed.name, section);
    } else if (parsed.kind == Parsed::kEntry && inSection && SameName(parsed.name, key)) {
      return std::string(Utf8Prefix(parsed.value, kMaxValueChars));
    }
  }
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  std::optional<std::string> value = Find(section, key);
  return value ? *value : std::string(fallback);
}

// Accepts an optional sign and then digits only. A blank, a dot or an empty number gives the
// fallback.
int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t fallback) const {
  std::optional<std::string> value = Find(section, key);
  if (!value) return fallback;
  std::string_view digits = *value;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return fallback;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return fallback;
    number = number * 10 + (c - '0');
    // The cap of 2147483648 keeps the int64 from overflowing on long digit runs and still lets
    // "-2147483648" reach int32 min. "2147483648" passes this loop and is rejected below.
    if (number > int64_t{std::numeric_limits<int32_t>::max()} + 1) return fallback;
  }
  if (negative) number = -number;
  if (number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return fallback;
  }
  return static_cast<int32_t>(number);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Each rejection keeps the written line parsing back as the same entry. A key starting with '['
  // or ';' would read as a section or a comment, and an '=' would move the split.
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || section.find_first_of("[]") != std::string_view::npos ||
      HasLineBreak(section)) {
    return false;
  }
  if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
      key.front() == ';' || HasLineBreak(key) || HasLineBreak(value)) {
    return false;
  }
  std::string entry = std::string(key) + "=" + std::string(Trim(value));
  // Any write makes the serialized text end with a line break.
  endsWithLineEnd_ = true;

  ptrdiff_t start = FindSection(section);
  if (start < 0) {
    // A new section goes at the end, after one blank separator line unless the file is empty or
    // already ends with a blank line.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back(SectionLine(section));
    lines_.push_back(std::move(entry));
    return true;
  }
  // insertAt follows the last non-blank line of the section, comments included. A new key
  // therefore goes before the blank lines that separate it from the next section.
  size_t insertAt = static_cast<size_t>(start) + 1;
  for (size_t i = static_cast<size_t>(start) + 1; i < lines_.size(); ++i) {
    Parsed parsed = ParseLine(lines_[i]);
    if (parsed.kind == Parsed::kSection) break;
    if (parsed.kind == Parsed::kEntry && SameName(parsed.name, key)) {
      // The existing key keeps its stored spelling; only the value is replaced.
      lines_[i] = std::string(parsed.name) + "=" + std::string(Trim(value));
      return true;
    }
    if (!Trim(lines_[i]).empty()) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(insertAt), std::move(entry));
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

std::string IniFile::Serialize() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i];
    if (i + 1 < lines_.size() || endsWithLineEnd_) text += lineEnd_;
  }
  return text;
}

// Reads in 8 KiB chunks and gives up once the content passes maxBytes, so a file of exactly
// maxBytes is accepted. On any failure, bytes is left unchanged.
bool ReadFileBytes(const std::string& path, std::string& bytes, size_t maxBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string content;
  char buffer[8192];
  while (file) {
    file.read(buffer, sizeof buffer);
    content.append(buffer, static_cast<size_t>(file.gcount()));
    if (content.size() > maxBytes) return false;
  }
  if (file.bad()) return false;
  bytes = std::move(content);
  return true;
}

// The target is replaced only by the rename after the whole temporary file has been written and
// closed. On failure, the temporary file is removed and path is left as it was.
bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (file.fail()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pelyx::app
