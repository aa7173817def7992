// The receiver's side of the dialogue: the product information, the static-data
// listing, the baud-rate settings and the restart, driven by the tool's own commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/decoder.h"
#include "config/receiver_protocol.h"
#include "sim/receiver.h"
#include "sim_test_support.h"

namespace pelyx::sim {
namespace {

using test::DbgCommand;
using test::Lines;
using test::RunFor;
using test::Text;

// The receiver's answers and announcements, without the stream.
ReceiverConfig Quiet() {
  // Both ports keep the default 38400 baud, which the ignore and switch-off tests below check
  // against.
  ReceiverConfig config = DefaultReceiverConfig();
  config.on.gnss = false;
  config.on.ais = false;
  config.on.ownShip = false;
  return config;
}

// Advances the receiver to `at` and drains what it has produced so far, so the returned text is
// only what HandleLine emits for this one line. When an answer is delayed, that text is empty.
std::string Ask(Receiver& receiver, const std::string& line, Millis at) {
  receiver.Advance(at);
  receiver.TakeOutput();
  receiver.HandleLine(line, at);
  return receiver.TakeOutput();
}

// Index of the first line that contains `text` at or after `from`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  // This is a linear scan, and `from` lets a caller resume after an earlier hit. The result is int
  // so that -1 can mean not found.
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// This is the product-information answer line by line. The test requires each marker on the line
// directly after the previous one, ending with the end marker.
const char* const kProductInfoOrder[] = {
    config::kFirmwareMarker,     config::kSerialNoMarker,      config::kRxBaudRateMarker,
    config::kTxBaudRateMarker,   config::kDaughterBoardMarker, config::kWifiStatusMarker,
    config::kN2kStatusMarker,    config::kWifiSsidMarker,      config::kWifiSecurityMarker,
    config::kWifiPasswordMarker, config::kProductInfoEnd,
};

TEST(ProductInfo, AnswerCarriesTheMarkersInOrderAndEnds) {
  // Both request values must give the same product-information block. Only what follows the end
  // line differs.
  for (int value : {config::kProductInfoFull, config::kProductInfoReset}) {
    Receiver receiver(Quiet());
    const std::vector<std::string> lines =
        Lines(Ask(receiver, DbgCommand({{config::kDbgProductInfo, value}}), 1000));
    int previous = -1;
    for (const char* marker : kProductInfoOrder) {
      const int at = Find(lines, marker);
      ASSERT_GE(at, 0) << marker;
      // Find always searches from the start, so a marker that also appeared on an earlier line
      // would be found there and fail this step.
      EXPECT_EQ(at, previous + 1) << marker;
      previous = at;
    }
    const int end = Find(lines, config::kProductInfoEnd);
    EXPECT_EQ(Text(lines[static_cast<size_t>(end)]), Text(config::ProductInfoEndLine()));
    // Every line up to and including the end line is a checked text sentence within the sent-line
    // limit. The codec must reject it.
    for (int i = 0; i <= end; ++i) {
      const std::string& line = lines[static_cast<size_t>(i)];
      // rfind with position 0 is the starts-with test.
      EXPECT_EQ(line.rfind(config::kTextPrefix, 0), 0u) << line;
      EXPECT_TRUE(VerifyChecksum(line.c_str())) << line;
      EXPECT_LE(Text(line).size(), config::kMaxSentLine) << line;
      EXPECT_FALSE(test::Decodes(line)) << line;  // text lines: not for the codec
    }
    // Value 1 adds the static-data listing after the end line, value 0 does not.
    const int begin = Find(lines, config::kStaticDataBegin);
    // With the full value, the listing starts on the very next line after the end line and is the
    // last thing sent.
    if (value == config::kProductInfoFull) {
      EXPECT_EQ(begin, end + 1);
      EXPECT_EQ(Text(lines.back()), config::kStaticDataEnd);
    } else {
      EXPECT_EQ(begin, -1);
      // With the reset value, output stops at the end line.
      EXPECT_EQ(static_cast<int>(lines.size()), end + 1);
    }
    // The whole multi-line reply counts as one answer.
    EXPECT_EQ(receiver.Counters().answers, 1);
  }
}

TEST(ProductInfo, ReportsTheConfiguredValues) {
  ReceiverConfig config = Quiet();
  config.device.firmware = "1.0";
  config.device.serialNumber = "AB123";
  config.device.nmeaInBaud = 38400;
  config.device.nmeaOutBaud = 4800;
  // The exact comparison below expects no Wi-Fi or N2K lines. So with the daughter board off, the
  // answer goes straight from DAUGHTER BOARD to the end line.
  config.device.daughterBoard = false;
  config.device.staticData = {{"NAME", "X"}, {"MMSI", "1"}};
  Receiver receiver(config);
  // Code 99 with value 1 asks for the full answer with the static-data listing.
  const std::string out = Ask(receiver, DbgCommand({{99, 1}}), 0);
  std::string expected = config::FirmwareLine("1.0") + config::SerialNoLine("AB123") +
                         config::RxBaudRateLine(38400) + config::TxBaudRateLine(4800) +
                         config::DaughterBoardLine(false) + config::ProductInfoEndLine() +
                         "[STATIC DATA]\r\nNAME=X\r\nMMSI=1\r\n[END OF STATIC DATA]\r\n";
  EXPECT_EQ(out, expected);
  // These pin the literal wire text independently of the line builders used to make `expected`.
  EXPECT_NE(out.find("$PTSK,R,TXT,SERIAL NO.=AB123*"), std::string::npos);
  EXPECT_NE(out.find("$PTSK,R,TXT,TX BAUD RATE=4800*"), std::string::npos);
}

TEST(ProductInfo, WifiLinesFollowTheSecurity) {
  struct Case {
    int security;
    bool passwordLine;
  };
  // Security 0 leaves out the password line, while 2 and 4 include it. The SSID and security lines
  // appear in every case.
  for (const Case& c : std::vector<Case>{{0, false}, {2, true}, {4, true}}) {
    ReceiverConfig config = Quiet();
    config.device.wifiSecurity = c.security;
    config.device.wifiSsid = "MY BOAT";
    config.device.wifiPassword = "secret12";
    Receiver receiver(config);
    // Value 0 is enough here because the Wi-Fi lines sit inside the product-information block, not
    // in the listing.
    const std::string out = Ask(receiver, DbgCommand({{99, 0}}), 0);
    EXPECT_NE(out.find(config::WifiSsidLine("MY BOAT")), std::string::npos);
    EXPECT_NE(out.find(config::WifiSecurityLine(c.security)), std::string::npos);
    EXPECT_EQ(out.find(config::WifiPasswordLine("secret12")) != std::string::npos, c.passwordLine)
        << c.security;
  }
}

TEST(ProductInfo, EnvelopeFormAndBareLineAreAnswered) {
  // These are four spellings that must all be answered: the generated command with 'C', the bare
  // $PDBG with and without CRLF, and the $PTSK,C,DBG envelope.
  for (const std::string& command :
       {DbgCommand({{99, 1}}, 'C'), std::string("$PDBG,099,1,,,,,,*10"),
        std::string("$PDBG,099,1,,,,,,*10\r\n"), config::WithChecksum("$PTSK,C,DBG,099,0,,,,,,")}) {
    Receiver receiver(Quiet());
    const std::string out = Ask(receiver, command, 0);
    EXPECT_NE(out.find(config::ProductInfoEndLine()), std::string::npos) << command;
  }
}

TEST(Commands, MalformedOrForeignLinesAreIgnored) {
  std::string badChecksum = DbgCommand({{99, 1}});
  // This swaps the character three from the end between '0' and '1', so it always differs from the
  // original.
  badChecksum[badChecksum.size() - 3] = badChecksum[badChecksum.size() - 3] == '0' ? '1' : '0';
  std::string badBaud = DbgCommand({{40, 5}, {42, 5}});
  // Flipping the low bit of one byte near the end changes the line so that it must be ignored.
  badBaud[badBaud.size() - 4] ^= 1;
  // Each of these must produce no output and no command, count exactly one ignored line, leave
  // both baud rates alone and start no restart.
  const std::vector<std::string> ignored = {
      badChecksum,
      badBaud,
      "$PDBG,099,1,,,,,,\r\n",    // no checksum
      "PDBG,099,1,,,,,,*10\r\n",  // no start character
      DbgCommand({{98, 1}}),      // unknown code
      DbgCommand({{99, 2}}),      // product information value 2
      DbgCommand({{40, 3}}),      // no such baud-rate code
      DbgCommand({{42, 1}}),
      DbgCommand({}),                              // four absent pairs
      config::WithChecksum("$PDBG,099,1,,,,"),     // too few fields
      config::WithChecksum("$GPGGA,099,1,,,,,,"),  // another formatter
      config::WithChecksum("$PTSK,R,TXT,DBG,099,1"),
      std::string(300, 'x') + "\r\n",
      "",
  };
  for (const std::string& line : ignored) {
    // A fresh receiver per line keeps the counters at zero, so the single ignored line is this
    // one.
    Receiver receiver(Quiet());
    EXPECT_EQ(Ask(receiver, line, 1000), "") << line;
    EXPECT_EQ(receiver.Counters().commands, 0) << line;
    EXPECT_EQ(receiver.Counters().ignoredLines, 1) << line;
    EXPECT_EQ(receiver.Device().nmeaInBaud, 38400) << line;
    EXPECT_EQ(receiver.Device().nmeaOutBaud, 38400) << line;
    EXPECT_FALSE(receiver.Restarting(1000)) << line;
  }
}

TEST(Commands, ReceivedBytesAreCutIntoLines) {
  Receiver receiver(Quiet());
  const std::string command = DbgCommand({{99, 0}});
  // The first chunk holds a whole noise line and only 7 bytes of the command. Nothing is answered
  // until the rest arrives.
  receiver.Receive("noise\r\n" + command.substr(0, 7), 0);
  EXPECT_EQ(receiver.TakeOutput(), "");
  receiver.Receive(command.substr(7), 10);
  EXPECT_NE(receiver.TakeOutput().find(config::kProductInfoEnd), std::string::npos);
  // Only "noise" counts as ignored, and the split command is joined and handled once.
  EXPECT_EQ(receiver.Counters().ignoredLines, 1);
  EXPECT_EQ(receiver.Counters().commands, 1);
}

TEST(BaudRate, RestartsSilentlyAndReportsTheNewRates) {
  struct Case {
    int inCode, outCode;
    int32_t inBaud, outBaud;
  };
  for (const Case& c :
       std::vector<Case>{{5, 5, 4800, 4800}, {4, 2, 9600, 38400}, {2, 4, 38400, 9600}}) {
    ReceiverConfig config = DefaultReceiverConfig();
    config.device.nmeaInBaud = 115200;
    config.device.nmeaOutBaud = 115200;
    Receiver receiver(config);
    // The stream runs for 10.2 s first, so the restart interrupts live output.
    RunFor(receiver, 0, 10'200);
    // The announcement comes at once, as the complete sentence with its checksum.
    const std::string announced =
        Ask(receiver, DbgCommand({{40, c.inCode}, {42, c.outCode}}), 10'200);
    EXPECT_EQ(announced, config::SystemRestartSentence() + "\r\n");
    EXPECT_EQ(receiver.Counters().restarts, 1);
    EXPECT_TRUE(receiver.Restarting(10'200));

    // Silence for the restart time: no stream, and commands go unanswered.
    std::string silent = RunFor(receiver, 10'200, 12'000);
    receiver.HandleLine(DbgCommand({{99, 1}}), 12'000);
    silent += RunFor(receiver, 12'000, 15'199, 50);
    EXPECT_EQ(silent, "");
    EXPECT_EQ(receiver.Counters().answers, 0);

    // Back after 5 s: first the product information with the new rates, then the stream.
    const std::vector<std::string> back = Lines(RunFor(receiver, 15'200, 15'200));
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0], config::FirmwareLine(config.device.firmware));
    EXPECT_NE(Find(back, config::RxBaudRateLine(c.inBaud)), -1);
    EXPECT_NE(Find(back, config::TxBaudRateLine(c.outBaud)), -1);
    EXPECT_EQ(Find(back, "115200"), -1);
    EXPECT_EQ(receiver.Device().nmeaInBaud, c.inBaud);
    EXPECT_EQ(receiver.Device().nmeaOutBaud, c.outBaud);
    // GGA and own-ship AIS return within 900 ms.
    const std::vector<std::string> later = Lines(RunFor(receiver, 15'200, 16'100));
    EXPECT_NE(Find(later, "$GPGGA"), -1);
    EXPECT_NE(Find(later, "!AIVDO"), -1);

    // Asked again, it reports the new rates too.
    const std::string answer = Ask(receiver, DbgCommand({{99, 0}}), 16'200);
    EXPECT_NE(answer.find(config::RxBaudRateLine(c.inBaud)), std::string::npos);
    EXPECT_NE(answer.find(config::TxBaudRateLine(c.outBaud)), std::string::npos);
  }
}

TEST(BaudRate, OnePortAloneRestartsAndKeepsTheOther) {
  Receiver receiver(Quiet());
  // Code 42 sets only the output port: 4 gives 9600, and the input keeps 38400. The restart is
  // announced all the same.
  EXPECT_EQ(Ask(receiver, DbgCommand({{42, 4}}), 0), config::SystemRestartLine());
  EXPECT_EQ(receiver.Device().nmeaInBaud, 38400);
  EXPECT_EQ(receiver.Device().nmeaOutBaud, 9600);
}

TEST(BaudRate, RestartTimeIsConfigurable) {
  for (Millis restart : {Millis{0}, Millis{2000}, Millis{8000}}) {
    ReceiverConfig config = Quiet();
    config.restartTime = restart;
    Receiver receiver(config);
    Ask(receiver, DbgCommand({{40, 5}, {42, 5}}), 1000);
    // With a restart time of 0, the silent window 1000 to 999 would be backwards, so it is
    // skipped.
    if (restart > 0) {
      EXPECT_EQ(RunFor(receiver, 1000, 1000 + restart - 1), "") << restart;
    }
    // The report with the new rate (code 5 gives 4800) arrives at exactly 1000 plus the restart
    // time, and the restart is over by then.
    const std::string back = RunFor(receiver, 1000 + restart, 1000 + restart);
    EXPECT_NE(back.find(config::RxBaudRateLine(4800)), std::string::npos) << restart;
    EXPECT_FALSE(receiver.Restarting(1000 + restart));
  }
}

TEST(BaudRate, SettingsAndReportCanBeSwitchedOff) {
  ReceiverConfig config = Quiet();
  config.on.settings = false;
  Receiver off(config);
  // With settings off, the baud command gets no reply, changes nothing and starts no restart.
  EXPECT_EQ(Ask(off, DbgCommand({{40, 5}, {42, 5}}), 0), "");
  EXPECT_EQ(off.Device().nmeaInBaud, 38400);
  EXPECT_EQ(off.Counters().restarts, 0);

  config = Quiet();
  config.on.restartReport = false;
  Receiver quiet(config);
  // With the report off, the announcement is still sent, but nothing follows for 6 s, and the
  // default 5 s restart has ended by 6000.
  EXPECT_EQ(Ask(quiet, DbgCommand({{40, 5}}), 0), config::SystemRestartLine());
  EXPECT_EQ(RunFor(quiet, 0, 6000), "");
  EXPECT_FALSE(quiet.Restarting(6000));
}

TEST(Behaviour, ProductInfoAndListingCanBeSwitchedOff) {
  ReceiverConfig config = Quiet();
  config.on.staticData = false;
  Receiver noListing(config);
  // With the listing off, the product information still ends normally but no listing follows.
  const std::string out = Ask(noListing, DbgCommand({{99, 1}}), 0);
  EXPECT_NE(out.find(config::kProductInfoEnd), std::string::npos);
  EXPECT_EQ(out.find(config::kStaticDataBegin), std::string::npos);

  config = Quiet();
  config.on.productInfo = false;
  Receiver silent(config);
  EXPECT_EQ(Ask(silent, DbgCommand({{99, 1}}), 0), "");
}

TEST(Faults, MuteNeverAnswers) {
  ReceiverConfig config = Quiet();
  config.faults.mute = true;
  Receiver receiver(config);
  // A mute receiver answers nothing, applies no setting and counts both lines as ignored.
  EXPECT_EQ(Ask(receiver, DbgCommand({{99, 1}}), 0), "");
  EXPECT_EQ(Ask(receiver, DbgCommand({{40, 5}, {42, 5}}), 100), "");
  EXPECT_EQ(RunFor(receiver, 100, 30'000), "");
  EXPECT_EQ(receiver.Device().nmeaInBaud, 38400);
  EXPECT_EQ(receiver.Counters().ignoredLines, 2);
}

TEST(Faults, LateAnswersComeAfterTheDelay) {
  for (Millis delay : {Millis{300}, Millis{1500}, Millis{9000}}) {
    ReceiverConfig config = Quiet();
    config.faults.answerDelay = delay;
    Receiver receiver(config);
    // With a delay, nothing comes back when the command is handled, and nothing until one
    // millisecond before the delay runs out.
    EXPECT_EQ(Ask(receiver, DbgCommand({{99, 1}}), 1000), "");
    EXPECT_EQ(RunFor(receiver, 1000, 1000 + delay - 1, 7), "") << delay;
    // At exactly 1000 plus the delay, the whole answer arrives, including the listing.
    const std::string answer = RunFor(receiver, 1000 + delay, 1000 + delay);
    EXPECT_NE(answer.find(config::kProductInfoEnd), std::string::npos) << delay;
    EXPECT_NE(answer.find(config::kStaticDataEnd), std::string::npos) << delay;
  }
}

TEST(Faults, LateSettingRestartsLate) {
  ReceiverConfig config = Quiet();
  config.faults.answerDelay = 2000;
  Receiver receiver(config);
  // The setting is held back with the answer: the rate is still 38400 right after the command.
  EXPECT_EQ(Ask(receiver, DbgCommand({{40, 4}}), 0), "");
  EXPECT_EQ(receiver.Device().nmeaInBaud, 38400);
  // At 2000 the announcement goes out and 9600 takes effect. The 5 s restart is counted from
  // there, so it is still running at 6999 and over at 7000.
  EXPECT_EQ(RunFor(receiver, 0, 2000), config::SystemRestartLine());
  EXPECT_EQ(receiver.Device().nmeaInBaud, 9600);
  EXPECT_TRUE(receiver.Restarting(6999));
  EXPECT_FALSE(receiver.Restarting(7000));
}

}  // namespace
}  // namespace pelyx::sim
