/*
 * Tests the two stages that incoming bytes pass through. LineAssembler joins bytes from any number
 * of Feed calls into lines and drops CR and NUL. It hands each finished line, without its line
 * end, to the log when logging is on. Then, if the line has at most 82 characters, it hands it
 * with CR LF to each consumer in the order the consumers were added. SentenceIntake is one such
 * consumer: it decodes and merges the line, reports GNSS sentences to its handoff and AIS ones to
 * an AIS stage, and tells through LastDecoded and LastHandled how far the last line got. The last
 * test feeds whole recordings in several chunk sizes and requires identical results.
 */
#include "codec/intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sentence_builder.h"

namespace pelyx {
namespace {

// Records what reaches the log and the consumers, in order.
struct Recorder : LineLog, LineConsumer {
  // All instances share one events vector, so a single sequence records the order across the log
  // and several consumers. Each entry starts with "log:" or with the recorder's name.
  explicit Recorder(std::vector<std::string>& events, std::string name, bool logging = true)
      : events(events), name(std::move(name)), logging(logging) {}
  // When this returns false, the assembler must skip AppendLine for this log;
  // LoggingOffSkipsOnlyTheLog relies on that.
  bool LoggingEnabled() const override { return logging; }
  void AppendLine(std::string_view text) override { events.push_back("log:" + std::string(text)); }
  void TakeLine(std::string_view line) override {
    events.push_back(name + ":" + std::string(line));
  }
  std::vector<std::string>& events;
  std::string name;
  bool logging;
};

using test_support::WithChecksum;

TEST(LineAssembler, HandsEachLineToLogThenConsumersInOrder) {
  std::vector<std::string> events;
  Recorder log(events, "log");
  Recorder intake(events, "intake"), identification(events, "ident"), product(events, "info");
  LineAssembler assembler;
  assembler.SetLog(&log);
  assembler.AddConsumer(&intake);
  assembler.AddConsumer(&identification);
  assembler.AddConsumer(&product);
  assembler.Feed("$GPGGA,1\r\n");
  // The log gets the line first and without CR LF. The consumers then get it in the order
  // AddConsumer was called, each with CR LF added back.
  EXPECT_EQ(events, (std::vector<std::string>{"log:$GPGGA,1", "intake:$GPGGA,1\r\n",
                                              "ident:$GPGGA,1\r\n", "info:$GPGGA,1\r\n"}));
}

TEST(LineAssembler, LengthLimitAndFiltering) {
  struct Case {
    std::string input;
    std::vector<std::string> events;
  };
  // These lengths lie around the limit, which counts characters without the line end. 80 and 82
  // characters still reach the consumer; 83 are only logged.
  const std::string s80(80, 'x'), s82(82, 'y'), s83(83, 'z');
  // A lone LF ends a line just as CR LF does, since CR is dropped anyway. Two LFs give two empty
  // lines, each still delivered. Text without an LF gives nothing yet.
  const Case cases[] = {
      {std::string("ab\r\0c\n", 6), {"log:abc", "c:abc\r\n"}},  // CR and NUL are dropped
      {"lf only\n", {"log:lf only", "c:lf only\r\n"}},
      {s80 + "\r\n", {"log:" + s80, "c:" + s80 + "\r\n"}},
      {s82 + "\n", {"log:" + s82, "c:" + s82 + "\r\n"}},
      {s83 + "\n", {"log:" + s83}},  // logged, reaches no consumer
      {"\n\n", {"log:", "c:\r\n", "log:", "c:\r\n"}},
      {"no end yet", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> events;
    Recorder log(events, "log"), consumer(events, "c");
    LineAssembler assembler;
    assembler.SetLog(&log);
    assembler.AddConsumer(&consumer);
    // The whole input goes in one Feed call with an explicit length, so embedded NUL bytes reach
    // the assembler instead of ending the string.
    assembler.Feed(c.input.data(), c.input.size());
    EXPECT_EQ(events, c.events);
  }
}

TEST(LineAssembler, SameLinesWhateverTheSplitAndTheLineEnds) {
  struct Case {
    std::string input;
    std::vector<std::string> events;
  };
  const std::string s82(82, 'y'), s83(83, 'z');
  // A CR anywhere is dropped, not only before an LF, so "a\rb" joins to "ab". After a too-long
  // line the next line is delivered normally, and an unfinished tail such as "cut" is held back.
  const Case cases[] = {
      {"ab\r\ncd\r\n", {"log:ab", "c:ab\r\n", "log:cd", "c:cd\r\n"}},
      {"a\rb\r\n", {"log:ab", "c:ab\r\n"}},
      {std::string("a\0b\r\n", 6), {"log:ab", "c:ab\r\n"}},
      {"ab\r\r\n", {"log:ab", "c:ab\r\n"}},
      {"\r\n\n", {"log:", "c:\r\n", "log:", "c:\r\n"}},
      {"\rab\r\n", {"log:ab", "c:ab\r\n"}},
      {s82 + "\r\n", {"log:" + s82, "c:" + s82 + "\r\n"}},
      {s83 + "\r\n" + "ok\r\n", {"log:" + s83, "log:ok", "c:ok\r\n"}},
      {"ab\r\ncut", {"log:ab", "c:ab\r\n"}},
  };
  for (const Case& c : cases) {
    // Each input is fed in pieces of 1, 2 and 3 bytes and all at once. The events must not depend
    // on where a piece ends, for example when CR and LF arrive in separate Feed calls.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, c.input.size()}) {
      SCOPED_TRACE(testing::Message() << c.input << " in chunks of " << chunk);
      std::vector<std::string> events;
      Recorder log(events, "log"), consumer(events, "c");
      LineAssembler assembler;
      assembler.SetLog(&log);
      assembler.AddConsumer(&consumer);
      for (size_t at = 0; at < c.input.size(); at += chunk) {
        // The last piece is shorter when the chunk size does not divide the input. For 9 bytes in
        // pieces of 2, the fifth call gets 1 byte.
        assembler.Feed(c.input.data() + at, std::min(chunk, c.input.size() - at));
      }
      EXPECT_EQ(events, c.events);
    }
  }
}

TEST(LineAssembler, LoggingOffSkipsOnlyTheLog) {
  std::vector<std::string> events;
  Recorder log(events, "log", false), consumer(events, "c");
  LineAssembler assembler;
  assembler.SetLog(&log);
  assembler.AddConsumer(&consumer);
  // The 90-character line is too long for consumers, and with logging off it reaches nothing at
  // all. Only "a" shows up.
  assembler.Feed("a\n" + std::string(90, 'b') + "\n");
  EXPECT_EQ(events, (std::vector<std::string>{"c:a\r\n"}));
}

TEST(LineAssembler, JoinsLineSplitOverNotifications) {
  std::vector<std::string> events;
  Recorder consumer(events, "c");
  LineAssembler assembler;
  assembler.AddConsumer(&consumer);
  assembler.Feed("$GP");
  EXPECT_TRUE(events.empty());
  // Pending shows the unfinished text held between Feed calls.
  EXPECT_EQ(assembler.Pending(), "$GP");
  assembler.Feed("GGA\r");
  assembler.Feed("\n");
  EXPECT_EQ(events, (std::vector<std::string>{"c:$GPGGA\r\n"}));
}

TEST(LineAssembler, EndlessLineStaysBounded) {
  std::vector<std::string> events;
  Recorder log(events, "log"), consumer(events, "c");
  LineAssembler assembler;
  assembler.SetLog(&log);
  assembler.AddConsumer(&consumer);
  const std::string chunk(4096, 'g');
  // This feeds 64 × 4096 = 262144 bytes without a line end. The held text must stop growing at
  // kMaxHeldLine.
  for (int i = 0; i < 64; ++i) assembler.Feed(chunk);
  EXPECT_EQ(assembler.Pending().size(), LineAssembler::kMaxHeldLine);
  assembler.Feed("\n$X\n");
  ASSERT_EQ(events.size(), 3u);
  // The first event is the log entry of the held line: the 4 characters of "log:" plus the
  // kMaxHeldLine held ones. That line is too long for the consumer, so the next two events are the
  // log and consumer entries of "$X".
  EXPECT_EQ(events[0].size(), 4 + LineAssembler::kMaxHeldLine);
  EXPECT_EQ(events[2], "c:$X\r\n");
}

struct HandoffRecorder : IntakeHandoff {
  // Keeps the formatter of each sentence handed on for GNSS status, in order.
  void UpdateGpsStatus(const SentenceRecord& r) override { gps.push_back(r.formatter); }
  std::vector<std::string> gps;
};

// A stand-in for the AIS decoder: completes single-fragment messages only.
struct SingleFragmentStage : AisStage {
  void Discard() override { ++discards; }
  // Returning true marks the sentence handled, so a fragment of a longer message stays unhandled.
  bool Process(const SentenceRecord& r) override { return r.payload.encap.total == 1; }
  int discards = 0;
};

TEST(SentenceIntake, HandsOffByGroupOnlyWhenFullyProcessed) {
  DataStores stores;
  SentenceIntake intake(stores);
  HandoffRecorder handoff;
  intake.SetHandoff(&handoff);
  // One GSV entry followed by two more fields is a comma count that the GSV parser rejects, so
  // this line fails to decode.
  const std::string gsvBad = WithChecksum("$GPGSV,1,1,01,05,40,083,46,1,2") + "\r\n";
  const std::string gsv = WithChecksum("$GPGSV,1,1,01,05,40,083,46") + "\r\n";
  const std::string hdt = WithChecksum("$GPHDT,274.07,T") + "\r\n";
  const std::string vdm = WithChecksum("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0") + "\r\n";

  intake.AcceptSentence(gsvBad);
  EXPECT_FALSE(intake.LastDecoded());
  intake.AcceptSentence(gsv);
  // GSV is handled and reaches UpdateGpsStatus. HDT is handled as well but never reaches the
  // handoff, as the gps check further down shows.
  EXPECT_TRUE(intake.LastHandled());
  intake.AcceptSentence(hdt);
  EXPECT_TRUE(intake.LastHandled());
  // Without an AIS stage an AIS sentence is decoded and merged but never completes.
  intake.AcceptSentence(vdm);
  EXPECT_TRUE(intake.LastDecoded());
  EXPECT_FALSE(intake.LastHandled());
  // Channel B of the VDM line was merged into the AIS store, although no stage completed the
  // sentence.
  EXPECT_EQ(stores.ais.channel, 'B');
  EXPECT_EQ(handoff.gps, (std::vector<std::string>{"GSV"}));

  SingleFragmentStage stage;
  intake.SetAisStage(&stage);
  intake.AcceptSentence(vdm);
  EXPECT_TRUE(intake.LastHandled());
  EXPECT_EQ(handoff.gps, (std::vector<std::string>{"GSV"})) << "an AIS sentence is no GNSS one";
  intake.AcceptSentence(hdt);
  // Since the stage was set, its Discard has run exactly once.
  EXPECT_EQ(stage.discards, 1);
}

TEST(SentenceIntake, RejectsLinesByStartAndLength) {
  DataStores stores;
  SentenceIntake intake(stores);
  const std::string ok = WithChecksum("$GPHDT,274.07,T") + "\r\n";
  // 80 characters plus CR LF decode; 81 do not.
  std::string pad80 = WithChecksum("$GPTXT,01,01,01," + std::string(80 - 16 - 3, 'A')) + "\r\n";
  std::string pad81 = WithChecksum("$GPTXT,01,01,01," + std::string(81 - 16 - 3, 'A')) + "\r\n";
  // The prefix "$GPTXT,01,01,01," has 16 characters and WithChecksum adds 3. So 16 + 61 + 3 = 80
  // characters come before CR LF, and with 62 filler characters there are 81.
  ASSERT_EQ(pad80.size(), 82u);
  ASSERT_EQ(pad81.size(), 83u);
  // A line that does not start with $ is not decoded, even with a checksum and CR LF.
  struct Case {
    std::string line;
    bool decoded;
  } cases[] = {{ok, true}, {"GPHDT,274.07,T*03\r\n", false}, {pad80, true}, {pad81, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    intake.AcceptSentence(c.line);
    EXPECT_EQ(intake.LastDecoded(), c.decoded);
  }
}

// ---- recordings fed whole, byte by byte and in 7-byte chunks ---------------------

struct Outcome {
  std::vector<std::string> lines;
  std::vector<int> results;  // decoded + 2 * handled per line
  // The defaulted comparison compares both vectors, so both the logged lines and the per-line
  // results must match.
  bool operator==(const Outcome&) const = default;
};

// It is added as a consumer after the intake. So when its TakeLine runs, the intake has already
// handled the same line, and LastDecoded and LastHandled refer to that line.
struct Collector : LineLog, LineConsumer {
  explicit Collector(SentenceIntake& intake) : intake(intake) {}
  bool LoggingEnabled() const override { return true; }
  void AppendLine(std::string_view text) override { out.lines.emplace_back(text); }
  void TakeLine(std::string_view) override {
    // Encodes each line's outcome as a number from 0 to 3, for example 3 for a line that was
    // decoded and handled and 1 for a line that was decoded only.
    out.results.push_back(intake.LastDecoded() + 2 * intake.LastHandled());
  }
  SentenceIntake& intake;
  Outcome out;
};

// Builds fresh stores, a fresh intake and a fresh assembler on each call, so results from one
// chunking cannot leak into another.
Outcome FeedInChunks(const std::string& bytes, size_t chunk) {
  DataStores stores;
  SentenceIntake intake(stores);
  Collector collector(intake);
  LineAssembler assembler;
  // The collector is also the log, so out.lines lists every line, including lines too long for the
  // consumers.
  assembler.SetLog(&collector);
  assembler.AddConsumer(&intake);
  assembler.AddConsumer(&collector);
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    assembler.Feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
  }
  return collector.out;
}

TEST(LineAssembler, RecordingsGiveSameLinesWhateverTheChunking) {
  namespace fs = std::filesystem;
  const fs::path root = PELYX_TEST_DATA;
  int files = 0;
  for (const char* dir : {"ais", "gnss", "quirks"}) {
    // Missing directories are skipped, but the final check needs at least one recording overall.
    if (!fs::exists(root / dir)) continue;
    for (const auto& entry : fs::directory_iterator(root / dir)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A chunk one byte longer than the file feeds it in a single call. That run is the reference
      // for feeding byte by byte and in 7-byte chunks.
      Outcome whole = FeedInChunks(bytes, bytes.size() + 1);
      EXPECT_FALSE(whole.lines.empty());
      EXPECT_EQ(FeedInChunks(bytes, 1), whole);
      EXPECT_EQ(FeedInChunks(bytes, 7), whole);
      ++files;
    }
  }
  EXPECT_GT(files, 0) << "no recordings under " << root;
}

}  // namespace
}  // namespace pelyx
