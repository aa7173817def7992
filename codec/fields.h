// Field tools every sentence parser uses: the tokenizer, the conversions of a
// received field, and `FieldReader`, which turns a parser into a short sequence of
// typed reads that mirrors the sentence's field list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "codec/byte_scan.h"
#include "codec/records.h"

namespace pelyx {

// The tokenizer. A cursor object instead of a kept static position: it is valid while
// the text it points into is unchanged, i.e. for one parser run.
class FieldCursor {
 public:
  explicit FieldCursor(char* text) : pos_(text) {}

  // The next field up to `delimiter`, which is overwritten with NUL. A field holding
  // anything but blanks comes back without its leading blanks; an all-blank field (the
  // empty-field marker) comes back unchanged. Without a further delimiter: nullptr,
  // and every later call gives nullptr too.
  char* NextField(char delimiter);
  // The field up to `end` (the next delimiter, which the caller found), as NextField
  // gives it; nullptr once the cursor is exhausted.
  char* CutAt(char* end) {
    if (pos_ == nullptr) return nullptr;
    char* field = pos_;
    *end = '\0';
    pos_ = end + 1;
    char* p = field;
    while (*p == ' ') ++p;
    return *p == '\0' ? field : p;
  }
  // Gives nullptr from now on, as after a missing delimiter.
  void Exhaust() { pos_ = nullptr; }

 private:
  char* pos_;
};

// C-library style conversions of a field, made safe for any input: leading blanks,
// optional sign, digits up to the first other character, no digits gives 0. The value
// saturates at the 64-bit range instead of overflowing.
int64_t DecimalValue(const char* text);
// strtod-compatible value of a field (blanks, sign, decimal/exponent/hex/inf/nan).
double RealValue(const char* text);

// The same conversions the long way, character by character and through the C++
// library, for every form of field. DecimalValue and RealValue take a short cut for
// the plain fields most sentences carry and give exactly what these give.
int64_t DecimalValueInFull(const char* text);
double RealValueInFull(const char* text);

namespace field_digits {

inline bool Digit(char c, unsigned& value) {
  value = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
  return value <= 9;
}

}  // namespace field_digits

inline int64_t DecimalValue(const char* text) {
  // Up to 18 digits and nothing before them: no blank, no sign, no overflow.
  unsigned digit;
  if (!field_digits::Digit(text[0], digit)) return DecimalValueInFull(text);
  int64_t value = digit;
  for (const char* p = text + 1; field_digits::Digit(*p, digit); ++p) {
    if (p - text == 18) return DecimalValueInFull(text);
    value = value * 10 + digit;
  }
  return value;
}

inline double RealValue(const char* text) {
  // [-]digits[.digits] with at most 15 digits, not followed by an exponent or a hex
  // digit: the digits as an integer are exact in a double, and so is the power of ten
  // they are divided by; the one correctly rounded division is the value the library
  // gives for the text.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text;
  const bool negative = *p == '-';
  p += negative;
  const char* first = p;
  uint64_t digits = 0;
  unsigned digit;
  for (; field_digits::Digit(*p, digit); ++p) digits = digits * 10 + digit;
  const char* point = p;
  if (*p == '.') {
    for (++p; field_digits::Digit(*p, digit); ++p) digits = digits * 10 + digit;
  }
  const auto count = static_cast<size_t>(p - first) - (*point == '.' ? 1 : 0);
  const char next = static_cast<char>(*p | 0x20);  // letters in lower case
  if (count == 0 || count > 15 || next == 'e' || next == 'x') return RealValueInFull(text);
  const size_t fraction = *point == '.' ? static_cast<size_t>(p - point - 1) : 0;
  const double value = static_cast<double>(digits) / kPowers[fraction];
  return negative ? -value : value;
}
// A double narrowed to a 32-bit float; out-of-range magnitudes become infinities.
float ToFloat(double value);

// dddmm.mmmm to degrees; above `limit` gives limit + 1 (the not-available value).
float MinutesToDegrees(double value, double limit);

// The conversions that read their own field(s) and hand back the field that follows
// (delimiter ','); `field` may be nullptr (a missing field counts as empty).
char* ParseLatLon(FieldCursor& cursor, char* firstField, float& latitude, float& longitude);
char* ParseUtcTime(FieldCursor& cursor, char* field, UtcTime& time);
char* ParseDate(FieldCursor& cursor, char* field, int16_t& year, int8_t& month, int8_t& day);

// Upper-case hexadecimal digits only; false at any other character.
[[nodiscard]] bool ParseHexByte(const char* text, uint8_t& value);

// The same conversions on fields already cut.
void LatLonFromFields(const char* lat, const char* ns, const char* lon, const char* ew,
                      float& latitude, float& longitude);
void UtcTimeFromField(const char* field, UtcTime& time);
void DateFromField(const char* field, int16_t& year, int8_t& month, int8_t& day);

inline bool IsEmptyField(const char* field) {
  return field == nullptr || field[0] == ' ';
}

// Where the commas of a sentence lie, as the decoder found them: bit i of `commas` for
// a comma at origin[i]. The text a parser sees starts at `origin` or later; every comma
// of that text is in the set and no other. `count`: how many there are.
struct FieldLayout {
  char* origin;
  scan::Positions commas;
  int count;
};

// Typed, range-checked reads over one sentence. Constructed on the sentence as the
// decoder hands it over; skips the header field. The sentence has `fieldCount` fields
// after the header (its comma count): the last one is read up to '*', all others up to
// ','. A count of 0 means unknown: every field is read up to ','.
//
// Every read consumes its field(s) and returns false when a field is missing or the
// stored value is out of the accepted range; parsers chain reads with &&, so a sentence
// is rejected at its first bad field with the fields before it already written.
class FieldReader {
 public:
  // "No empty value": an empty field is converted unchanged (numbers read 0, a char
  // reads a blank).
  static constexpr int64_t kConvert = std::numeric_limits<int64_t>::min();
  static constexpr int64_t kAny = std::numeric_limits<int64_t>::max();
  // "An empty field rejects the sentence".
  static constexpr int64_t kReject = std::numeric_limits<int64_t>::min() + 1;

  FieldReader(char* sentence, int fieldCount);
  // The same on the sentence the decoder hands over with its commas already found: its
  // comma count is the field count, and the reads jump from comma to comma.
  FieldReader(char* sentence, const FieldLayout& layout);

  // The next raw field, or nullptr when there is none.
  char* Next() {
    if (!jumps_ || Delimiter() != ',') return NextByScan();
    // The first comma left lies beyond every field read so far, and no other comma
    // comes before it: the field ends there.
    ++index_;
    return CutAtNextComma();
  }
  bool Skip() { return Next() != nullptr; }
  // Reads and drops the fields after those the parser keeps (the fields a newer form of
  // the sentence adds); true when there are none.
  bool DropRest();

  template <typename T>
  bool Int(T& out, int64_t emptyValue = kConvert, int64_t lo = kConvert, int64_t hi = kAny) {
    char* f = Next();
    if (f == nullptr) return false;
    if (emptyValue != kConvert && IsEmptyField(f)) {
      if (emptyValue == kReject) return false;
      out = static_cast<T>(emptyValue);
      return true;
    }
    out = static_cast<T>(DecimalValue(f));
    return InRange(static_cast<int64_t>(out), lo, hi);
  }

  // Without an empty value the blank is converted (0).
  bool Real(float& out);
  bool Real(float& out, float emptyValue, float lo = -std::numeric_limits<float>::infinity(),
            float hi = std::numeric_limits<float>::infinity());
  // The field's first character; without an empty value an empty field reads a blank.
  bool Char(char& out);
  bool Char(char& out, char emptyValue);
  // The whole field cut to width - 1 characters; an empty field gives the blank, or the
  // empty text when `emptyGivesEmptyText`.
  bool Text(char* out, size_t width, bool emptyGivesEmptyText = false);
  // The whole field, rejected when longer than `maxChars` (out holds maxChars + 1).
  bool TextAtMost(char* out, size_t maxChars);
  // The first `n` characters of the field, NUL-padded.
  bool Prefix(char* out, size_t n);
  // A one-character unit field; a longer field rejects the sentence.
  bool Unit(char& out, char emptyValue);
  bool Time(UtcTime& out);
  bool Date(int16_t& year, int8_t& month, int8_t& day);
  bool LatLon(float& latitude, float& longitude);

 private:
  static bool InRange(int64_t v, int64_t lo, int64_t hi) {
    return (lo == kConvert || v >= lo) && (hi == kAny || v <= hi);
  }
  // Next() through the cursor: without a layout, and for the field up to '*'.
  char* NextByScan();
  char* CutAtNextComma() {
    if (layout_.commas == 0) {
      cursor_.Exhaust();
      return nullptr;
    }
    const size_t at = scan::FirstPosition(layout_.commas);
    layout_.commas &= layout_.commas - 1;
    return cursor_.CutAt(layout_.origin + at);
  }
  char Delimiter() const { return fieldCount_ != 0 && index_ + 1 == fieldCount_ ? '*' : ','; }

  FieldCursor cursor_;
  int fieldCount_;
  int index_ = 0;  // fields read so far, header excluded
  // With a layout: the commas not yet passed.
  bool jumps_ = false;
  FieldLayout layout_{nullptr, 0, 0};
};

}  // namespace pelyx
