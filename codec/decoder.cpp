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

// Longest line, CR LF included, once its empty fields are widened.
constexpr size_t kMaxMarkedLength = 98;

// The commas of a line: where each one lies once the empty fields are widened, and
// where those that end an empty field (followed by ',' or '*') lie as received.
struct CommaScan {
  size_t count = 0;
  size_t empty = 0;
  uint8_t at[kSentenceBufferSize];
  uint8_t emptyAt[kSentenceBufferSize];
};

// Scans a NUL-terminated line of `length` (below 99) characters.
void ScanCommas(const char* line, size_t length, CommaScan& s) {
  // Counted in locals: the stores into the byte arrays could otherwise change them.
  size_t count = 0;
  size_t empty = 0;
  // Notes the commas marked in `commas` (a BytesEqual() result on the word at `base`);
  // `next` is the word one byte further on.
  auto note = [&](size_t base, uint64_t commas, uint64_t next) {
    uint64_t beforeEmpty = commas & (scan::BytesEqual(next, ',') | scan::BytesEqual(next, '*'));
    // Up to the first comma before an empty field, every comma moves by the blanks
    // found so far.
    while (commas != 0) {
      const uint64_t upTo =
          beforeEmpty == 0 ? commas : commas & ((beforeEmpty & ~(beforeEmpty - 1)) * 2 - 1);
      commas ^= upTo;
      uint64_t run = upTo;
      do {
        s.at[count++] = static_cast<uint8_t>(base + empty + scan::FirstMarked(run));
        run &= run - 1;
      } while (run != 0);
      if (beforeEmpty != 0) {
        s.emptyAt[empty++] = static_cast<uint8_t>(base + scan::FirstMarked(beforeEmpty));
        beforeEmpty &= beforeEmpty - 1;
      }
    }
  };
  size_t i = 0;
  if (length >= 8) {
    // Eight bytes a step; the word after each ends at most on the NUL.
    for (; i + 8 < length; i += 8) {
      const uint64_t commas = scan::BytesEqual(scan::LoadLittle(line + i), ',');
      if (commas != 0) note(i, commas, scan::LoadLittle(line + i + 1));
    }
    // The last up to eight bytes: the word that ends the line, without the bytes that
    // were scanned already.
    const size_t last = length - 8;
    const uint64_t commas =
        scan::BytesEqual(scan::LoadLittle(line + last), ',') & (~uint64_t{0} << (8 * (i - last)));
    if (commas != 0) note(last, commas, scan::LoadLittle(line + last + 1));
  } else {
    for (; i < length; ++i) {
      if (line[i] != ',') continue;
      s.at[count++] = static_cast<uint8_t>(i + empty);
      s.emptyAt[empty] = static_cast<uint8_t>(i);
      empty += line[i + 1] == ',' || line[i + 1] == '*';
    }
  }
  s.count = count;
  s.empty = empty;
}

// Widens the empty fields the scan found: from the end on, the stretch after each such
// comma moves right by one place per empty field up to and including its own, and a
// blank fills the place after the comma. False (line unchanged) when the line would get
// too long.
bool WidenEmptyFields(char* line, size_t length, const CommaScan& s) {
  if (length + s.empty > kMaxMarkedLength) return false;
  line[length + s.empty] = '\0';
  size_t end = length;
  for (size_t blanks = s.empty; blanks > 0; --blanks) {
    const size_t comma = s.emptyAt[blanks - 1];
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
  CommaScan commas;
  ScanCommas(line, length, commas);
  return WidenEmptyFields(line, length, commas);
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
  if (length > kMaxMarkedLength) return false;
  CommaScan commas;
  ScanCommas(line, length, commas);
  // Most sentences have no empty field and need no widening.
  if (commas.empty > 0) {
    if (!WidenEmptyFields(line, length, commas)) return false;
    length += commas.empty;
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
  FieldLayout fields{line, commas.at, static_cast<int>(commas.count)};
  if (text != line) {
    while (fields.count > 0 && *fields.commas < text + 2 - line) {
      ++fields.commas;
      --fields.count;
    }
  }
  if (found->commaCounts != kUncountedCommas &&
      (fields.count >= 64 || ((found->commaCounts >> fields.count) & 1) == 0)) {
    return false;
  }
  if (!found->parse(text, fields, record)) return false;
  row = found;
  return true;
}

}  // namespace pelyx
