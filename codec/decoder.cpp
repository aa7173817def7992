#include "codec/decoder.h"

#include <cstdint>
#include <cstring>

#include "codec/byte_scan.h"
#include "codec/formatters.h"

namespace pelyx {

namespace {

// Copies up to `n` characters of `src`, stopping at its NUL; dst holds n + 1.
void CopyName(char* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
  for (; i <= n; ++i) dst[i] = '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// VerifyChecksum on a line of known length.
bool ChecksumMatches(const char* line, size_t length) {
  if (length < 2) return false;
  // The first '*' from the third character on; its two digits must follow before the end.
  const auto* star = static_cast<const char*>(std::memchr(line + 2, '*', length - 2));
  if (star == nullptr || static_cast<size_t>(star - line) + 2 >= length) return false;
  // Only upper-case hexadecimal digits count: other characters would map to arbitrary
  // values and could let a corrupted sentence through.
  int high = HexDigit(star[1]);
  int low = HexDigit(star[2]);
  if (high < 0 || low < 0) return false;
  return ((high << 4) | low) == scan::XorBytes(line + 1, star);
}

// How many fields of the line are empty: a comma followed by ',' or '*'.
size_t CountEmptyFields(const char* line, size_t length) {
  return scan::CountPairs(line, line + length, ',', ',', '*');
}

// The commas of a line, and how many of them end an empty field.
struct Commas {
  size_t all;
  size_t beforeEmpty;
};

Commas CountCommas(const char* line, size_t length) {
  Commas n{0, 0};
  const char* p = line;
  const char* end = line + length;
  for (; end - p >= 9; p += 8) {
    const uint64_t commas = scan::BytesEqual(scan::Load(p), ',');
    if (commas == 0) continue;
    const uint64_t next = scan::Load(p + 1);
    n.all += scan::CountMarked(commas);
    n.beforeEmpty +=
        scan::CountMarked(commas & (scan::BytesEqual(next, ',') | scan::BytesEqual(next, '*')));
  }
  for (; p < end; ++p) {
    if (*p != ',') continue;
    ++n.all;
    n.beforeEmpty += p + 1 < end && (p[1] == ',' || p[1] == '*');
  }
  return n;
}

// MarkEmptyFields on a line of known length with `blanks` empty fields.
bool WidenEmptyFields(char* line, size_t length, size_t blanks) {
  if (length + blanks >= 99) return false;
  // From the end on, every character moves right by the blanks still to go before it;
  // once none is left, the rest stays where it is. The character after the one moved
  // is still the line's own: everything written lies further right.
  line[length + blanks] = '\0';
  for (size_t i = length; blanks > 0;) {
    --i;
    if (line[i] == ',' && (line[i + 1] == ',' || line[i + 1] == '*')) {
      line[i + blanks] = ' ';
      --blanks;
    }
    line[i + blanks] = line[i];
  }
  return true;
}

}  // namespace

size_t DispatchTableSize() {
  return FormatterRows().size();
}

bool VerifyChecksum(const char* line) {
  return ChecksumMatches(line, std::strlen(line));
}

bool MarkEmptyFields(char* line) {
  const size_t length = std::strlen(line);
  return WidenEmptyFields(line, length, CountEmptyFields(line, length));
}

bool HasCommaCount(const char* text, int count) {
  int n = 0;
  for (const char* p = text; *p != '\0'; ++p) n += *p == ',';
  return n == count;
}

bool DecodeSentence(char* line, SentenceRecord& record) {
  const FormatterRow* row = nullptr;
  return DecodeSentence(line, record, row);
}

bool DecodeSentence(char* line, SentenceRecord& record, const FormatterRow*& row) {
  row = nullptr;
  size_t length = std::strlen(line);
  if (length < 2 || line[length - 1] != '\n' || line[length - 2] != '\r') return false;
  if (!ChecksumMatches(line, length)) return false;
  // Most sentences have no empty field and need no widening.
  const Commas commas = CountCommas(line, length);
  if (commas.beforeEmpty > 0 || length >= 99) {
    if (!WidenEmptyFields(line, length, commas.beforeEmpty)) return false;
    length += commas.beforeEmpty;
  }

  std::memset(record.talker, 0, sizeof record.talker);
  std::memset(record.formatter, 0, sizeof record.formatter);
  record.directionLetter = 0;
  record.startChar = line[0];

  char* text = line;
  if (line[1] == 'P') {
    CopyName(record.talker, "P", 1);
    CopyName(record.formatter, line + 2, 3);
    if (std::strcmp(record.formatter, "TSK") == 0) {
      // $PTSK,c,FFF,... : keep c, then let the parser see $PFFF,...
      if (length < 11) return false;
      record.directionLetter = line[6];
      CopyName(record.formatter, line + 8, 3);
      line[6] = '$';
      line[7] = 'P';
      text = line + 6;
    }
  } else if (length > 5 && line[5] == 'Q') {
    CopyName(record.talker, line + 1, 2);
    CopyName(record.formatter, "Q", 1);
  } else {
    CopyName(record.talker, line + 1, 2);
    CopyName(record.formatter, line + 3, 3);
  }

  const FormatterRow* found = FindFormatter(record.formatter);
  if (found == nullptr) return false;
  // The blanks added no comma; the direction prefix of $PTSK holds some.
  const auto fields =
      static_cast<int>(text == line ? commas.all : scan::CountByte(text, line + length, ','));
  if (found->commaCounts != kUncountedCommas &&
      (fields >= 64 || ((found->commaCounts >> fields) & 1) == 0)) {
    return false;
  }
  if (!found->parse(text, fields, record)) return false;
  row = found;
  return true;
}

}  // namespace pelyx
