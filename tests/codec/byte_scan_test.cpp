// The word-at-a-time scans against plain byte loops, over every start and end within
// texts that mix the bytes looked for with their near neighbours.
#include "codec/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace pelyx {
namespace {

// Random text of ',', '*', CR, NUL, their neighbours and their high-bit twins, so that
// a scan taking a neighbour or a byte with the high bit set for a match fails.
std::string MixedText(std::mt19937& random, size_t size) {
  // Eighteen entries: the four bytes the scans look for, near neighbours such as '+', '-' and ')',
  // and their high-bit twins. '+' is listed twice, so it is drawn twice as often.
  static constexpr char kBytes[] = {',',    '*',    '\r',   '\0',   '+',    '-',
                                    ')',    '+',    '\f',   '\x0e', '\x01', 'A',
                                    '\xac', '\xaa', '\x8d', '\x80', '\xff', '\x7f'};
  // The distribution's bounds are inclusive, so the last valid index is sizeof kBytes - 1.
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 1);
  std::string text(size, '\0');
  for (char& c : text) c = kBytes[pick(random)];
  return text;
}

// Every range of each 40-byte text is checked, empty ones included. Begin runs 0..40 and end runs
// from begin to 40, giving 861 ranges per round; on an empty range the loops give 0, 0, false and
// 0.
TEST(ByteScan, AgreesWithByteLoopsForEveryRange) {
  // A fixed seed makes every run draw the same texts, so a failure repeats.
  std::mt19937 random(20261213);
  for (int round = 0; round < 100; ++round) {
    const std::string text = MixedText(random, 40);
    const char* data = text.data();
    for (size_t begin = 0; begin <= text.size(); ++begin) {
      for (size_t end = begin; end <= text.size(); ++end) {
        uint8_t x = 0;
        size_t commas = 0;
        bool crOrNul = false;
        size_t pairs = 0;
        for (size_t i = begin; i < end; ++i) {
          x ^= static_cast<uint8_t>(text[i]);
          commas += text[i] == ',';
          crOrNul = crOrNul || text[i] == '\r' || text[i] == '\0';
          // A pair counts only when both bytes lie inside the range: the i + 1 < end guard drops a
          // comma in the last position even if a '*' follows it outside. Overlapping pairs count
          // separately, so ",,*" gives 2.
          pairs += i + 1 < end && text[i] == ',' && (text[i + 1] == ',' || text[i + 1] == '*');
        }
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " [" << begin << ", " << end << ")");
        // Each scan takes its range as a begin and an end pointer into the same text.
        ASSERT_EQ(scan::XorBytes(data + begin, data + end), x);
        ASSERT_EQ(scan::CountByte(data + begin, data + end, ','), commas);
        ASSERT_EQ(scan::ContainsEither(data + begin, data + end, '\r', '\0'), crOrNul);
        ASSERT_EQ(scan::CountPairs(data + begin, data + end, ',', ',', '*'), pairs);
      }
    }
  }
}

TEST(ByteScan, ShortCopyAndClearTouchExactlyTheirBytes) {
  std::string source(48, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  for (size_t n = 0; n <= 40; ++n) {
    std::string copy(48, '#');
    // Copies n bytes from offset 5 of the source to offset 3 of a '#' buffer. The expected text is
    // 3 + n + (45 - n) = 48 bytes, so any byte written before or after the n shows up as a changed
    // '#'.
    scan::CopyShort(copy.data() + 3, source.data() + 5, n);
    EXPECT_EQ(copy, std::string(3, '#') + source.substr(5, n) + std::string(45 - n, '#')) << n;
    // ZeroShort is checked only for n of 8 and more.
    if (n < 8) continue;
    uint8_t bytes[48];
    std::memset(bytes, 0xAB, sizeof bytes);
    scan::ZeroShort(bytes + 3, n);
    for (size_t i = 0; i < sizeof bytes; ++i) {
      EXPECT_EQ(bytes[i], i >= 3 && i < 3 + n ? 0 : 0xAB) << n << " at " << i;
    }
  }
}

TEST(ByteScan, BytesEqualMarksExactlyTheMatchingBytes) {
  // Every byte value in every lane, against every value looked for in a sample.
  for (int c : {0, 0x0d, 0x2a, 0x2c, 0x7f, 0x80, 0xac, 0xff}) {
    for (int b = 0; b < 256; ++b) {
      for (int lane = 0; lane < 8; ++lane) {
        // Every lane holds 0x2b ('+', next to ',' and '*') except the tested lane, which holds b.
        // 0x2b is not among the sampled values of c, so only the tested lane can ever match.
        const uint64_t word = (uint64_t{0x2b} * scan::kOnes & ~(uint64_t{0xff} << (8 * lane))) |
                              uint64_t(b) << (8 * lane);
        // The expected mask has 0x80 in each lane whose byte equals c and zero everywhere else.
        uint64_t expected = 0;
        for (int k = 0; k < 8; ++k) {
          if (((word >> (8 * k)) & 0xff) == static_cast<uint64_t>(c))
            expected |= uint64_t{0x80} << (8 * k);
        }
        ASSERT_EQ(scan::BytesEqual(word, static_cast<char>(c)), expected)
            << "looked for " << c << ", byte " << b << " in lane " << lane;
      }
    }
  }
}

// The positions of the bytes equal to `a`, or to `a` or `b`, found one by one.
struct Expected {
  // Bit i is set when byte i qualifies. Positions holds 128 bits, as the count of the full set
  // below shows.
  scan::Positions onlyA = 0;
  scan::Positions either = 0;
};

Expected MarkByBytes(const std::string& text, char a, char b) {
  Expected marks;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == a) marks.onlyA |= scan::Positions{1} << i;
    if (text[i] == a || text[i] == b) marks.either |= scan::Positions{1} << i;
  }
  return marks;
}

// Lengths run through 0 and every size up to 128, so both 64-byte halves and every partial tail
// are covered.
TEST(ByteScan, MarksPositionsLikeAByteLoopOnEveryLengthUpTo128) {
  std::mt19937 random(20261214);
  for (size_t length = 0; length <= 128; ++length) {
    for (int round = 0; round < 40; ++round) {
      // An exact-size buffer: a scan that reads past the text shows under the sanitizers.
      const std::string text = MixedText(random, length);
      // The vector holds exactly length bytes with no NUL after them, so any read past the end
      // leaves the buffer.
      std::vector<char> exact(text.begin(), text.end());
      const Expected expected = MarkByBytes(text, ',', '*');
      SCOPED_TRACE(testing::Message() << "length " << length << ", round " << round);
      // The outputs start at 1 so that a scan which skips writing them fails. For length 0, both
      // must come back 0.
      scan::Positions onlyA = 1;
      scan::Positions either = 1;
      scan::MarkTwo(exact.data(), length, ',', '*', onlyA, either);
      ASSERT_TRUE(onlyA == expected.onlyA && either == expected.either);
      // The word-wise variant must give the same two sets from the same buffer.
      scan::MarkTwoByWords(exact.data(), length, ',', '*', onlyA, either);
      ASSERT_TRUE(onlyA == expected.onlyA && either == expected.either);
      ASSERT_EQ(scan::CountPositions(expected.onlyA),
                scan::CountByte(text.data(), text.data() + length, ','));
      // First and last positions are asked only of a nonempty set, and are compared with the first
      // and last ',' or '*' that std::string finds.
      if (expected.either != 0) {
        ASSERT_EQ(scan::FirstPosition(expected.either), text.find_first_of(",*"));
        ASSERT_EQ(scan::LastPosition(expected.either), text.find_last_of(",*"));
      }
    }
  }
}

TEST(ByteScan, CountsFirstAndLastPositionAtTheEdgesOfBothHalves) {
  struct Case {
    std::vector<size_t> positions;
    size_t first, last;
  };
  // Positions 0, 63, 64 and 127 sit at the edges of the low and high 64-bit halves, and {63, 64}
  // spans the seam between them.
  const Case cases[] = {
      {{0}, 0, 0},        {{63}, 63, 63},     {{64}, 64, 64},         {{127}, 127, 127},
      {{0, 127}, 0, 127}, {{63, 64}, 63, 64}, {{5, 70, 100}, 5, 100},
  };
  for (const Case& c : cases) {
    scan::Positions set = 0;
    for (size_t p : c.positions) set |= scan::Positions{1} << p;
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    EXPECT_EQ(scan::CountPositions(set), c.positions.size());
    EXPECT_EQ(scan::FirstPosition(set), c.first);
    EXPECT_EQ(scan::LastPosition(set), c.last);
  }
  // All 128 bits count as 128, and the empty set counts as 0.
  EXPECT_EQ(scan::CountPositions(~scan::Positions{0}), 128u);
  EXPECT_EQ(scan::CountPositions(0), 0u);
}

}  // namespace
}  // namespace pelyx
