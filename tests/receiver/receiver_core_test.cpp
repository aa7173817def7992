/*
 * Tests that bytes given to ReceiverCore are shown to the byte tap, built into lines separately
 * for each link, logged, run through the sentence intake and then handed to every line consumer in
 * the order they were added. Trace is both the line log and a consumer, so one events vector holds
 * log entries and deliveries in the order they happened. Each delivery is tagged with the intake's
 * result for that line. The tests also check chunked input, the rules for the reception counters,
 * the difference between Reset and ResetReception, and the GPS status hook.
 */
#include "receiver/receiver_core.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/ais/sixbit_encoder.h"

namespace pelyx::receiver {
namespace {

using ais::test::PayloadWriter;
using ais::test::Sentence;

// The FixedClock always returns this time, so a target's lastHeard can be compared with it
// exactly.
constexpr LocalTime kNow{2026, 12, 11, 18, 0, 0};

// A position report of `mmsi` (type 1, 168 bits).
std::string PositionReport(uint32_t mmsi) {
  PayloadWriter w;
  // The bit widths on these three lines add up to 61 + 87 + 20 = 168 bits. That is exactly 28
  // six-bit characters, so callers wrap the payload with fill 0.
  w.U(1, 6).U(0, 2).U(mmsi, 30).U(0, 4).S(0, 8).U(100, 10).U(1, 1);
  w.S(600000, 28).S(3240000, 27).U(900, 12).U(90, 9).U(10, 6).U(0, 4).U(0, 1);
  w.U(0, 1).U(0, 19);
  return w.Armour();
}

// A static report of `mmsi` (type 5, 424 bits): two fragments.
std::vector<std::string> StaticReport(uint32_t mmsi, char channel) {
  PayloadWriter w;
  // 424 bits is 70 six-bit characters plus 4 bits, so the armoured text needs fill bits. Armour
  // reports their number in fill, and only the last fragment carries that number.
  w.U(5, 6).U(0, 2).U(mmsi, 30);
  while (w.size() < 424) w.U(0, 1);
  int fill = 0;
  const std::string text = w.Armour(&fill);
  const std::string c(1, channel);
  // The first fragment takes the first 60 characters with fill 0 and the second takes the rest.
  // The shared sequence id 3 is what ties the two fragments together.
  return {Sentence("!AIVDM,2,1,3," + c + "," + text.substr(0, 60) + ",0"),
          Sentence("!AIVDM,2,2,3," + c + "," + text.substr(60) + "," + std::to_string(fill))};
}

// Sentence builds a complete line with its checksum and terminator. Body removes the last two
// characters to get the text that the log and Trace record.
const std::string kGga = Sentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kHdt = Sentence("$GPHDT,274.07,T");

// Every logged line and every consumer line, in order, with the intake's result as the
// consumer sees it.
class Trace : public LineLog, public LineConsumer {
 public:
  explicit Trace(const ReceiverCore& core) : core_(core) {}
  bool LoggingEnabled() const override { return logging; }
  void AppendLine(std::string_view text) override { events.push_back("log:" + std::string(text)); }
  // The intake has already processed this line when a consumer is called, so its flags describe
  // this line. Handled takes precedence over decoded, and rejected means neither flag is set.
  void TakeLine(std::string_view line) override {
    const SentenceIntake& intake = core_.Intake();
    events.push_back(std::string(intake.LastHandled()   ? "handled:"
                                 : intake.LastDecoded() ? "decoded:"
                                                        : "rejected:") +
                     std::string(line.substr(0, line.size() - 2)));
  }
  bool logging = true;
  std::vector<std::string> events;

 private:
  const ReceiverCore& core_;
};

class ReceiverCoreTest : public ::testing::Test {
 protected:
  ReceiverCoreTest() {
    core.SetLineLog(&trace);
    core.AddLineConsumer(&trace);
  }

  FixedClock clock{kNow};
  ReceiverCore core{clock};
  Trace trace{core};
};

std::string Body(const std::string& sentence) {
  return sentence.substr(0, sentence.size() - 2);
}

TEST_F(ReceiverCoreTest, BytesOfEitherLinkReachTheStoresTheTargetsAndTheCounters) {
  for (Link link : {Link::kSerial, Link::kWifi}) {
    SCOPED_TRACE(link == Link::kSerial ? "serial" : "Wi-Fi");
    // Reset runs before each link so the targets and counters from the serial pass do not carry
    // into the Wi-Fi pass.
    core.Reset();
    trace.events.clear();
    const std::string vdm = Sentence("!AIVDM,1,1,,A," + PositionReport(244000001) + ",0");
    core.Receive(link, kGga + vdm);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"log:" + Body(kGga), "handled:" + Body(kGga),
                                                      "log:" + Body(vdm), "handled:" + Body(vdm)}));
    EXPECT_NEAR(core.Stores().gnss.latitude, 48.1173, 1e-4);
    EXPECT_EQ(core.Stores().ais.channel, 'A');
    // After a Reset the target list already holds one entry (see the Reset test), so the first
    // station heard lands at index 1.
    ASSERT_EQ(core.Targets().count(), 2);
    EXPECT_EQ(core.Targets()[1].mmsi, 244000001u);
    EXPECT_EQ(core.Targets()[1].lastHeard, kNow);
    EXPECT_EQ(core.Reception().channelA, 1);
    EXPECT_EQ(core.Reception().channelB, 0);
  }
}

TEST_F(ReceiverCoreTest, ALineSplitOverReceiveCallsCompletesOnceAtItsLineFeed) {
  const std::string vdm = Sentence("!AIVDM,1,1,,B," + PositionReport(244000002) + ",0");
  const std::string bytes = kGga + vdm;
  // Chunk sizes of 1, 5 and 41 split the GGA line at different places, including between its CR
  // and LF. The last size delivers everything in one call.
  for (size_t chunk : {size_t{1}, size_t{5}, size_t{41}, bytes.size()}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    core.Reset();
    trace.events.clear();
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      core.Receive(Link::kSerial, bytes.substr(at, chunk));
      // Before the line feed the line is pending, and nothing reached the intake.
      const size_t done = std::min(bytes.size(), at + chunk);
      if (done < kGga.size()) {
        EXPECT_TRUE(trace.events.empty());
        // Once the CR has arrived but the LF has not, the pending line still stops before the CR.
        // For example, with done equal to the GGA length minus 1, the pending text is the GGA body
        // without its terminator.
        EXPECT_EQ(core.PendingLine(Link::kSerial), kGga.substr(0, std::min(done, kGga.size() - 2)));
      }
    }
    // Two lines each produce one log event and one consumer event, whatever the chunk size.
    EXPECT_EQ(trace.events.size(), 4u);
    EXPECT_EQ(core.PendingLine(Link::kSerial), "");
    EXPECT_EQ(core.Reception().channelB, 1);
  }
}

TEST_F(ReceiverCoreTest, TheByteTapSeesEveryPieceAsItCameBeforeItsLines) {
  // NUL, a stray CR, a line over the length limit: the tap is told all of it, as it came;
  // each piece before the lines it completes reach the consumers.
  const std::string noise = std::string("\0\r$GPX", 7) + std::string(100, 'x') + "\r\n";
  struct Piece {
    Link link;
    std::string bytes;
  };
  const Piece pieces[] = {{Link::kSerial, kGga.substr(0, 10)},
                          {Link::kWifi, noise},
                          {Link::kSerial, kGga.substr(10) + kHdt},
                          {Link::kWifi, ""}};
  std::vector<std::pair<Link, std::string>> tapped;
  size_t eventsAtTap = 0;
  // The tap records how many events existed when it ran. If that equals the count taken before
  // Receive, the tap ran before any line from that piece was logged or consumed.
  core.SetByteTap([&](Link link, std::string_view bytes) {
    tapped.emplace_back(link, std::string(bytes));
    eventsAtTap = trace.events.size();
  });
  for (const Piece& piece : pieces) {
    const size_t before = trace.events.size();
    core.Receive(piece.link, piece.bytes);
    EXPECT_EQ(eventsAtTap, before) << "the tap is told before the line assembly";
  }
  ASSERT_EQ(tapped.size(), std::size(pieces));
  for (size_t i = 0; i < tapped.size(); ++i) {
    EXPECT_EQ(tapped[i].first, pieces[i].link) << i;
    EXPECT_EQ(tapped[i].second, pieces[i].bytes) << i;
  }
  // The lines go on as ever.
  ASSERT_FALSE(trace.events.empty());
  // The third piece completes the GGA and then carries a full HDT, so the HDT is the last line
  // delivered.
  EXPECT_EQ(trace.events.back(), "handled:" + Body(kHdt));
}

TEST_F(ReceiverCoreTest, EachLinkAssemblesItsOwnLines) {
  // Half a sentence on each link: neither completes the other's line.
  core.Receive(Link::kSerial, kGga.substr(0, 20));
  core.Receive(Link::kWifi, kHdt.substr(0, 9));
  core.Receive(Link::kSerial, kGga.substr(20));
  // Only the serial GGA completes; the half HDT on Wi-Fi stays pending and does not mix with
  // serial bytes.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"log:" + Body(kGga), "handled:" + Body(kGga)}));
  EXPECT_EQ(core.PendingLine(Link::kWifi), kHdt.substr(0, 9));
  core.Receive(Link::kWifi, kHdt.substr(9));
  ASSERT_EQ(trace.events.size(), 4u);
  EXPECT_EQ(trace.events[3], "handled:" + Body(kHdt));
}

TEST_F(ReceiverCoreTest, LongLinesAndNoiseAreLoggedButTheConsumersSeeOnlySentenceLengths) {
  trace.logging = true;
  // At 91 characters this line is too long for a sentence. It is logged, but no consumer event
  // follows it, while the short "noise" line does reach the consumers as rejected.
  const std::string longLine = "$" + std::string(90, 'X');
  core.Receive(Link::kWifi, longLine + "\r\n" + "noise\n");
  EXPECT_EQ(trace.events,
            (std::vector<std::string>{"log:" + longLine, "log:noise", "rejected:noise"}));
  // With logging switched off, the log entries disappear but consumers still get every line.
  trace.logging = false;
  trace.events.clear();
  core.Receive(Link::kWifi, kHdt);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"handled:" + Body(kHdt)}));
}

TEST_F(ReceiverCoreTest, ConsumersFollowTheIntakeInTheOrderAdded) {
  struct Named : LineConsumer {
    Named(std::vector<std::string>& out, const char* name) : out(out), name(name) {}
    void TakeLine(std::string_view) override { out.push_back(name); }
    std::vector<std::string>& out;
    const char* name;
  };
  std::vector<std::string> order;
  // Trace was added in the fixture constructor and writes to its own vector, so order records only
  // these two consumers, called once per line in the order added.
  Named first(order, "first"), second(order, "second");
  core.AddLineConsumer(&first);
  core.AddLineConsumer(&second);
  core.Receive(Link::kSerial, kHdt);
  core.Receive(Link::kWifi, kHdt);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}));
}

// What counts on which channel: complete messages of VDM (and ABM/BBM) sentences, on A
// for channel A and on B for anything else; never VDO, never a fragment, never a
// message broken off or failing to decode.
TEST_F(ReceiverCoreTest, ReceptionCountsCompleteMessagesPerChannel) {
  const std::vector<std::string> staticA = StaticReport(244000010, 'A');
  PayloadWriter badType;
  // A type 25 header padded to 168 bits gives a payload that is expected not to decode, so it
  // counts on neither channel.
  badType.U(25, 6).U(0, 2).U(1, 30);
  while (badType.size() < 168) badType.U(0, 1);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int channelA, channelB;
  } cases[] = {
      {"VDM on A", {Sentence("!AIVDM,1,1,,A," + PositionReport(1) + ",0")}, 1, 0},
      {"VDM on B", {Sentence("!AIVDM,1,1,,B," + PositionReport(1) + ",0")}, 0, 1},
      {"VDM on 1", {Sentence("!AIVDM,1,1,,1," + PositionReport(1) + ",0")}, 0, 1},
      {"VDM on no channel", {Sentence("!AIVDM,1,1,,," + PositionReport(1) + ",0")}, 0, 1},
      {"VDO on A", {Sentence("!AIVDO,1,1,,A," + PositionReport(1) + ",0")}, 0, 0},
      {"two fragments", staticA, 1, 0},
      {"first fragment only", {staticA[0]}, 0, 0},
      {"broken off by a $ sentence", {staticA[0], kHdt, staticA[1]}, 0, 0},
      {"message that does not decode",
       {Sentence("!AIVDM,1,1,,A," + badType.Armour() + ",0")},
       0,
       0},
      {"bad checksum", {"!AIVDM,1,1,,A," + PositionReport(1) + ",0*00\r\n"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.Reset();
    // Reset before each case so the counts come from that case's lines alone.
    for (const std::string& line : c.lines) core.Receive(Link::kSerial, line);
    EXPECT_EQ(core.Reception().channelA, c.channelA);
    EXPECT_EQ(core.Reception().channelB, c.channelB);
  }
}

TEST_F(ReceiverCoreTest, ResetReceptionClearsTheCountersOnly) {
  core.Receive(Link::kSerial, Sentence("!AIVDM,1,1,,A," + PositionReport(244000003) + ",0") +
                                  Sentence("!AIVDM,1,1,,B," + PositionReport(244000004) + ",0"));
  ASSERT_EQ(core.Reception().channelA + core.Reception().channelB, 2);
  core.ResetReception();
  EXPECT_EQ(core.Reception().channelA, 0);
  EXPECT_EQ(core.Reception().channelB, 0);
  // Three targets are the one present after a reset plus the two stations heard.
  EXPECT_EQ(core.Targets().count(), 3) << "the stations stay";
  core.Receive(Link::kWifi, Sentence("!AIVDM,1,1,,A," + PositionReport(244000003) + ",0"));
  EXPECT_EQ(core.Reception().channelA, 1);
  // Station 244000003 has now been heard twice: ResetReception cleared the channel totals but not
  // the per-target counts.
  EXPECT_EQ(core.Targets()[1].vdmCount, 2u);
}

TEST_F(ReceiverCoreTest, ResetForgetsEverythingReceivedButKeepsTheWiring) {
  const std::vector<std::string> staticB = StaticReport(244000020, 'B');
  // This leaves a fragment half assembled, a partial HDT pending on serial and a partial GGA
  // pending on Wi-Fi, so Reset has every kind of state to clear.
  core.Receive(Link::kSerial, kGga + Sentence("!AIVDM,1,1,,A," + PositionReport(244000005) + ",0") +
                                  staticB[0] + "$GPHDT,2");
  core.Receive(Link::kWifi, "$GPGG");
  core.Reset();
  EXPECT_EQ(core.Stores().gnss.latitude, 0.0f);
  EXPECT_EQ(core.Targets().count(), 1);
  EXPECT_EQ(core.Reception().channelA, 0);
  EXPECT_EQ(core.PendingLine(Link::kSerial), "");
  EXPECT_EQ(core.PendingLine(Link::kWifi), "");
  EXPECT_FALSE(core.Intake().LastDecoded());
  // The fragment under assembly is gone: the second alone completes nothing.
  trace.events.clear();
  // Without its first fragment, the second fragment decodes as a sentence but is not handled and
  // counts nothing.
  core.Receive(Link::kSerial, staticB[1]);
  EXPECT_EQ(trace.events,
            (std::vector<std::string>{"log:" + Body(staticB[1]), "decoded:" + Body(staticB[1])}));
  EXPECT_EQ(core.Reception().channelB, 0);
}

TEST_F(ReceiverCoreTest, GpsStatusHookSeesEachGnssSentenceWithTheStoresUpdated) {
  std::vector<std::string> seen;
  // The hook reads the latitude from the stores, so "@48" shows the GGA was stored before the hook
  // ran. The HDT, the VDM and the short GGA do not call it, leaving only the two full GGAs.
  core.SetGpsStatusHook([&](const SentenceRecord& record) {
    seen.push_back(std::string(record.formatter) + "@" +
                   std::to_string(static_cast<int>(core.Stores().gnss.latitude)));
  });
  core.Receive(Link::kSerial, kGga + kHdt + Sentence("!AIVDM,1,1,,A," + PositionReport(7) + ",0") +
                                  Sentence("$GPGGA,1,2,N"));
  core.Receive(Link::kWifi, kGga);
  EXPECT_EQ(seen, (std::vector<std::string>{"GGA@48", "GGA@48"}));
}

}  // namespace
}  // namespace pelyx::receiver
