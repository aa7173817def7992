// pelyx check end to end against the simulated receiver over a pseudo-terminal and over
// TCP on 127.0.0.1: the summary it prints and its exit statuses (all checks pass, a check
// fails, the link fails while listening, refused arguments).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/receiver.h"
#include "tests/tools/json_check.h"
#include "tests/tools/run_pelyx.h"
#include "tests/tools/served_receiver.h"
#include "tests/tools/xml_check.h"

namespace pelyx::tools {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::RunPelyx;
using testing::RunResult;
using testing::ServedReceiver;

namespace fs = std::filesystem;

// The link is given as the pseudo-terminal's device path.
std::vector<std::string> PortArgs(const ServedReceiver& served) {
  return {"--port", served.PtyPath()};
}
std::vector<std::string> TcpArgs(const ServedReceiver& served) {
  return {"--tcp", served.TcpAddress()};
}

// Builds the argument list as "check", then the link options, then the test's other options, in
// that order.
std::vector<std::string> Args(std::vector<std::string> link, std::vector<std::string> more) {
  std::vector<std::string> args = {"check"};
  args.insert(args.end(), link.begin(), link.end());
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Both links of one receiver, each as its own case.
struct LinkCase {
  const char* name;
  bool tcp;
};
// Tests loop over both entries and use SCOPED_TRACE, so a failure names the link it happened on.
constexpr LinkCase kLinks[] = {{"pseudo-terminal", false}, {"tcp", true}};

// One served receiver answers over both links in turn; --position makes the own position come from
// the argument, which the summary reports as "argument".
TEST(CheckCommand, AWorkingReceiverPassesEveryCheckOverEitherLink) {
  ServedReceiver served(sim::DefaultReceiverConfig());
  ASSERT_TRUE(served.opened());
  for (const LinkCase& link : kLinks) {
    SCOPED_TRACE(link.name);
    const RunResult r = RunPelyx(Args(link.tcp ? TcpArgs(served) : PortArgs(served),
                                      {"--seconds", "6", "--json", "--position", "54.37,10.19"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    JsonValue value;
    std::string error;
    // The JSON output must be exactly one line: its only newline is its last character.
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    ASSERT_TRUE(JsonReader::Parse(r.out, value, error)) << error;
    const JsonValue* s = value.Find("summary");
    ASSERT_NE(s, nullptr);
    // The simulated receiver carries the daughter board: all seven rows.
    EXPECT_EQ(s->Find("check")->Keys(),
              (std::vector<std::string>{"firmwareVersion", "serialNumber", "gpsFix", "nmea2000",
                                        "wifi", "channelA", "channelB"}));
    for (const auto& [name, row] : s->Find("check")->members) {
      EXPECT_TRUE(row.Find("passes")->boolean) << name;
    }
    EXPECT_EQ(s->Find("ownPosition")->Find("source")->text, "argument");
    EXPECT_GT(s->Find("stationCount")->Number(), 0);
    // Six seconds of listening is 0.1 minute, the lower bound checked here.
    EXPECT_GE(s->Find("minutes")->Number(), 0.1);
    // Every station of the simulated world is within a few miles.
    for (const JsonValue& st : s->Find("stations")->items) {
      const JsonValue* distance = st.Find("distanceNm");
      if (distance != nullptr) {
        // Stations with no distanceNm key are skipped; the rest must lie within 20 nm of the given
        // position.
        EXPECT_LT(distance->Number(), 20);
      }
    }
  }
}

// With AIS off no VDM arrives, so both channel checks fail and the run exits with status 3, yet
// the text summary and the plot are still produced.
TEST(CheckCommand, AReceiverThatHearsNoStationFailsTheChannelChecks) {
  sim::ReceiverConfig config = sim::DefaultReceiverConfig();
  config.on.ais = false;
  ServedReceiver served(config);
  ASSERT_TRUE(served.opened());
  // The process id in the file name keeps concurrent runs from sharing one plot file; the file is
  // removed at the end.
  fs::path plot =
      fs::temp_directory_path() / ("pelyx-check-" + std::to_string(::getpid()) + ".svg");
  const RunResult r = RunPelyx(Args(PortArgs(served), {"--seconds", "2", "--plot", plot.string()}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "pelyx check: failed checks: channelA, channelB\n");
  // The text summary is printed all the same, and the plot written.
  EXPECT_NE(r.out.find("channelA         FAIL 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Stations: 0"), std::string::npos) << r.out;
  std::vector<testing::XmlElement> elements;
  std::string error;
  // Only checks that the plot parses as XML, not what it draws.
  EXPECT_TRUE(testing::XmlReader::Parse(testing::ReadWholeFile(plot), elements, error)) << error;
  fs::remove(plot);
}

// Every kind of fault is injected once per 300 lines; the test only needs the damaged counters, so
// both exit statuses are accepted.
TEST(CheckCommand, DamagedLinesOverTheLinkAreCounted) {
  sim::ReceiverConfig config = sim::DefaultReceiverConfig();
  config.faults.garbageEvery = 300;
  config.faults.longLineEvery = 300;
  config.faults.badChecksumEvery = 300;
  ServedReceiver served(config);
  ASSERT_TRUE(served.opened());
  const RunResult r = RunPelyx(Args(PortArgs(served), {"--seconds", "3", "--json"}));
  ASSERT_TRUE(r.status == 0 || r.status == 3) << r.status << " " << r.err;
  JsonValue value;
  std::string error;
  ASSERT_TRUE(JsonReader::Parse(r.out, value, error)) << error;
  const JsonValue* damaged = value.Find("summary")->Find("damaged");
  ASSERT_NE(damaged, nullptr);
  EXPECT_GT(damaged->Find("checksum")->Number(), 0);
  EXPECT_GT(damaged->Find("tooLong")->Number(), 0);
}

// --seconds 60 lasts well beyond the close set by closeAfter, so the end of the link, not the end
// of listening, stops the run: status 1, nothing on stdout and one stderr line worded for the kind
// of link.
TEST(CheckCommand, ALinkThatEndsWhileListeningFailsWithOneLine) {
  sim::ReceiverConfig config = sim::DefaultReceiverConfig();
  config.faults.closeAfter = 3000;
  ServedReceiver served(config);
  ASSERT_TRUE(served.opened());
  for (const LinkCase& link : kLinks) {
    SCOPED_TRACE(link.name);
    const std::vector<std::string> linkArgs = link.tcp ? TcpArgs(served) : PortArgs(served);
    const RunResult r = RunPelyx(Args(linkArgs, {"--seconds", "60"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string expected =
        link.tcp ? "pelyx check: the Wi-Fi bridge at " + linkArgs[1] + " closed the connection\n"
                 : "pelyx check: the port " + served.PtyPath() +
                       " hung up: the receiver's device went away\n";
    EXPECT_EQ(r.err, expected);
  }
}

// Each refused argument gives status 2, an empty stdout and exactly one stderr line; the rfind at
// position 0 only tests that the line starts with the expected text, so it may go on after it.
TEST(CheckCommand, RefusedArgumentsGiveStatus2AndOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"check"}, "give one of --port DEVICE, --auto and --tcp HOST:PORT"},
      {{"check", "--auto", "--seconds", "0"}, "--seconds: a whole number from 1 to 86400"},
      {{"check", "--auto", "--seconds", "ten"}, "--seconds: a whole number from 1 to 86400"},
      {{"check", "--auto", "--position", "91,0"}, "--position: LAT,LON in decimal degrees"},
      {{"check", "--auto", "--plot"}, "--plot: a value is needed"},
      {{"check", "--auto", "--tcp", "127.0.0.1:1"}, "give one of --port, --auto and --tcp, once"},
      {{"check", "--tcp", "localhost:1"}, "--tcp: the host must be a dotted-decimal IPv4"},
      {{"check", "--auto", "--stores"}, "unknown option '--stores'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const RunResult r = RunPelyx(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("pelyx check: ") + c.error, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// Only tests that each option name appears somewhere in the help text.
TEST(CheckCommand, HelpNamesEveryOption) {
  const RunResult r = RunPelyx({"check", "--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* option :
       {"--port", "--auto", "--tcp", "--seconds", "--position", "--json", "--plot"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace pelyx::tools
