/*
 * Checks the registry of formatter rows against the decoder and the stores. Each row must be found
 * by its exact name, and its parse, merge, fill and compose steps must agree with its store group.
 * Decoding a sentence hands the caller the row of its formatter, and null when the sentence is
 * rejected. Merging and filling through that row must give byte-for-byte the same stores and
 * records as the look-up by name, while the stores keep collecting sentence after sentence.
 */
#include "codec/formatters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "codec/composer.h"
#include "codec/decoder.h"
#include "codec/stores.h"
#include "tests/support/sentence_builder.h"

namespace pelyx {
namespace {

using test_support::Sentence;

// Decodes a copy of `sentence`; `row` is what the decoder hands on.
bool Decode(const std::string& sentence, SentenceRecord& record, const FormatterRow*& row) {
  // The buffer is zero-filled and four bytes longer than kSentenceBufferSize. Because of the size
  // check on the next line, at least one NUL always follows the copied text, so the decoder gets a
  // terminated string even for the longest sentence allowed.
  char line[kSentenceBufferSize + 4] = {};
  if (sentence.size() >= sizeof line) return false;
  std::memcpy(line, sentence.data(), sentence.size());
  return DecodeSentence(line, record, row);
}

TEST(FormatterRegistry, FindsEveryRowByItsNameAndNoOtherName) {
  std::set<std::string> names;
  for (const FormatterRow& row : FormatterRows()) {
    names.insert(row.formatter);
    // The pointer itself must match, not only an equal row. So the look-up returns the entry
    // inside FormatterRows, not a copy.
    EXPECT_EQ(FindFormatter(row.formatter), &row) << row.formatter;
  }
  // Equal sizes mean that no two rows share a name. The next check gives the row list the same
  // count as the decoder's dispatch table.
  EXPECT_EQ(names.size(), FormatterRows().size());
  EXPECT_EQ(FormatterRows().size(), DispatchTableSize());

  // Exact and case-sensitive; a fourth character is not looked at.
  const struct {
    const char* formatter;
    const char* found;  // null: no row
  } cases[] = {
      {"GGA", "GGA"},   {"Smg", "Smg"},   {"Q", "Q"},      {"GGAX", "GGA"}, {"MOB", "MOB"},
      {"gga", nullptr}, {"SMG", nullptr}, {"q", nullptr},  {"GG", nullptr}, {"", nullptr},
      {"XYZ", nullptr}, {"TSK", nullptr}, {"Qx", nullptr},
  };
  // "GGAX" finds GGA while "Qx" finds nothing. So a character after a three-letter name is
  // ignored, but one after the one-letter name Q is not.
  for (const auto& c : cases) {
    const FormatterRow* row = FindFormatter(c.formatter);
    if (c.found == nullptr) {
      EXPECT_EQ(row, nullptr) << c.formatter;
    } else {
      ASSERT_NE(row, nullptr) << c.formatter;
      EXPECT_STREQ(row->formatter, c.found);
    }
  }
}

// Each row's steps fit together: a store group has a merge and only a formatter with a
// store has a fill; every row has a parser.
TEST(FormatterRegistry, RowsAreConsistent) {
  size_t composers = 0;
  for (const FormatterRow& row : FormatterRows()) {
    EXPECT_NE(row.parse, nullptr) << row.formatter;
    // A row has a merge step exactly when it belongs to a store group. A row in kGroupNone merges
    // nothing.
    EXPECT_EQ(row.merge != nullptr, row.group != kGroupNone) << row.formatter;
    if (row.fill != nullptr) {
      EXPECT_NE(row.group, kGroupNone) << row.formatter;
    }
    // The group found by name must be the group stored in the row, so the two look-ups cannot
    // drift apart.
    EXPECT_EQ(FormatterGroup(row.formatter), row.group) << row.formatter;
    composers += row.compose != nullptr;
  }
  // Counts the rows that have a compose step. That count must equal the size of the composer
  // table.
  EXPECT_EQ(composers, ComposerTableSize());
}

TEST(FormatterRegistry, DecoderHandsOnTheRowOfTheDecodedFormatter) {
  const struct {
    std::string sentence;
    const char* formatter;
  } cases[] = {
      {Sentence("$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,"), "GGA"},
      {Sentence("!AIVDO,1,1,,,B3KLehP0B@LTN6`Vl;rrBE063P06,0"), "VDO"},
      {Sentence("$PTSK,R,MID,123456789,987654321"), "MID"},
      {Sentence("$ECAIQ,VDM,1,2,3,4,5,6,7,8"), "Q"},
      {Sentence("$GPRMA,A,5250.53669,N,00542.34920,E,,,,,,"), "RMA"},
  };
  for (const auto& c : cases) {
    SentenceRecord record{};
    const FormatterRow* row = nullptr;
    ASSERT_TRUE(Decode(c.sentence, record, row)) << c.sentence;
    ASSERT_NE(row, nullptr) << c.sentence;
    EXPECT_STREQ(row->formatter, c.formatter);
    // The row handed on must be the very row that the name look-up finds for the formatter written
    // into the record. The cases cover a standard sentence, an AIS one, an enveloped proprietary
    // one and the one-letter Q.
    EXPECT_EQ(row, FindFormatter(record.formatter));
  }
}

TEST(FormatterRegistry, DecoderHandsOnNoRowForARejectedSentence) {
  const FormatterRow* previous = FindFormatter("GGA");
  const std::string rejected[] = {
      "$GPHDT,274.07,T*00\r\n",           // checksum
      Sentence("$GPXYZ,1,2"),             // formatter not known
      Sentence("$GPHDT,274.07,T,1"),      // comma count
      Sentence("$PXYZ,1,2"),              // another maker's sentence
      Sentence("$GPRMA,A,5250.53669,N"),  // fields missing (parser rejects)
      "$GPHDT,274.07,T*2A",               // no CR LF
  };
  for (const std::string& sentence : rejected) {
    SentenceRecord record{};
    // The row pointer starts out non-null (the GGA row). A null afterwards therefore proves that
    // the decoder clears it on rejection instead of leaving the caller's old value.
    const FormatterRow* row = previous;
    EXPECT_FALSE(Decode(sentence, record, row)) << sentence;
    EXPECT_EQ(row, nullptr) << sentence;
  }
}

// The merge and the fill through a row do what the look-up by name does.
TEST(FormatterRegistry, MergeAndFillByRowMatchTheLookUpByName) {
  const std::string sentences[] = {
      Sentence("$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,"),
      Sentence("$HEHDT,271.1,T"),
      Sentence("$PTSK,R,DBG,40,2,42,4,99,1,999,-2147483648"),
      Sentence("$AITXT,01,01,91,FREQ 2087 2088"),
      Sentence("$GPDTM,W84,,0.0,N,0.0,E,0.0,W84"),
  };
  // Both stores start value-initialized and take all five sentences in turn. Each comparison
  // therefore also covers what the earlier sentences merged.
  DataStores byName{}, byRow{};
  for (const std::string& sentence : sentences) {
    SentenceRecord record{};
    const FormatterRow* row = nullptr;
    ASSERT_TRUE(Decode(sentence, record, row)) << sentence;
    MergeIntoStore(record, byName);
    MergeIntoStore(*row, record, byRow);
    EXPECT_EQ(std::memcmp(&byName, &byRow, sizeof byName), 0) << sentence;

    // Two copies of the same decoded record are filled, one by name and one through the row, and
    // then compared byte for byte.
    SentenceRecord filledByName = record, filledByRow = record;
    FillFromStore(filledByName, byName);
    FillFromStore(*row, filledByRow, byRow);
    EXPECT_EQ(std::memcmp(&filledByName, &filledByRow, sizeof record), 0) << sentence;
  }
  // The letter R from the DBG envelope and the HDT heading must both have reached the stores that
  // were merged through rows.
  EXPECT_EQ(byRow.proprietary.dbgDirectionLetter, 'R');
  EXPECT_EQ(byRow.headingSpeed.heading, 271.1f);
}

}  // namespace
}  // namespace pelyx
