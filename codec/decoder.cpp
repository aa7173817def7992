#include "codec/decoder.h"

#include <cstdint>
#include <cstring>

#include "codec/byte_scan.h"
#include "codec/formatters.h"

namespace pelyx {

namespace {

// `n` characters of `src` (none of them NUL) into `dst`, NUL-padded.
template <size_t N>
void SetName(char (&dst)[N], const char* src, size_t n) {
  for (size_t i = 0; i < N; ++i) dst[i] = i < n ? src[i] : '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// VerifyChecksum on a line of known length whose first '*' from the third character on
// is `star` (nullptr: there is none).
bool ChecksumMatchesAt(const char* line, size_t length, const char* star) {
  // The star's two digits must follow before the end.
  if (star == nullptr || static_cast<size_t>(star - line) + 2 >= length) return false;
  // Only upper-case hexadecimal digits count: other characters would map to arbitrary
  // values and could let a corrupted sentence through.
  int high = HexDigit(star[1]);
  int low = HexDigit(star[2]);
  if (high < 0 || low < 0) return false;
  return ((high << 4) | low) == scan::XorBytes(line + 1, star);
}

bool ChecksumMatches(const char* line, size_t length) {
  if (length < 2) return false;
  return ChecksumMatchesAt(line, length,
                           static_cast<const char*>(std::memchr(line + 2, '*', length - 2)));
}

// Longest line, CR LF included, once its empty fields are widened.
constexpr size_t kMaxMarkedLength = 98;

// The commas of a line, those of them that end an empty field (followed by ',' or '*'),
// and the stars.
struct Commas {
  scan::Positions all;
  scan::Positions beforeEmpty;
  scan::Positions stars;
};

// On a line of at most 98 characters.
[[gnu::always_inline]] inline Commas FindCommas(const char* line, size_t length) {
  scan::Positions commas;
  scan::Positions commasAndStars;
  scan::MarkTwo(line, length, ',', '*', commas, commasAndStars);
  return {commas, commas & (commasAndStars >> 1), commasAndStars & ~commas};
}

// Widens the empty fields: from the end on, the stretch after each comma before an
// empty field moves right by one place per such comma up to and including it, and a
// blank fills the place after the comma. False (line unchanged) when the marked line
// would be longer than 98 characters.
bool WidenEmptyFields(char* line, size_t length, scan::Positions beforeEmpty) {
  size_t blanks = scan::CountPositions(beforeEmpty);
  if (length + blanks > kMaxMarkedLength) return false;
  line[length + blanks] = '\0';
  size_t end = length;
  for (; blanks > 0; --blanks) {
    const size_t comma = scan::LastPosition(beforeEmpty);
    beforeEmpty ^= scan::Positions{1} << comma;
    std::memmove(line + comma + 1 + blanks, line + comma + 1, end - comma - 1);
    line[comma + blanks] = ' ';
    end = comma + 1;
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
  if (length > kMaxMarkedLength) return false;
  return WidenEmptyFields(line, length, FindCommas(line, length).beforeEmpty);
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
  // Too long to be marked (the checksum does not matter then).
  if (length > kMaxMarkedLength) return false;
  Commas scanned = FindCommas(line, length);
  const scan::Positions stars = scanned.stars & ~scan::Positions{3};  // from the third on
  if (!ChecksumMatchesAt(line, length, stars == 0 ? nullptr : line + scan::FirstPosition(stars))) {
    return false;
  }
  // Most sentences have no empty field and need no widening. With one (a VDM's
  // sequential identifier, mostly) the commas after it move by one place; with more, the
  // commas of the widened line are found again.
  scan::Positions commas = scanned.all;
  if (scanned.beforeEmpty != 0) {
    if (!WidenEmptyFields(line, length, scanned.beforeEmpty)) return false;
    const size_t blanks = scan::CountPositions(scanned.beforeEmpty);
    length += blanks;
    if (blanks == 1) {
      const scan::Positions upToComma = (scanned.beforeEmpty << 1) - 1;
      commas = (commas & upToComma) | ((commas & ~upToComma) << 1);
    } else {
      commas = FindCommas(line, length).all;
    }
  }

  // The line holds at least seven characters (the start character, then "*hh" with CR
  // LF after the third), none of them NUL: the names are taken as they stand.
  record.startChar = line[0];
  record.directionLetter = 0;
  char* text = line;
  if (line[1] == 'P') {
    SetName(record.talker, "P", 1);
    SetName(record.formatter, line + 2, 3);
    if (std::memcmp(record.formatter, "TSK", 4) == 0) {
      // $PTSK,c,FFF,... : keep c, then let the parser see $PFFF,...
      if (length < 11) return false;
      record.directionLetter = line[6];
      SetName(record.formatter, line + 8, 3);
      line[6] = '$';
      line[7] = 'P';
      text = line + 6;
    }
  } else if (line[5] == 'Q') {
    SetName(record.talker, line + 1, 2);
    SetName(record.formatter, "Q", 1);
  } else {
    SetName(record.talker, line + 1, 2);
    SetName(record.formatter, line + 3, 3);
  }

  const FormatterRow* found = FindFormatter(record.formatter);
  if (found == nullptr) return false;
  // The parser's commas: for $PTSK, those after "$PFFF" (the rewrite replaced two).
  if (text != line) commas &= ~((scan::Positions{1} << (text + 2 - line)) - 1);
  const FieldLayout fields{line, commas, static_cast<int>(scan::CountPositions(commas))};
  if (found->commaCounts != kUncountedCommas &&
      (fields.count >= 64 || ((found->commaCounts >> fields.count) & 1) == 0)) {
    return false;
  }
  if (!found->parse(text, fields, record)) return false;
  row = found;
  return true;
}

}  // namespace pelyx
