/*
 * Runs DecodeSession over framed sentences and recorded bytes and checks the JSON it writes: one
 * object per line ended by LF, giving the line number, the text, whether it decoded and was
 * handled, the talker and formatter, and for a complete AIS message an "ais" object and a target
 * slot. The session keeps a partly received line, the line count, AIS fragments and per-channel
 * reception counts between Feed calls, so the tests split input in many ways and expect the same
 * output. AppendStoresSummary and AppendTargetsSummary add the merged stores, reception counts and
 * targets on request; a fixed clock makes first-heard times repeatable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sentence_builder.h"
#include "tests/tools/json_check.h"
#include "tools/decode.h"

namespace pelyx::tools {
namespace {

using testing::JsonReader;
using testing::JsonValue;

// The time the stations are stamped with.
FixedClock gClock{{2026, 5, 8, 9, 3, 7}};

// "$BODY*hh": the body framed with its checksum.
std::string Framed(char start, const std::string& body) {
  // The start character is placed before the body first, and WithChecksum skips it, so it stays
  // out of the checksum.
  return test_support::WithChecksum(std::string(1, start) + body);
}

// A new writer and session for each call, so cases share neither line numbers nor merged state.
std::string Decode(const std::string& input) {
  JsonWriter out;
  DecodeSession session(out, gClock);
  session.Feed(input);
  return out.Text();
}

// getline drops each '\n' and also keeps a final piece that has no newline; empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 4807.038,N is 48 + 7.038/60 = 48.1173 degrees and 123519 gives hour 12, the values the stores
// summary test expects.
const std::string kGga =
    Framed('$', "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
// A proprietary sentence: the expected output reports talker "P", direction "R" and formatter
// "DBG", and its first code of 40 reaches the ProprietaryStore.
const std::string kDbg = Framed('$', "PTSK,R,DBG,40,2,999,0,999,0,999,0");

struct LineCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(DecodeSession, PrintsOneObjectPerCompletedLine) {
  using namespace std::string_literals;
  // One start character and 82 others, 83 characters before the terminator; the expected output
  // reports it in full but undecoded.
  const std::string longLine = "$" + std::string(82, 'X');
  const LineCase cases[] = {
      {"GGA with CR LF", kGga + "\r\n",
       R"({"line":1,"text":")" + kGga +
           R"(","decoded":true,"handled":true,"talker":"GP","formatter":"GGA"})"},
      {"LF alone ends a line too", kGga + "\n",
       R"({"line":1,"text":")" + kGga +
           R"(","decoded":true,"handled":true,"talker":"GP","formatter":"GGA"})"},
      {"CR and NUL inside are dropped", "$GP\rGGA\0"s + kGga.substr(6) + "\r\r\n",
       R"({"line":1,"text":")" + kGga +
           R"(","decoded":true,"handled":true,"talker":"GP","formatter":"GGA"})"},
      {"proprietary with direction letter", kDbg + "\r\n",
       R"({"line":1,"text":")" + kDbg +
           R"(","decoded":true,"handled":true,"talker":"P","formatter":"DBG","direction":"R"})"},
      {"bad checksum", kGga.substr(0, kGga.size() - 1) + "0\r\n",
       R"({"line":1,"text":")" + kGga.substr(0, kGga.size() - 1) +
           R"(0","decoded":false,"handled":false})"},
      {"plain text reply", "PROD. INFO. END\r\n",
       R"({"line":1,"text":"PROD. INFO. END","decoded":false,"handled":false})"},
      {"empty line", "\r\n", R"({"line":1,"text":"","decoded":false,"handled":false})"},
      {"line too long for the intake", longLine + "\r\n",
       R"({"line":1,"text":")" + longLine + R"(","decoded":false,"handled":false})"},
      {"binary garbage", "\x01\x7f\xff\"\\\n"s,
       R"({"line":1,"text":"\u0001\u007f\u00ff\"\\","decoded":false,"handled":false})"},
      {"no LF yet: nothing", kGga, ""},
  };
  for (const LineCase& c : cases) {
    // Each object ends its own line, so a newline is added; an empty expectation means no output
    // at all.
    std::string expected = c.expected.empty() ? "" : c.expected + "\n";
    EXPECT_EQ(Decode(c.input), expected) << c.what;
  }
}

TEST(DecodeSession, AisFragmentCompletesNothingUntilItsMessageIsWhole) {
  // The first of two fragments: decoded and merged, but no message yet.
  const std::string first =
      Framed('!', "AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0");
  // The fragment decodes, but handled stays false because no message is complete yet.
  EXPECT_EQ(Decode(first + "\r\n"),
            R"({"line":1,"text":")" + first +
                R"(","decoded":true,"handled":false,"talker":"AI","formatter":"VDM"})"
                "\n");
}

TEST(DecodeSession, LongLineThenShortLineKeepsTheirOwnResults) {
  // The long line never reaches the intake, so it must not inherit the GGA's result,
  // nor the GGA the long line's.
  const std::string longLine(100, 'A');
  std::vector<std::string> lines =
      Lines(Decode(kGga + "\r\n" + longLine + "\n" + kGga + "\r\n" + longLine + "\n"));
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < lines.size(); ++i) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(JsonReader::Parse(lines[i], v, error)) << error;
    EXPECT_EQ(v.Find("line")->text, std::to_string(i + 1));
    // Only the GGA lines, at even indexes, decode; a long line taking over the GGA's result, or
    // the reverse, would flip the pattern.
    EXPECT_EQ(v.Find("decoded")->boolean, i % 2 == 0) << lines[i];
  }
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps every CR byte of the recording as it is on disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DecodeSession, OutputDoesNotDependOnHowTheBytesArrive) {
  const std::string recording = ReadFile(PELYX_TEST_DATA "/ais/ais-nmea.log");
  ASSERT_GT(recording.size(), 10000u);
  const std::string whole = Decode(recording);
  ASSERT_EQ(Lines(whole).size(), 1500u);

  // Chunks of 1 byte split every CR LF and every checksum; larger sizes cut lines at other places.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{83}, size_t{4096}}) {
    JsonWriter out;
    DecodeSession session(out, gClock);
    for (size_t at = 0; at < recording.size(); at += chunk) {
      // std::min trims the last chunk, so 10001 bytes in chunks of 4096 are fed as 4096, 4096 and
      // 1809.
      session.Feed(recording.data() + at, std::min(chunk, recording.size() - at));
    }
    // The summary is compared too, so the merged stores must also match the whole-input run.
    session.AppendStoresSummary();
    JsonWriter reference;
    DecodeSession referenceSession(reference, gClock);
    referenceSession.Feed(recording);
    referenceSession.AppendStoresSummary();
    EXPECT_EQ(out.Text(), reference.Text()) << "chunks of " << chunk;
  }
}

TEST(DecodeSession, StateCarriesOnAcrossFeeds) {
  JsonWriter out;
  DecodeSession session(out, gClock);
  session.Feed(kGga.substr(0, 20));
  EXPECT_EQ(out.Text(), "");
  session.Feed(kGga.substr(20) + "\r\n" + kGga + "\r\n");
  session.Feed("\n");
  std::vector<std::string> lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(R"({"line":1,"text":")" + kGga + R"(","decoded":true)"),
            std::string::npos);
  EXPECT_NE(lines[1].find(R"("line":2)"), std::string::npos);
  EXPECT_EQ(lines[2], R"({"line":3,"text":"","decoded":false,"handled":false})");
  EXPECT_EQ(session.LinesCompleted(), 3u);
}

TEST(DecodeSession, StoresSummaryHoldsTheMergedFieldsAndReception) {
  JsonWriter out;
  DecodeSession session(out, gClock);
  session.Feed(kGga + "\r\n" + kDbg + "\r\n");
  // Clearing drops the per-line objects, so only the summary is parsed below.
  out.Clear();
  session.AppendStoresSummary();
  ASSERT_EQ(out.Text().back(), '\n');
  JsonValue v;
  std::string error;
  ASSERT_TRUE(JsonReader::Parse(out.Text(), v, error)) << error;
  EXPECT_EQ(v.Keys(), (std::vector<std::string>{"stores", "reception"}));
  const JsonValue& gnss = *v.Find("stores")->Find("GnssStore");
  EXPECT_EQ(gnss.Find("utcHour")->text, "12");
  EXPECT_EQ(gnss.Find("latitude")->text, "48.1173");
  EXPECT_EQ(gnss.Find("fixQuality")->text, "1");
  EXPECT_EQ(gnss.Find("positionValid")->text, "1");
  const JsonValue& proprietary = *v.Find("stores")->Find("ProprietaryStore");
  EXPECT_EQ(proprietary.Find("dbgCode")->items.at(0).text, "40");
  EXPECT_EQ(proprietary.Find("dbgDirectionLetter")->text, "R");
  const JsonValue& reception = *v.Find("reception");
  EXPECT_EQ(reception.Keys(), (std::vector<std::string>{"channelA", "channelB"}));
  EXPECT_EQ(reception.Find("channelA")->text, "0");
  // Only GNSS and proprietary sentences were fed, so neither channel has counted a message.
  EXPECT_EQ(reception.Find("channelB")->text, "0");
}

TEST(DecodeSession, CompleteAisMessagesAddTheirKeysAndCountPerChannel) {
  JsonWriter out;
  DecodeSession session(out, gClock);
  const std::string vdmA = Framed('!', "AIVDM,1,1,,A,15MgK45P3@G?fl0E`JbR0OwT0@MS,0");
  const std::string vdmB = Framed('!', "AIVDM,1,1,,B,15MgK45P3@G?fl0E`JbR0OwT0@MS,0");
  const std::string vdo = Framed('!', "AIVDO,1,1,,A,15MgK45P3@G?fl0E`JbR0OwT0@MS,0");
  const std::string first =
      Framed('!', "AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0");
  const std::string second = Framed('!', "AIVDM,2,2,1,A,88888888880,2");
  // The GGA between the fragments breaks the message off: the second completes nothing.
  session.Feed(vdmA + "\r\n" + vdmB + "\r\n" + vdmB + "\r\n" + vdo + "\r\n" + first + "\r\n" +
               kGga + "\r\n" + second + "\r\n");
  std::vector<std::string> lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), 7u);
  const std::string vdmKeys = R"(","decoded":true,"handled":true,"talker":"AI","formatter":"VDM",)"
                              R"("ais":{"type":1,"repeat_indicator":0,"mmsi":)";
  // The prefix runs up to four characters for "mmsi" plus the closing quote and colon, so it ends
  // just before the MMSI value.
  EXPECT_EQ(lines[0].substr(0, lines[0].find("mmsi") + 6), R"({"line":1,"text":")" + vdmA + vdmKeys)
      << lines[0];
  EXPECT_NE(lines[0].find(R"(},"slot":1})"), std::string::npos) << lines[0];
  // The VDO line goes to slot 0, the own ship, while the VDM lines use slot 1.
  EXPECT_NE(lines[3].find(R"(},"slot":0})"), std::string::npos) << "VDO: the own ship";
  EXPECT_EQ(lines[5], R"({"line":6,"text":")" + kGga +
                          R"(","decoded":true,"handled":true,"talker":"GP","formatter":"GGA"})");
  EXPECT_EQ(lines[6], R"({"line":7,"text":")" + second +
                          R"(","decoded":true,"handled":false,"talker":"AI","formatter":"VDM"})");
  // VDO never counts.
  EXPECT_EQ(session.Reception().channelA, 1);
  EXPECT_EQ(session.Reception().channelB, 2);
  out.Clear();
  session.AppendStoresSummary();
  EXPECT_NE(out.Text().find(R"("reception":{"channelA":1,"channelB":2}})"), std::string::npos);
  out.Clear();
  session.AppendTargetsSummary();
  JsonValue v;
  std::string error;
  ASSERT_TRUE(JsonReader::Parse(out.Text(), v, error)) << error;
  const JsonValue& targets = *v.Find("targets");
  ASSERT_EQ(targets.items.size(), 2u) << out.Text();
  // Three VDM lines carry the same payload, so one target in slot 1 has heard all three, after the
  // own ship in slot 0.
  EXPECT_EQ(targets.items[1].Find("vdm_count")->text, "3");
  EXPECT_EQ(targets.items[1].Find("first_heard")->text, "2026-05-08 09:03:07");
}

}  // namespace
}  // namespace pelyx::tools
