/*
 * Tests the JSON text helpers and JsonWriter. AppendJsonString must turn any bytes into a quoted
 * string of printable ASCII that JsonReader reads back byte for byte. AppendJsonFloat must print a
 * finite float as std::to_chars does and a non-finite one as null, and the integer helpers must
 * cover both 64-bit ranges. The writer tests check where commas go in nested objects and arrays,
 * line ends between top-level values, and when Flush and FlushIfFull move the buffer to a file.
 * Quoted and FloatText wrap the append functions so that each case compares one whole returned
 * string.
 */
#include "tools/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tests/tools/json_check.h"

namespace pelyx::tools {
namespace {

using testing::JsonReader;
using testing::JsonValue;

// AppendJsonString appends to `out`, so starting from an empty string leaves exactly the quoted,
// escaped text.
std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

// Same pattern as Quoted: an empty string plus AppendJsonFloat gives just the number text, or
// "null".
std::string FloatText(float value) {
  std::string out;
  AppendJsonFloat(out, value);
  return out;
}

// `input` is a std::string so that it can hold NUL bytes; `expected` is the whole output, quotes
// included.
struct EscapeCase {
  std::string input;
  const char* expected;
};

TEST(JsonString, EscapesEachByteClass) {
  using namespace std::string_literals;
  // clang-format off
  const EscapeCase cases[] = {
      {"",                   R"("")"},
      {"$GPGGA,1*5B",        R"("$GPGGA,1*5B")"},
      {" ~",                 R"(" ~")"},             // first and last printable
      {"\""s,                R"("\"")"},
      {"\\"s,                R"("\\")"},
      {"\x00"s,              R"("\u0000")"},
      {"\x01\x1f"s,          R"("\u0001\u001f")"},
      {"\t\n\r"s,            R"("\u0009\u000a\u000d")"},
      {"\x7f"s,              R"("\u007f")"},
      {"\x80\xa0\xff"s,      R"("\u0080\u00a0\u00ff")"},
      {"\xc3\xa9"s,          R"("\u00c3\u00a9")"},   // UTF-8 is escaped byte by byte too
      {"a\"b\\c\x00" "d"s,   R"("a\"b\\c\u0000d")"},
      {"/"s,                 R"("/")"},
  };
  // clang-format on
  for (const EscapeCase& c : cases) {
    // The size is printed instead of the bytes, since the input may hold unprintable bytes.
    EXPECT_EQ(Quoted(c.input), c.expected) << "input bytes: " << c.input.size();
  }
}

// Each of the 256 single-byte inputs must give only bytes from 0x20 to 0x7E, including the quotes
// and escapes. It must also parse as a string whose text is that same byte, so no escape is lost
// or turns into a multi-byte character.
TEST(JsonString, EveryByteGivesPrintableAsciiThatReadsBack) {
  for (int b = 0; b < 256; ++b) {
    std::string input(1, static_cast<char>(b));
    std::string json = Quoted(input);
    for (char c : json) {
      auto u = static_cast<unsigned char>(c);
      ASSERT_TRUE(u >= 0x20 && u < 0x7F) << "byte " << b << " gave raw " << int{u};
    }
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonReader::Parse(json, value, error)) << "byte " << b << ": " << error;
    ASSERT_EQ(value.type, JsonValue::Type::kString);
    EXPECT_EQ(value.text, input) << "byte " << b;
  }
}

// There are 11 lengths, each with 256 bytes at each place. For length 7 that is 7 × 256 = 1792
// inputs, so every position of every stretch is covered.
TEST(JsonString, EveryByteAtEveryPlaceOfALongTextReadsBack) {
  // Printable texts around the lengths copied many bytes at a time (the last stretch of
  // a text may overlap the one before), with one byte put in at every place.
  const std::string line = "!AIVDM,1,1,,A,15MgK45P3@G?fl0E`JbR0OwT0@MS,0";
  // substr clamps to the line's own length, so the largest lengths take as much of the line as
  // there is.
  for (size_t length : {7u, 8u, 9u, 15u, 16u, 17u, 23u, 31u, 32u, 33u, 44u}) {
    const std::string text = line.substr(0, length);
    for (int b = 0; b < 256; ++b) {
      for (size_t at = 0; at < length; ++at) {
        std::string input = text;
        input[at] = static_cast<char>(b);
        std::string json = Quoted(input);
        for (char c : json) {
          auto u = static_cast<unsigned char>(c);
          ASSERT_TRUE(u >= 0x20 && u < 0x7F) << "byte " << b << " at " << at;
        }
        JsonValue value;
        std::string error;
        ASSERT_TRUE(JsonReader::Parse(json, value, error)) << "byte " << b << ": " << error;
        ASSERT_EQ(value.text, input) << "length " << length << " byte " << b << " at " << at;
      }
    }
  }
}

// The seeded engine repeats the same 2000 inputs on every run. Lengths go from 0 to 300, so the
// empty string is among the possible cases.
TEST(JsonString, RandomBytesGiveValidJsonThatReadsBack) {
  std::mt19937 random(20261209);
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string input(static_cast<size_t>(length(random)), '\0');
    for (char& c : input) c = static_cast<char>(byte(random));
    // As a string value and as a key's value inside an object line.
    JsonWriter writer;
    // Wrapping the string in an object also checks the escaping through JsonWriter::String, not
    // only through the free function.
    writer.BeginObject();
    writer.Key("text");
    writer.String(input);
    writer.EndObject();
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonReader::Parse(writer.Text(), value, error)) << error;
    // Find returns null when the object has no such key, so it is checked before the text is read.
    const JsonValue* text = value.Find("text");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text, input);
  }
}

// `value` is rounded to float when the table is built, so the expected text describes that float
// rather than the literal as written.
struct FloatCase {
  float value;
  const char* expected;
};

// "-1e+05" is 6 characters and "-100000" is 7, so scientific wins there. The scientific form uses
// a sign and at least two exponent digits, as printf writes it.
TEST(JsonFloat, PrintsTheShortestText) {
  // clang-format off
  const FloatCase cases[] = {
      {0.0f,        "0"},
      {-0.0f,       "-0"},
      {0.1f,        "0.1"},
      {91.0f,       "91"},
      {181.0f,      "181"},
      {511.0f,      "511"},
      {-100000.0f,  "-1e+05"},           // scientific is one character shorter
      {123456.0f,   "123456"},
      {48.1173f,    "48.1173"},
      {-11.51667f,  "-11.51667"},
      {1.0f / 3.0f, "0.33333334"},
      {1e-05f,      "1e-05"},
      {FLT_MAX,     "3.4028235e+38"},
      {FLT_TRUE_MIN, "1e-45"},
      {16777217.0f, "16777216"},         // not representable: the float's own value
  };
  // clang-format on
  for (const FloatCase& c : cases) EXPECT_EQ(FloatText(c.value), c.expected) << c.expected;
}

// std::to_chars without a format gives the shortest text that reads back to the same float. Of
// fixed and scientific it picks the shorter, and fixed on a tie. That is the reference every test
// below compares against, and 64 chars leaves room for any float.
std::string LibraryText(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

TEST(JsonFloat, SameTextAsTheLibrary) {
  // Whole numbers and their neighbours.
  for (int n = -10001; n <= 10001; ++n) {
    // nextafter toward zero gives the float just below the whole number's magnitude. This is the
    // value with the most digits near each whole number. For n = 0 it returns 0 again.
    for (float value : {static_cast<float>(n), std::nextafter(static_cast<float>(n), 0.0f)}) {
      ASSERT_EQ(FloatText(value), LibraryText(value)) << value;
    }
  }
  // The values the AIS decoder makes: positions in 1/10000 minute, tenths of knots and
  // degrees, and any float from 1e-4 to 2^24 in magnitude.
  std::mt19937 random(16);
  // The position range is ±108000000 × 0.0001 / 60 = ±180 degrees, and the tenths range is ±4000 ×
  // 0.1 = ±400. Each product uses the exact value of the float constant widened to double.
  std::uniform_int_distribution<int32_t> position(-108000000, 108000000), tenths(-4000, 4000);
  // For positive floats the bit pattern grows with the value, so a uniform draw of patterns
  // between these bounds picks each float in that range equally often.
  std::uniform_int_distribution<uint32_t> bits(std::bit_cast<uint32_t>(1e-4f),
                                               std::bit_cast<uint32_t>(16777216.0f));
  for (int round = 0; round < 300000; ++round) {
    const float values[] = {
        static_cast<float>(position(random) * double{0.0001f} / 60.0),
        static_cast<float>(tenths(random) * double{0.1f}),
        std::bit_cast<float>(bits(random)),
        -std::bit_cast<float>(bits(random)),
    };
    for (float value : values) ASSERT_EQ(FloatText(value), LibraryText(value)) << value;
  }
  // Hand-picked values at the edges where fixed and scientific trade places, near 2^23 and 2^24,
  // and around 0.001. Each is checked with both signs.
  for (float value : {0.001f, 0.0011f, 0.01f, 0.5f, 100000.0f, 120000.0f, 1234567.0f, 8388607.5f,
                      8388608.0f, 9999999.0f, 1e-3f, 9.99e-4f}) {
    EXPECT_EQ(FloatText(value), LibraryText(value)) << value;
    EXPECT_EQ(FloatText(-value), LibraryText(-value)) << value;
  }
  // To_chars also gives "-0"; this pins the sign of zero on its own.
  EXPECT_EQ(FloatText(-0.0f), "-0");
}

TEST(JsonFloat, EveryTenthBelowAHundredThousandAsTheLibrary) {
  // Every float that the writer prints as tenths is the nearest float to some k/10 with
  // |k| below 10^6: all of them, with their neighbours, against the library.
  for (int32_t k = -999999; k <= 999999; ++k) {
    // k / 10.0 is computed in double and rounded once to float. Comparing its upper neighbour as
    // well catches a value printed as tenths that is one float off.
    const auto value = static_cast<float>(k / 10.0);
    ASSERT_EQ(FloatText(value), LibraryText(value)) << k;
    // Toward 1e6f is upward for every k, so for negative values this steps toward zero.
    const float up = std::nextafter(value, 1e6f);
    ASSERT_EQ(FloatText(up), LibraryText(up)) << k;
  }
  for (float value : {99999.9f, 100000.0f, 99999.95f, 0.05f, -0.05f, 0.04999f}) {
    EXPECT_EQ(FloatText(value), LibraryText(value)) << value;
  }
}

// JSON has no text for NaN or infinity, so both signs of each print as null.
TEST(JsonFloat, NonFiniteValuesGiveNull) {
  EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(FloatText(-std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "null");
}

// Significant digits of a text without an exponent ("0.0012" has 2).
int SignificantDigits(const std::string& text) {
  // Leading zeros and every non-digit are skipped. Zeros after the first nonzero digit count, so
  // "100.5" has 4.
  std::string digits;
  for (char c : text) {
    if (c < '0' || c > '9' || (digits.empty() && c == '0')) continue;
    digits += c;
  }
  return static_cast<int>(digits.size());
}

// The scientific text with the fewest significant digits that reads back to `value`
// (printf rounds correctly, so it is also the closest such text).
std::string ShortestScientific(float value) {
  char text[64];
  // Precision digits - 1 with %e gives `digits` significant digits. The first count whose text
  // strtof reads back to `value` is returned, for example "1e-01" for 0.1f. The loop ends only for
  // finite values, which is why the caller skips the others.
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) return text;
  }
}

TEST(JsonFloat, RandomValuesReadBackExactlyAndNothingShorterDoes) {
  std::mt19937 random(7);
  for (int round = 0; round < 200000; ++round) {
    // Any 32-bit pattern, so subnormals and both zeros come up, as well as NaN and infinity.
    auto value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    std::string text = FloatText(value);
    JsonValue parsed;
    std::string error;
    ASSERT_TRUE(JsonReader::Parse(text, parsed, error)) << text << ": " << error;
    ASSERT_EQ(parsed.type, JsonValue::Type::kNumber);
    float back = std::strtof(text.c_str(), nullptr);
    // Comparing bit patterns rather than floats also tells -0 from 0.
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;

    // Never longer than the shortest scientific text; when scientific, that very text;
    // when fixed with a fraction, no fewer digits would do.
    std::string scientific = ShortestScientific(value);
    ASSERT_LE(text.size(), scientific.size()) << text << " vs " << scientific;
    if (text.find('e') != std::string::npos) {
      ASSERT_EQ(text, scientific);
    } else if (text.find('.') != std::string::npos) {
      // `scientific` always has an 'e', so this keeps the digits and drops the exponent.
      std::string mantissa = scientific.substr(0, scientific.find('e'));
      ASSERT_EQ(SignificantDigits(text), SignificantDigits(mantissa))
          << text << " vs " << scientific;
    }
  }
}

// int64 min has no positive counterpart, and uint64 max needs all 20 digits, so these are the
// widest texts each helper can give.
TEST(JsonInteger, PrintsTheFullRange) {
  std::string out;
  AppendJsonInt(out, std::numeric_limits<int64_t>::min());
  out += ' ';
  AppendJsonInt(out, -128);
  out += ' ';
  AppendJsonInt(out, 0);
  out += ' ';
  AppendJsonUint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 -128 0 18446744073709551615");
}

// The expected text shows the rules. A comma goes before every value or key after the first in its
// container, and never right after a Key or an opening bracket. Char('\0') gives an empty string.
// EndLine ends a top-level value with LF, so the next object starts without a comma.
TEST(JsonWriter, PlacesCommasInNestedValues) {
  JsonWriter w;
  w.BeginObject();
  w.Key("a");
  w.Int(1);
  w.Key("b");
  w.BeginArray();
  w.Uint(2);
  w.BeginObject();
  w.EndObject();
  w.BeginArray();
  w.EndArray();
  w.Null();
  w.EndArray();
  w.Key("c");
  w.BeginObject();
  w.Key("d");
  w.Bool(true);
  w.Key("e");
  w.Char('\0');
  w.Key("f");
  w.Char('x');
  w.EndObject();
  w.Key("g");
  w.Float(0.5f);
  w.EndObject();
  w.EndLine();
  w.BeginObject();
  w.Key("h");
  w.Bool(false);
  w.EndObject();
  w.EndLine();
  EXPECT_EQ(w.Text(),
            "{\"a\":1,\"b\":[2,{},[],null],\"c\":{\"d\":true,\"e\":\"\",\"f\":\"x\"},\"g\":0.5}\n"
            "{\"h\":false}\n");
}

// Tmpfile gives an anonymous file that is removed on close, so the test leaves nothing behind.
TEST(JsonWriter, FlushWritesTheBufferAndEmptiesIt) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  JsonWriter w;
  w.BeginArray();
  w.Int(5);
  w.EndArray();
  w.EndLine();
  // A small buffer is not written, and the call still reports success.
  EXPECT_TRUE(w.FlushIfFull(file));
  EXPECT_EQ(w.Text(), "[5]\n") << "a small buffer waits for more";
  EXPECT_TRUE(w.Flush(file));
  EXPECT_TRUE(w.Text().empty());
  // A buffer of a block or more goes out on FlushIfFull.
  std::string big(JsonWriter::kBlockSize, 'x');
  w.String(big);
  EXPECT_TRUE(w.FlushIfFull(file));
  EXPECT_TRUE(w.Text().empty());

  // Rewinding reads back everything written, from both flushes, in order.
  std::rewind(file);
  std::string written;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) written.append(buffer, n);
  std::fclose(file);
  EXPECT_EQ(written, "[5]\n\"" + big + "\"");
}

}  // namespace
}  // namespace pelyx::tools
