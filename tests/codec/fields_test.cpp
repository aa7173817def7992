// The short cuts of the field tools against the long way and the C library: the number
// conversions of plain fields, the reads that jump from comma to comma, and the
// empty-field marking of the word-at-a-time scan.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/decoder.h"
#include "codec/fields.h"

namespace pelyx {
namespace {

// Every text made of a prefix, a body and a suffix of the given lists.
std::vector<std::string> Combine(const std::vector<std::string>& prefixes,
                                 const std::vector<std::string>& bodies,
                                 const std::vector<std::string>& suffixes) {
  std::vector<std::string> texts;
  for (const std::string& prefix : prefixes) {
    for (const std::string& body : bodies) {
      for (const std::string& suffix : suffixes) texts.push_back(prefix + body + suffix);
    }
  }
  return texts;
}

std::string Digits(std::mt19937& random, size_t count) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + digit(random));
  return text;
}

// ---- DecimalValue --------------------------------------------------------------

TEST(DecimalValueShortCut, AgreesWithTheFullReadingAndStrtoll) {
  std::vector<std::string> bodies = {"0",
                                     "7",
                                     "00042",
                                     "999999999999999999",    // 18 digits: the short cut
                                     "1000000000000000000",   // 19 digits: the long way
                                     "9223372036854775807",   // INT64_MAX
                                     "9223372036854775808",   // one past it: saturates
                                     "18446744073709551616",  // past 64 bits
                                     "99999999999999999999999",
                                     "",
                                     "x1"};
  std::mt19937 random(7);
  for (size_t n = 1; n <= 24; ++n) bodies.push_back(Digits(random, n));
  for (const std::string& text : Combine({"", " ", "  ", "\t", "-", "+", " -", "--", "+-"}, bodies,
                                         {"", ".5", "x", ",", " 1", "*", "e3"})) {
    SCOPED_TRACE(text);
    const int64_t full = DecimalValueInFull(text.c_str());
    EXPECT_EQ(DecimalValue(text.c_str()), full);
    EXPECT_EQ(full, std::strtoll(text.c_str(), nullptr, 10));
  }
}

// ---- RealValue -----------------------------------------------------------------

// The bits of a double: tells -0 from 0 and one rounding from the next.
uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

TEST(RealValueShortCut, AgreesBitForBitWithTheFullReadingAndStrtod) {
  std::vector<std::string> bodies = {"0",
                                     "-0",
                                     "0.0",
                                     "5.",
                                     ".5",
                                     ".",
                                     "4807.038",
                                     "01131.000",
                                     "0.1",
                                     "0.3",
                                     "123456789012345",
                                     "1234567890123456",  // 15 digits, then 16
                                     "9007199254740993",  // past 2^53: would round
                                     "0.000000000000001",
                                     "0.0000000000000001",
                                     "000000000000001.5",
                                     "99999999999999.9",
                                     "999999999999999.9",
                                     "1.7976931348623157",
                                     "4.9406564584124654",
                                     "12.5.3",
                                     "1..2",
                                     "",
                                     "x",
                                     "0x1A",
                                     "0X1p3",
                                     "inf",
                                     "nan",
                                     "1e",
                                     "1E2",
                                     "1e-2",
                                     "2.5e+3",
                                     "1e400",
                                     "1e-400"};
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> length(1, 20);
  for (int i = 0; i < 400; ++i) {
    std::string digits = Digits(random, length(random));
    std::uniform_int_distribution<size_t> point(0, digits.size());
    const size_t at = point(random);
    bodies.push_back(digits.substr(0, at) + '.' + digits.substr(at));
  }
  for (const std::string& text : Combine({"", "-", "+", " ", " -", "-+"}, bodies,
                                         {"", "x", "e", "E3", "e-2", "M", "*", ","})) {
    SCOPED_TRACE(text);
    const double full = RealValueInFull(text.c_str());
    const double value = RealValue(text.c_str());
    if (std::isnan(full)) {
      EXPECT_TRUE(std::isnan(value));
      continue;
    }
    EXPECT_EQ(Bits(value), Bits(full));
    EXPECT_EQ(Bits(full), Bits(std::strtod(text.c_str(), nullptr)));
  }
}

// ---- FieldReader with the decoder's commas -------------------------------------

// The commas of `text`, found one by one.
FieldLayout LayoutOf(std::string& text) {
  FieldLayout layout{text.data(), 0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    layout.commas |= scan::Positions{1} << i;
    ++layout.count;
  }
  return layout;
}

// The fields a reader gives, nullptr as nothing; `count` reads more than there are.
std::vector<std::optional<std::string>> ReadAll(FieldReader& reader, int count) {
  std::vector<std::optional<std::string>> fields;
  for (int i = 0; i < count; ++i) {
    const char* field = reader.Next();
    fields.push_back(field == nullptr ? std::nullopt : std::optional<std::string>(field));
  }
  return fields;
}

TEST(FieldReaderLayout, GivesTheFieldsOfTheCommaCountedReader) {
  const char* sentences[] = {
      "$GPHDT,274.07,T*03\r\n",
      "$GPGLL, , , , *7C\r\n",
      "$A,  12,   ,x*00\r\n",
      "$A,1*2,3*44\r\n",       // a '*' inside a field before the last
      "$A,1,2*44,9\r\n",       // a comma after the checksum
      "$A,1,2\r\n",            // no '*': the last field is missing
      "$A*00\r\n",             // no comma at all
      "$A,*00\r\n",            // one comma: the only field is the last
      "$A,,,,,,,,,,,,,,,*00",  // empty fields not marked
  };
  for (const char* sentence : sentences) {
    SCOPED_TRACE(sentence);
    std::string byCount(sentence);
    std::string byLayout(sentence);
    const FieldLayout layout = LayoutOf(byLayout);
    const int count = layout.count;
    FieldReader counted(byCount.data(), count);
    FieldReader jumping(byLayout.data(), layout);
    EXPECT_EQ(ReadAll(jumping, count + 3), ReadAll(counted, count + 3));
    EXPECT_EQ(byLayout, byCount);  // the same delimiters cut
  }
}

TEST(FieldReaderLayout, DropsTheRestLikeTheCommaCountedReader) {
  struct Case {
    const char* sentence;
    int keep;  // fields read before DropRest
    bool dropped;
  };
  const Case cases[] = {
      {"$GPGSA,A,3,1,2*00\r\n", 1, true},
      {"$GPGSA,A,3,1,2*00\r\n", 4, true},
      {"$GPGSA,A,3,1,2\r\n", 1, false},  // the last field has no '*'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    std::string text(c.sentence);
    FieldReader reader(text.data(), LayoutOf(text));
    for (int i = 0; i < c.keep; ++i) reader.Next();
    EXPECT_EQ(reader.DropRest(), c.dropped);
  }
}

// ---- MarkEmptyFields -----------------------------------------------------------

// The marking character by character: a blank after every ',' followed by ',' or '*';
// refused when the marked line reaches 99 characters.
std::optional<std::string> MarkedByHand(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == ',' && i + 1 < line.size() && (line[i + 1] == ',' || line[i + 1] == '*')) {
      out += ' ';
    }
    if (out.size() >= 99) return std::nullopt;
  }
  return out;
}

TEST(MarkEmptyFieldsScan, AgreesWithMarkingByHandOnEveryLength) {
  static constexpr char kBytes[] = {',', ',', ',', '*', 'A', ' ', '1', '\r', '\n'};
  std::mt19937 random(13);
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 1);
  for (size_t length = 0; length <= 104; ++length) {
    for (int round = 0; round < 60; ++round) {
      std::string line;
      for (size_t i = 0; i < length; ++i) line += kBytes[pick(random)];
      SCOPED_TRACE(line);
      std::vector<char> buffer(std::max<size_t>(line.size() + 1, kSentenceBufferSize), '\0');
      std::memcpy(buffer.data(), line.data(), line.size());
      const std::optional<std::string> expected = MarkedByHand(line);
      ASSERT_EQ(MarkEmptyFields(buffer.data()), expected.has_value());
      EXPECT_EQ(std::string(buffer.data()), expected.value_or(line));
    }
  }
}

}  // namespace
}  // namespace pelyx
