/*
 * Cuts comma-separated sentences into fields in place and converts those fields into integers,
 * reals, positions, UTC times and dates. FieldCursor writes a NUL over each delimiter it passes,
 * so every field it returns points into the caller's buffer and is valid only while that buffer
 * is. The free conversions each read one field that is already cut. The Parse* helpers convert a
 * field and return the next one the cursor cuts. FieldReader wraps a cursor, counts the fields it
 * has read so that it can end the last field at '*', and with a FieldLayout jumps from one known
 * comma to the next.
 */
#include "codec/fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pelyx {

namespace {

// Matches the C isspace set in the default locale: the blank plus the range '\t' to '\r'.
bool IsCSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

char* FieldCursor::NextField(char delimiter) {
  if (pos_ == nullptr) return nullptr;
  char* field = pos_;
  // Fields are short: a plain loop beats a library call.
  char* end = field;
  // Reaching the terminating NUL before any delimiter means the field is never closed, so the
  // cursor is exhausted and the unfinished text is left untouched.
  while (*end != delimiter) {
    if (*end == '\0') {
      pos_ = nullptr;
      return nullptr;
    }
    ++end;
  }
  *end = '\0';
  pos_ = end + 1;
  // An all-blank field comes back from its start, so IsEmptyField still sees its leading blank: "
  // 12" gives "12", but "  " gives "  ".
  char* p = field;
  while (*p == ' ') ++p;
  return *p == '\0' ? field : p;
}

int64_t DecimalValueInFull(const char* text) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  constexpr uint64_t kLimit = uint64_t{1} << 63;  // |INT64_MIN|
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // The test comes before the multiply, because kLimit / 10 times 10 plus 9 still fits in 64
    // bits. Once v is past that, it is pinned at kLimit + 1, which stays above the test while the
    // remaining digits are consumed.
    if (v > kLimit / 10) {
      v = kLimit + 1;  // saturated: past every 64-bit value
      continue;
    }
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  }
  // kLimit is 2^63, one more than INT64_MAX. So "-9223372036854775808" gives exactly INT64_MIN,
  // while the same digits without the sign give INT64_MAX.
  if (negative) return v >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
  return v >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
}

double RealValueInFull(const char* text) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  // start keeps the sign for the strtod fall-backs. p moves past it because from_chars takes no
  // leading '+'.
  const char* start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // With a second sign, as in "+-1", strtod converts nothing, so the result is 0.
  if (*p == '+' || *p == '-') return 0.0;
  // Hexadecimal floats are rare enough to leave to the C library.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return std::strtod(start, nullptr);
  double v = 0;
  auto [end, ec] = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0.0;
  if (ec != std::errc()) return std::strtod(start, nullptr);  // out of range: strtod's value
  (void)end;
  // The sign is applied last: "-0" gives -0.0, and "-1e3" gives -1000.
  return negative ? -v : v;
}

float ToFloat(double value) {
  // Magnitudes beyond the float range become infinities, as IEEE rounding would give;
  // a plain conversion of them is undefined.
  constexpr double kMax = std::numeric_limits<float>::max();
  // For example, 1e39 gives +inf. A NaN fails both tests and is converted unchanged.
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

float MinutesToDegrees(double value, double limit) {
  double v = value * 0.01;
  double d = std::trunc(v);
  // (v - d) holds minutes / 100, and the factor 100/60 turns it into minutes / 60. Example:
  // 4807.038 gives v = 48.07038, d = 48, and 48 + 0.07038 * 1.6667 = 48.1173 degrees.
  v = d + (v - d) * 1.6666666666666667;
  float degrees = ToFloat(v);
  // Only values above limit are replaced. With limit 90, the input 9100 gives 91.
  return degrees > limit ? static_cast<float>(limit + 1) : degrees;
}

void LatLonFromFields(const char* lat, const char* ns, const char* lon, const char* ew,
                      float& latitude, float& longitude) {
  latitude = IsEmptyField(lat) ? kNoLatitude : MinutesToDegrees(RealValue(lat), 90);
  // Only an exact "S" here, or "W" below, negates. A null hemisphere or any other text leaves the
  // sign unchanged.
  if (ns != nullptr && std::strcmp(ns, "S") == 0) latitude = -latitude;
  longitude = IsEmptyField(lon) ? kNoLongitude : MinutesToDegrees(RealValue(lon), 180);
  if (ew != nullptr && std::strcmp(ew, "W") == 0) longitude = -longitude;
}

void UtcTimeFromField(const char* field, UtcTime& time) {
  if (IsEmptyField(field)) {
    // Each of these is one past its valid range. The hundredths keep whatever value they held
    // before.
    time.hour = 24;
    time.minute = 60;
    time.second = 60;
    return;
  }
  double x = RealValue(field);
  // Whole seconds of the day as hhmmss; saturate absurd values instead of overflowing.
  double whole = std::trunc(x);
  // The negated comparison also catches NaN, which compares false with everything, so the int64
  // cast below only ever sees a value it can hold.
  if (!(std::fabs(whole) < 9e18)) whole = 0;
  auto xi = static_cast<int64_t>(whole);
  // Example "123519.45": xi = 123519, hours = 12, minutes = 35, rest is about 19.45, so second =
  // 19.
  int64_t hours = xi / 10000;
  int64_t minutes = (xi - hours * 10000) / 100;
  double rest = x - static_cast<double>(hours * 10000 + minutes * 100);
  if (!(std::fabs(rest) < 9e18)) rest = 0;
  time.hour = static_cast<uint8_t>(hours);
  time.minute = static_cast<uint8_t>(minutes);
  time.second = static_cast<uint8_t>(static_cast<int64_t>(rest));
  // Hundredths: the first two digits after the decimal point, ".5" meaning 50.
  int hundredths = 0;
  // The digits come from the text, so the rounding of x never affects them. Digits after the
  // second are ignored.
  if (const char* dot = std::strchr(field, '.')) {
    if (dot[1] >= '0' && dot[1] <= '9') {
      hundredths = (dot[1] - '0') * 10;
      if (dot[2] >= '0' && dot[2] <= '9') hundredths += dot[2] - '0';
    }
  }
  time.hundredths = static_cast<uint8_t>(hundredths);
}

void DateFromField(const char* field, int16_t& year, int8_t& month, int8_t& day) {
  if (IsEmptyField(field)) {
    year = 0;
    month = 0;
    day = 0;
    return;
  }
  auto v = static_cast<int32_t>(DecimalValue(field));
  // The field is ddmmyy. "230394" gives year 94 + 2000 = 2094, month 2303 % 100 = 3 and day 23.
  year = static_cast<int16_t>(v % 100 + 2000);
  month = static_cast<int8_t>((v / 100) % 100);
  day = static_cast<int8_t>(v / 10000);
}

char* ParseLatLon(FieldCursor& cursor, char* firstField, float& latitude, float& longitude) {
  // A missing field comes back as nullptr, which LatLonFromFields treats as empty or as having no
  // hemisphere.
  char* ns = cursor.NextField(',');
  char* lon = cursor.NextField(',');
  char* ew = cursor.NextField(',');
  LatLonFromFields(firstField, ns, lon, ew, latitude, longitude);
  return cursor.NextField(',');
}

char* ParseUtcTime(FieldCursor& cursor, char* field, UtcTime& time) {
  UtcTimeFromField(field, time);
  return cursor.NextField(',');
}

char* ParseDate(FieldCursor& cursor, char* field, int16_t& year, int8_t& month, int8_t& day) {
  DateFromField(field, year, month, day);
  return cursor.NextField(',');
}

bool ParseHexByte(const char* text, uint8_t& value) {
  unsigned v = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned digit;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<unsigned>(*p - '0');
    } else if (*p >= 'A' && *p <= 'F') {
      digit = static_cast<unsigned>(*p - 'A' + 10);
    } else {
      return false;
    }
    // The mask keeps only the last two digits, so "1A3" gives 0xA3. An empty text returns true
    // with value 0.
    v = (v * 16 + digit) & 0xFF;
  }
  value = static_cast<uint8_t>(v);
  return true;
}

// ---- FieldReader --------------------------------------------------------------

FieldReader::FieldReader(char* sentence, int fieldCount)
    : cursor_(sentence), fieldCount_(fieldCount) {
  cursor_.NextField(',');  // the header, such as $GPGGA
}

FieldReader::FieldReader(char* sentence, const FieldLayout& layout)
    : cursor_(sentence), fieldCount_(layout.count), jumps_(true), layout_(layout) {
  CutAtNextComma();  // the header
}

char* FieldReader::NextByScan() {
  // The delimiter is chosen before index_ grows. With fieldCount_ 3, the reads made at index_ 0
  // and 1 end at ',' and the read made at index_ 2 ends at '*'.
  const char delimiter = Delimiter();
  ++index_;
  return cursor_.NextField(delimiter);
}

bool FieldReader::DropRest() {
  // With a field count of 0 the loop never runs, and the result is true.
  while (index_ < fieldCount_) {
    if (Next() == nullptr) return false;
  }
  return true;
}

bool FieldReader::Real(float& out) {
  char* f = Next();
  if (f == nullptr) return false;
  out = ToFloat(RealValue(f));
  return true;
}

bool FieldReader::Real(float& out, float emptyValue, float lo, float hi) {
  char* f = Next();
  if (f == nullptr) return false;
  if (IsEmptyField(f)) {
    out = emptyValue;
    return true;
  }
  out = ToFloat(RealValue(f));
  // The range test applies to the narrowed value, and a NaN fails it. The emptyValue taken for an
  // empty field is not range-checked.
  return out >= lo && out <= hi;
}

bool FieldReader::Char(char& out) {
  char* f = Next();
  if (f == nullptr) return false;
  // An all-blank field gives ' '. A field between two adjacent delimiters gives '\0'.
  out = f[0];
  return true;
}

bool FieldReader::Char(char& out, char emptyValue) {
  char* f = Next();
  if (f == nullptr) return false;
  out = IsEmptyField(f) ? emptyValue : f[0];
  return true;
}

bool FieldReader::Text(char* out, size_t width, bool emptyGivesEmptyText) {
  char* f = Next();
  if (f == nullptr) return false;
  if (emptyGivesEmptyText && IsEmptyField(f)) {
    out[0] = '\0';
    return true;
  }
  size_t n = std::strlen(f);
  // width must be at least 1. Width 4 and "ABCDE" give "ABC".
  if (n > width - 1) n = width - 1;
  std::memcpy(out, f, n);
  out[n] = '\0';
  return true;
}

bool FieldReader::TextAtMost(char* out, size_t maxChars) {
  char* f = Next();
  if (f == nullptr) return false;
  size_t n = std::strlen(f);
  if (n > maxChars) return false;
  std::memcpy(out, f, n + 1);
  return true;
}

bool FieldReader::Prefix(char* out, size_t n) {
  char* f = Next();
  if (f == nullptr) return false;
  size_t i = 0;
  for (; i < n && f[i] != '\0'; ++i) out[i] = f[i];
  // When the field has n or more characters, no NUL is written: "ABCDE" with n 3 gives the bytes
  // ABC, unterminated.
  for (; i < n; ++i) out[i] = '\0';
  return true;
}

bool FieldReader::Unit(char& out, char emptyValue) {
  char* f = Next();
  // Exactly one character is accepted. A lone blank is the empty marker and gives emptyValue.
  if (f == nullptr || f[0] == '\0' || f[1] != '\0') return false;
  out = IsEmptyField(f) ? emptyValue : f[0];
  return true;
}

bool FieldReader::Time(UtcTime& out) {
  char* f = Next();
  if (f == nullptr) return false;
  UtcTimeFromField(f, out);
  return true;
}

bool FieldReader::Date(int16_t& year, int8_t& month, int8_t& day) {
  char* f = Next();
  if (f == nullptr) return false;
  DateFromField(f, year, month, day);
  return true;
}

bool FieldReader::LatLon(float& latitude, float& longitude) {
  char* lat = Next();
  char* ns = Next();
  char* lon = Next();
  char* ew = Next();
  // All four fields are cut before the null test, so a short sentence is consumed to its end
  // either way.
  if (lat == nullptr || ns == nullptr || lon == nullptr || ew == nullptr) return false;
  LatLonFromFields(lat, ns, lon, ew, latitude, longitude);
  return true;
}

}  // namespace pelyx
