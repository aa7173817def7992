#include "tools/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "codec/byte_scan.h"

namespace pelyx::tools {

namespace {

// True for the bytes that cannot be copied into a JSON string as they are.
constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
  return table;
}
constexpr std::array<bool, 256> kNeedsEscape = MakeEscapeTable();

// The same for eight bytes at once: true when any of them needs an escape. Each term
// sets the high bit of a byte it holds for, so the word test is exact; a term may also
// mark a byte above one it holds for, which changes nothing.
constexpr bool NeedsEscape(uint64_t word) {
  constexpr uint64_t kOnes = scan::kOnes;
  const uint64_t quote = word ^ (kOnes * '"');
  const uint64_t backslash = word ^ (kOnes * '\\');
  const uint64_t marks = ((word - kOnes * 0x20) & ~word)  // below 0x20
                         | (word + kOnes) | word          // 0x7F and above
                         | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
  return (marks & (kOnes * 0x80)) != 0;
}

#if defined(__GNUC__) || defined(__clang__)
// Sixteen bytes at once with the compiler's vector types (SSE2 on x86-64, NEON on
// arm64); true when none of them needs an escape.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

bool CleanSixteen(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  const auto bad = (v < 0x20) | (v >= 0x7F) | (v == '"') | (v == '\\');
  uint64_t halves[2];
  std::memcpy(halves, &bad, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}
#else
bool CleanSixteen(const char* p) {
  return !NeedsEscape(scan::Load(p)) && !NeedsEscape(scan::Load(p + 8));
}
#endif

}  // namespace

char* WriteJsonString(char* out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '"';
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Sixteen characters that need no escape go over as they are; so do the last
    // sixteen of a text, which may overlap characters copied already (as they are).
    if (end - p >= 16) {
      if (CleanSixteen(p)) {
        std::memcpy(out, p, 16);
        out += 16;
        p += 16;
        continue;
      }
    } else if (text.size() >= 16) {
      const char* last = end - 16;
      if (CleanSixteen(last)) {
        std::memcpy(out - (p - last), last, 16);
        out += end - p;
        break;
      }
    }
    const char ch = *p++;
    const auto c = static_cast<unsigned char>(ch);
    if (!kNeedsEscape[c]) {
      *out++ = ch;
    } else if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = ch;
    } else {
      const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      std::memcpy(out, escaped, sizeof escaped);
      out += sizeof escaped;
    }
  }
  *out++ = '"';
  return out;
}

namespace {

// Writes the digits of `value` (below 10^7) and returns the end.
char* WriteDigits(char* out, uint32_t value) {
  char digits[8];
  char* d = digits + sizeof digits;
  do {
    *--d = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto n = static_cast<size_t>(digits + sizeof digits - d);
  std::memcpy(out, d, n);
  return out + n;
}

}  // namespace

char* WriteJsonFloat(char* out, float value) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // Most values the receiver sends are tenths (speeds, courses, draughts) or whole.
  // Below 100,000 a float holds more than seven significant digits, so the float
  // nearest to k/10 has exactly one shortest text: k/10 itself, with one decimal, or
  // without it when k/10 is whole (9999 against 9.999e+03: fixed is the shorter form
  // there). The negative zero keeps its sign through to_chars.
  if (value > -100000.0f && value < 100000.0f && (value != 0.0f || !std::signbit(value))) {
    const double tenths = std::nearbyint(static_cast<double>(value) * 10.0);
    if (static_cast<float>(tenths / 10.0) == value) {
      if (tenths < 0) *out++ = '-';
      const auto k = static_cast<uint32_t>(std::fabs(tenths));
      if (k % 10 == 0) return WriteDigits(out, k / 10);
      out = WriteDigits(out, k / 10);
      *out++ = '.';
      *out++ = static_cast<char>('0' + k % 10);
      return out;
    }
  }
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

char* WriteJsonInt(char* out, int64_t value) {
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

namespace {

// Appends what `write` writes in at most `room` bytes.
template <typename Write>
void AppendWritten(std::string& out, size_t room, Write write) {
  const size_t at = out.size();
  out.resize(at + room);
  char* end = write(out.data() + at);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  AppendWritten(out, JsonStringRoom(text.size()),
                [&](char* w) { return WriteJsonString(w, text); });
}

void AppendJsonFloat(std::string& out, float value) {
  AppendWritten(out, kMaxJsonNumber, [&](char* w) { return WriteJsonFloat(w, value); });
}

void AppendJsonDecimal(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) {
    out += "null";
    return;
  }
  char* end = result.ptr;
  if (std::find(text, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view digits(text, static_cast<size_t>(end - text));
  out += digits == "-0" ? std::string_view("0") : digits;
}

void AppendJsonInt(std::string& out, int64_t value) {
  AppendWritten(out, kMaxJsonNumber, [&](char* w) { return WriteJsonInt(w, value); });
}

void AppendJsonUint(std::string& out, uint64_t value) {
  AppendWritten(out, kMaxJsonNumber, [&](char* w) { return WriteJsonUint(w, value); });
}

void JsonWriter::Grow(size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = std::max(capacity, 2 * capacity_);
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), buffer_.get(), size_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

bool JsonWriter::Flush(std::FILE* file) {
  bool ok = size_ == 0 || std::fwrite(buffer_.get(), 1, size_, file) == size_;
  size_ = 0;
  return ok;
}

}  // namespace pelyx::tools
