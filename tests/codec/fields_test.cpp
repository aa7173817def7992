// The short cuts of the field tools against the long way: the reads that jump from
// comma to comma, and the empty-field marking of the word-at-a-time scan.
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

// ---- FieldReader with the decoder's commas -------------------------------------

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
    std::vector<uint8_t> commas;
    for (size_t i = 0; i < byLayout.size(); ++i) {
      if (byLayout[i] == ',') commas.push_back(static_cast<uint8_t>(i));
    }
    const auto count = static_cast<int>(commas.size());
    FieldReader counted(byCount.data(), count);
    FieldReader jumping(byLayout.data(), FieldLayout{byLayout.data(), commas.data(), count});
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
    std::vector<uint8_t> commas;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ',') commas.push_back(static_cast<uint8_t>(i));
    }
    FieldReader reader(text.data(),
                       FieldLayout{text.data(), commas.data(), static_cast<int>(commas.size())});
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
