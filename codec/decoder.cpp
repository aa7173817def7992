#include "codec/decoder.h"

#include <cstdint>
#include <cstring>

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

}  // namespace

size_t DispatchTableSize() {
  return FormatterRows().size();
}

bool VerifyChecksum(const char* line) {
  size_t length = std::strlen(line);
  if (length < 2) return false;
  auto x = static_cast<uint8_t>(line[1]);
  size_t i = 2;
  while (line[i] != '*') {
    if (i + 3 > length) return false;  // no "*" before the CR LF
    x ^= static_cast<uint8_t>(line[i]);
    ++i;
  }
  // Only upper-case hexadecimal digits count: other characters would map to arbitrary
  // values and could let a corrupted sentence through.
  int high = HexDigit(line[i + 1]);
  int low = i + 2 <= length ? HexDigit(line[i + 2]) : -1;
  if (high < 0 || low < 0) return false;
  return ((high << 4) | low) == x;
}

bool MarkEmptyFields(char* line) {
  char work[kSentenceBufferSize];
  size_t n = 0;
  for (const char* p = line; *p != '\0'; ++p) {
    work[n++] = *p;
    if (n >= 99) return false;
    if (*p == ',' && (p[1] == ',' || p[1] == '*')) {
      work[n++] = ' ';
      if (n >= 99) return false;
    }
  }
  work[n] = '\0';
  std::memcpy(line, work, n + 1);
  return true;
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
  if (!VerifyChecksum(line) || !MarkEmptyFields(line)) return false;
  length = std::strlen(line);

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
  int commas = 0;
  for (const char* p = text; *p != '\0'; ++p) commas += *p == ',';
  if (found->commaCounts != kUncountedCommas &&
      (commas >= 64 || ((found->commaCounts >> commas) & 1) == 0)) {
    return false;
  }
  if (!found->parse(text, commas, record)) return false;
  row = found;
  return true;
}

}  // namespace pelyx
