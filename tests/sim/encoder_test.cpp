// The six-bit encoder against the AIS decoder: what goes in as fields comes out of the
// de-armouring and the layout decoder unchanged.
#include "sim/encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ais/message.h"
#include "ais/payload.h"
#include "sim_test_support.h"

namespace pelyx::ais {
namespace {

using sim::ArmourCharacter;
using sim::ArmouredPayload;
using sim::Encapsulate;
using sim::Encapsulation;
using sim::PayloadEncoder;
using sim::SixBitCode;
using sim::test::Decodes;
using sim::test::Text;

// De-armours an armoured payload as the intake does.
PayloadBits Dearmour(const ArmouredPayload& a) {
  PendingPayload p{};
  // The buffer must keep room for the terminating zero. `p` is zero-initialised, and copy writes
  // at most size minus one characters, so the text stays terminated.
  EXPECT_LT(a.text.size(), sizeof p.text);
  a.text.copy(p.text, sizeof p.text - 1);
  p.fillBits = static_cast<int8_t>(a.fillBits);
  PayloadBits bits{};
  EXPECT_TRUE(dearmour(p, bits)) << a.text << " fill " << a.fillBits;
  return bits;
}

TEST(ArmourCharacter, CoversTheSixBitAlphabet) {
  struct Case {
    unsigned value;
    char armour;
  };
  // Values 0 to 39 map to '0' to 'W' and 40 to 63 map to '`' to 'w'. 64 gives '0' and 103 (64 +
  // 39) gives 'W', so only the low six bits count.
  for (const Case& c : std::vector<Case>{
           {0, '0'}, {9, '9'}, {10, ':'}, {39, 'W'}, {40, '`'}, {63, 'w'}, {64, '0'}, {103, 'W'}}) {
    EXPECT_EQ(ArmourCharacter(c.value), c.armour) << c.value;
  }
  // Every six-bit value must survive the round trip through ArmourValue.
  for (unsigned v = 0; v < 64; ++v) EXPECT_EQ(ArmourValue(ArmourCharacter(v)), static_cast<int>(v));
}

TEST(SixBitCode, MapsTextCharacters) {
  struct Case {
    char c;
    unsigned code;
  };
  // '@' to '_' map to 0 to 31 and ' ' to '?' to 32 to 63. Lower case folds to upper case. '~' and
  // control characters map to 63, the code of '?'.
  for (const Case& c : std::vector<Case>{{'@', 0},
                                         {'A', 1},
                                         {'Z', 26},
                                         {'_', 31},
                                         {' ', 32},
                                         {'0', 48},
                                         {'?', 63},
                                         {'a', 1},
                                         {'z', 26},
                                         {'~', 63},
                                         {'\x01', 63}}) {
    EXPECT_EQ(SixBitCode(c.c), c.code) << static_cast<int>(c.c);
  }
}

TEST(PayloadEncoder, FillBitsFollowTheBitCount) {
  struct Case {
    int bits;
    size_t chars;
    int fill;
  };
  // Characters are the bit count rounded up to sixes, and fill is the unused bits of the last one.
  // For example, 160 bits need 27 characters (162 bits), so fill is 2, and 1 bit needs 1 character
  // with fill 5.
  for (const Case& c : std::vector<Case>{{168, 28, 0},
                                         {160, 27, 2},
                                         {424, 71, 2},
                                         {312, 52, 0},
                                         {360, 60, 0},
                                         {8, 2, 4},
                                         {6, 1, 0},
                                         {1, 1, 5}}) {
    PayloadEncoder e;
    // Each bit is written as a 1, so only the count matters.
    for (int i = 0; i < c.bits; ++i) e.Unsigned(1, 1);
    ArmouredPayload a = e.Armour();
    EXPECT_EQ(e.BitCount(), static_cast<size_t>(c.bits));
    EXPECT_EQ(a.text.size(), c.chars) << c.bits;
    EXPECT_EQ(a.fillBits, c.fill) << c.bits;
  }
}

TEST(PayloadEncoder, FieldsReadBackBitForBit) {
  struct Field {
    uint32_t value;
    int width;
  };
  // The widths sum to 166 bits. The values include full 30- and 32-bit patterns to catch any lost
  // top bits.
  const std::vector<Field> fields = {{1, 6},           {3, 2}, {366123456, 30}, {0x3FFFFFFF, 30},
                                     {0, 1},           {1, 1}, {0xABCDE, 20},   {0xFFFFFFFF, 32},
                                     {0x12345678, 32}, {5, 3}, {0, 9}};
  PayloadEncoder e;
  int total = 0;
  for (const Field& f : fields) {
    e.Unsigned(f.value, f.width);
    total += f.width;
  }
  // Padding to whole bytes turns 166 bits into 168, which is 28 characters with no fill bits.
  while (total % 8 != 0) {
    e.Unsigned(0, 1);
    ++total;
  }
  const PayloadBits bits = Dearmour(e.Armour());
  ASSERT_EQ(bits.bitCount, total);
  int position = 0;
  for (const Field& f : fields) {
    // Width 32 needs its own mask because shifting 1u by 32 is undefined.
    const uint32_t mask = f.width == 32 ? 0xFFFFFFFFu : (1u << f.width) - 1;
    EXPECT_EQ(readBits(bits, position, f.width), f.value & mask) << "at " << position;
    position += f.width;
  }
}

TEST(PayloadEncoder, SignedValuesAreTwosComplement) {
  for (int32_t v : {-1, -2, -108000000, 108000000, -54000000, 0}) {
    PayloadEncoder e;
    // The 28-bit field plus 4 zero bits make 32 bits, a whole number of bytes. Plus or minus 108
    // 000 000 still fits the 28-bit signed range.
    e.Signed(v, 28).Unsigned(0, 4);
    const PayloadBits bits = Dearmour(e.Armour());
    uint32_t raw = readBits(bits, 0, 28);
    // Shifting the 28 bits to the top and back sign-extends them. For example, -1 reads as
    // 0x0FFFFFF, and then 0xFFFFFFF0 shifted back gives -1.
    int32_t back = static_cast<int32_t>(raw << 4) >> 4;
    EXPECT_EQ(back, v);
  }
}

TEST(PayloadEncoder, TextIsCutOrFilledWithAt) {
  struct Case {
    const char* in;
    int chars;
    const char* out;
  };
  // Text shorter than the field is padded with '@', longer text is cut, and lower case comes out
  // as upper case.
  for (const Case& c : std::vector<Case>{{"ABC", 5, "ABC@@"},
                                         {"LONGER NAME", 6, "LONGER"},
                                         {"sea breeze", 10, "SEA BREEZE"},
                                         {"", 2, "@@"}}) {
    PayloadEncoder e;
    // Type 14, two bits, a 30-bit MMSI and two more bits come before the text, so the layout
    // decoder accepts the message.
    e.Unsigned(14, 6).Unsigned(0, 2).Unsigned(123456789, 30).Unsigned(0, 2).Text(c.in, c.chars);
    while (e.BitCount() % 8 != 0) e.Unsigned(0, 1);
    const PayloadBits bits = Dearmour(e.Armour());
    DecodedMessage m{};
    ASSERT_TRUE(decodeMessage(bits, m));
    DecodedReader r(m);
    ASSERT_TRUE(r.valid());
    // Only as many decoded characters as expected are compared.
    EXPECT_EQ(std::string(r.text(4)).substr(0, std::string(c.out).size()), c.out) << c.in;
  }
}

TEST(Encapsulate, SplitsIntoSentencesOfAtMostTheGivenLength) {
  struct Case {
    size_t chars;
    size_t per;
    size_t sentences;
  };
  // Sentences are characters divided by `per`, rounded up. For example, 61 at 60 gives 2 and 121
  // gives 3.
  for (const Case& c : std::vector<Case>{{28, 60, 1},
                                         {60, 60, 1},
                                         {61, 60, 2},
                                         {71, 60, 2},
                                         {120, 60, 2},
                                         {121, 60, 3},
                                         {30, 10, 3}}) {
    ArmouredPayload a{std::string(c.chars, '5'), 2};
    Encapsulation how;
    how.maxTextPerSentence = c.per;
    // A sequence id is set only when there are several sentences. A single sentence must decode
    // with the id absent.
    how.sequenceId = c.sentences > 1 ? 7 : -1;
    std::vector<std::string> lines = Encapsulate(a, how);
    ASSERT_EQ(lines.size(), c.sentences) << c.chars;
    std::string joined;
    for (size_t n = 0; n < lines.size(); ++n) {
      SentenceRecord record{};
      ASSERT_TRUE(Decodes(lines[n], &record)) << lines[n];
      const EncapsulationFields& v = record.payload.encap;
      EXPECT_EQ(v.total, static_cast<int>(c.sentences));
      EXPECT_EQ(v.number, static_cast<int>(n + 1));
      EXPECT_EQ(v.sequenceId, c.sentences > 1 ? 7 : kNoInt8);
      EXPECT_EQ(v.channel, 'A');
      // Fill bits go only on the last sentence, and the earlier ones carry 0.
      EXPECT_EQ(v.fillBits, n + 1 == lines.size() ? 2 : 0);
      EXPECT_LE(std::string(v.payload).size(), c.per);
      joined += v.payload;
    }
    // Joining the payloads in order must give back the armoured text exactly.
    EXPECT_EQ(joined, a.text);
  }
}

TEST(Encapsulate, WritesTalkerFormatterAndEmptyFields) {
  ArmouredPayload a{"13u?etPv2;0n:dDPwUM1U1Cb069D", 0};
  Encapsulation how;
  how.formatter = "VDO";
  // Channel 0 leaves the channel field empty. With no sequence id either, the sentence starts
  // "!AIVDO,1,1,,,".
  how.channel = 0;
  std::vector<std::string> lines = Encapsulate(a, how);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Text(lines[0]).substr(0, 17), "!AIVDO,1,1,,,13u?");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "\r\n");
  EXPECT_TRUE(Decodes(lines[0]));
}

TEST(Encapsulate, RefusesMoreThanNineSentences) {
  // 91 characters at 10 per sentence would need 10 sentences, so the result is empty. Per-sentence
  // length 0 is refused too.
  ArmouredPayload a{std::string(91, '0'), 0};
  Encapsulation how;
  how.maxTextPerSentence = 10;
  EXPECT_TRUE(Encapsulate(a, how).empty());
  how.maxTextPerSentence = 0;
  EXPECT_TRUE(Encapsulate(a, how).empty());
  a.text.resize(90);
  how.maxTextPerSentence = 10;
  // 90 characters make exactly 9 sentences, the most accepted.
  EXPECT_EQ(Encapsulate(a, how).size(), 9u);
}

TEST(Encapsulate, MultiSentenceMessageCompletesThroughTheIntake) {
  PayloadEncoder e;
  e.Unsigned(5, 6).Unsigned(0, 2).Unsigned(211004560, 30);
  while (e.BitCount() < 424) e.Unsigned(0, 1);
  Encapsulation how;
  how.channel = 'B';
  how.sequenceId = 3;
  sim::test::ToolIntake intake;
  // Every part must be taken, and exactly one message completes. That message counts once on
  // channel B.
  for (const std::string& line : Encapsulate(e.Armour(), how)) EXPECT_TRUE(intake.Take(line));
  ASSERT_EQ(intake.CompletedMessages().size(), 1u);
  EXPECT_EQ(intake.CompletedMessages()[0].type, 5);
  EXPECT_EQ(intake.CompletedMessages()[0].mmsi, 211004560u);
  EXPECT_EQ(intake.Counters().channelB, 1);
}

}  // namespace
}  // namespace pelyx::ais
