// One receiver connection through its public interface, with the real links: the test
// plays the receiver on a pseudo-terminal and on a loopback TCP server, steps the
// window's timers tick by tick, and hears what the connection tells. Every wait is
// bounded.
#include "receiver/receiver_connection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/receiver_protocol.h"
#include "link/ui_dispatcher.h"
#include "tests/link/loopback_server.h"
#include "tests/link/pty.h"
#include "tests/support/sentence_builder.h"

namespace pelyx::receiver {
namespace {

using link::test_support::PseudoTerminal;
using link::testing::LoopbackServer;
using test_support::Sentence;

constexpr std::string_view kQuery = "$PDBG,099,1";

// The receiver's answer to the product-information query.
std::string ProductInfoAnswer(std::string_view serial, int nmeaIn, int nmeaOut) {
  return Sentence("$PTSK,R,TXT,FIRMWARE=2.31") +
         Sentence("$PTSK,R,TXT,SERIAL NO.=" + std::string(serial)) +
         Sentence("$PTSK,R,TXT,RX BAUD RATE=" + std::to_string(nmeaIn)) +
         Sentence("$PTSK,R,TXT,TX BAUD RATE=" + std::to_string(nmeaOut)) +
         Sentence("$PTSK,R,TXT,PROD. INFO. END");
}

// The program's boxes, answered OK.
struct Boxes : link::UserPrompt {
  std::vector<link::PromptBox> shown;
  link::PromptAnswer Message(std::string_view text, std::string_view caption,
                             link::PromptButtons buttons, link::PromptIcon icon) override {
    shown.push_back({std::string(text), std::string(caption), buttons, icon});
    return link::PromptAnswer::kOk;
  }
  std::optional<std::string> SaveFileName(const link::SaveFileDialogSetup&) override {
    return std::nullopt;
  }
};

// The machine's ports: the test's pseudo-terminal ("pts/N").
struct Ports : link::PortEnumerator {
  std::vector<std::string> names;
  bool ListPorts(std::vector<std::string>& out) override {
    out = names;
    return true;
  }
  bool TrialOpen(const std::string&) override { return true; }
};

// Everything the connection told, in order where the order matters.
struct Heard {
  link::ConnectionDisplay display;
  int displays = 0;
  std::vector<config::ProductInfoChange> productChanges;
  std::vector<int> staticViews;  // the view's line count at each notice
  std::vector<std::pair<config::WaitProgress, bool>> progress;
  std::vector<std::string> hungUp;
  std::vector<std::string> events;  // write failures and reconnections, with the boxes
  size_t receivedBytes = 0;
};

class ReceiverConnectionTest : public ::testing::Test {
 protected:
  ReceiverConnectionTest() {
    ports.names.push_back(pty.Path().substr(5));
    ConnectionNotices notices;
    notices.displayChanged = [this](const link::ConnectionDisplay& d) {
      heard.display = d;
      ++heard.displays;
    };
    notices.productInfoChanged = [this](const config::ProductInfoChange& c) {
      heard.productChanges.push_back(c);
    };
    notices.staticViewChanged = [this](const config::StaticCapture& capture) {
      heard.staticViews.push_back(capture.ViewLineCount);
    };
    notices.waitProgressChanged = [this](const config::WaitProgress& p, bool announced) {
      heard.progress.emplace_back(p, announced);
    };
    notices.received = [this](Link) { ++heard.receivedBytes; };
    notices.portHungUp = [this](const std::string& name) { heard.hungUp.push_back(name); };
    notices.commandWriteFailed = [this] {
      heard.events.push_back("write failed, boxes " + std::to_string(boxes.shown.size()));
    };
    notices.beforeReconnect = [this] { heard.events.push_back("reconnect"); };
    connection.SetNotices(std::move(notices));
    connection.SetTextSource([] {
      link::ConnectionTexts texts;
      texts.PortOpenError = "open error (language file)";
      texts.ErrorCaption = "Fehler";
      return texts;
    });
    connection.Start();
  }

  link::ConnectionManager& Manager() { return connection.Connection(); }
  const link::IdentificationState& State() { return connection.Identification(); }

  // One tick of Timer1 and of TimerConnection, then the links' hand-offs.
  void Tick() {
    Manager().Timer1Timer();
    Manager().TimerConnectionTimer();
    ui.ProcessEvents(0);
  }
  // What the device read, up to `size` bytes within `ms`.
  std::string DeviceReads(size_t size, int ms = 2000) { return pty.Receive(size, ms); }

  // Connects the pseudo-terminal by hand and plays the receiver's answer to the first
  // query; true when the connection shows it connected.
  bool ConnectSerial(std::string_view serial = "PX-0001") {
    Manager().cbxComPortChange(ports.names[0]);
    Manager().OpenPortClick();
    if (!connection.SerialComm().IsOpen()) return false;
    std::string read;
    for (int tick = 0; tick < 4 && read.find(kQuery) == std::string::npos; ++tick) {
      Tick();
      read += DeviceReads(64, 200);
    }
    if (read.find(kQuery) == std::string::npos) return false;
    if (!pty.Send(ProductInfoAnswer(serial, 4800, 38400))) return false;
    if (!ui.ProcessUntil([&] { return State().DeviceIdentified; }, 5000)) return false;
    Manager().TimerConnectionTimer();
    return heard.display.status == link::LinkStatus::kConnected;
  }

  PseudoTerminal pty;
  link::EventQueueDispatcher ui;
  Ports ports;
  Boxes boxes;
  FixedClock clock{LocalTime{2026, 1, 2, 3, 4, 5}};
  ReceiverConnection connection{ui, ports, boxes, clock};
  Heard heard;
};

TEST_F(ReceiverConnectionTest, IdentifiesTheReceiverOnASerialPortAndKeepsItsProductInfo) {
  ASSERT_TRUE(pty.Valid());
  EXPECT_EQ(connection.SerialComm().BaudRate(), link::br115200);
  ASSERT_TRUE(ConnectSerial("PX-0042"));
  EXPECT_EQ(State().LinkState, link::TLinkState::Identified);
  EXPECT_TRUE(heard.display.systemCheckTimerRunning);
  EXPECT_FALSE(heard.display.supervisionTimersRunning);
  EXPECT_STREQ(connection.Product().serialNumber, "PX-0042");
  EXPECT_STREQ(connection.Product().firmwareVersion, "2.31");
  EXPECT_EQ(connection.Product().nmeaInBaud, 4800);
  EXPECT_EQ(connection.Product().nmeaOutBaud, 38400);
  // The window hears what to show of each marker line, and nothing else of the end line.
  ASSERT_FALSE(heard.productChanges.empty());
  EXPECT_EQ(heard.productChanges.front().firmwareLabel, "Firmware Version: 2.31");
  EXPECT_GT(heard.receivedBytes, 0u);
  // The last line written is the handshake's query.
  EXPECT_NE(connection.LastLineWritten().find(kQuery), std::string::npos);
  EXPECT_TRUE(boxes.shown.empty());
}

// The commands the user gives reach the receiver as their wire form, or not at all.
TEST_F(ReceiverConnectionTest, CommandsOfTheUserReachTheReceiverAsTheirWireForm) {
  ASSERT_TRUE(pty.Valid());
  ASSERT_TRUE(ConnectSerial());
  DeviceReads(4096, 100);  // whatever queries were still under way

  struct Case {
    const char* what;
    int32_t in, out;
    config::BaudRateSend result;
    std::string wire;  // empty: nothing is written
  };
  const Case cases[] = {
      {"9600 in, 38400 out", 9600, 38400, config::BaudRateSend::kSent,
       Sentence("$PDBG,040,4,042,2,,,,")},
      {"4800 both", 4800, 4800, config::BaudRateSend::kSent, Sentence("$PDBG,040,5,042,5,,,,")},
      {"a rate the receiver has not", 19200, 4800, config::BaudRateSend::kNoSelection, ""},
      {"none selected", 0, 9600, config::BaudRateSend::kNoSelection, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(connection.SendBaudRateCommand(c.in, c.out), c.result);
    const std::string read =
        DeviceReads(c.wire.empty() ? 1 : c.wire.size(), c.wire.empty() ? 100 : 2000);
    EXPECT_EQ(read, c.wire);
  }

  // Read Device: the query with the static-data capture, the view emptied, the report
  // armed; the listing fills the view when its end marker arrives.
  heard.staticViews.clear();
  EXPECT_TRUE(connection.ReadDevice());
  EXPECT_EQ(DeviceReads(Sentence("$PDBG,099,1,,,,,,").size()), Sentence("$PDBG,099,1,,,,,,"));
  EXPECT_EQ(connection.Report().ReportCountdown, config::kReportDelayTicks);
  ASSERT_EQ(heard.staticViews, std::vector<int>{0});
  ASSERT_TRUE(pty.Send("[STATIC DATA]\r\nMMSI=123456789\r\nNAME=TEST\r\n[END OF STATIC DATA]\r\n"));
  ASSERT_TRUE(ui.ProcessUntil([&] { return heard.staticViews.size() == 2; }, 5000));
  EXPECT_GE(heard.staticViews[1], 2);
  EXPECT_FALSE(connection.Capture().ViewChanged) << "told once";

  // The reset's query asks with value 0 and no capture.
  EXPECT_TRUE(connection.RequestProductInfo(config::kProductInfoReset, false));
  EXPECT_EQ(DeviceReads(Sentence("$PDBG,099,0,,,,,,").size()), Sentence("$PDBG,099,0,,,,,,"));
  EXPECT_EQ(heard.staticViews.size(), 2u);
}

// A command without a link fails, is told before the box, and the box has the texts in
// use; Read Device arms the report all the same.
TEST_F(ReceiverConnectionTest, ACommandThatCannotBeWrittenIsReportedOnce) {
  EXPECT_FALSE(connection.ReadDevice());
  ASSERT_EQ(heard.events, std::vector<std::string>{"write failed, boxes 0"});
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "open error (language file)");
  EXPECT_EQ(boxes.shown[0].caption, "Fehler");
  EXPECT_EQ(boxes.shown[0].icon, link::PromptIcon::kError);
  EXPECT_EQ(connection.Report().ReportCountdown, config::kReportDelayTicks);

  EXPECT_EQ(connection.SendBaudRateCommand(9600, 9600), config::BaudRateSend::kWriteFailed);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(connection.SendBaudRateCommand(1234, 9600), config::BaudRateSend::kNoSelection);
  EXPECT_EQ(boxes.shown.size(), 2u) << "nothing sent, nothing shown";
}

// The restart announcement starts the wait: the link is closed at the first step and
// connected again on the same port at the last, and the caller hears each move of the
// dialog and the reconnection before it happens.
TEST_F(ReceiverConnectionTest, TheRestartWaitClosesAndConnectsTheSamePortAgain) {
  ASSERT_TRUE(pty.Valid());
  ASSERT_TRUE(ConnectSerial());
  ASSERT_TRUE(pty.Send(Sentence("$PTSK,R,TXT,SYSTEM RESTART")));
  ASSERT_TRUE(ui.ProcessUntil([&] { return !heard.progress.empty(); }, 5000));
  EXPECT_TRUE(heard.progress[0].second) << "announced";
  EXPECT_TRUE(heard.progress[0].first.shown);
  EXPECT_EQ(connection.Restart().RestartStep, 1);

  connection.AdvanceRestartWait();  // the first tick: the link closes, the bar at 2
  EXPECT_FALSE(connection.SerialComm().IsOpen());
  EXPECT_FALSE(connection.IsEngaged());
  for (int position = 3; position < config::kRestartLastStep; ++position) {
    connection.AdvanceRestartWait();
    EXPECT_EQ(heard.progress.back().first.position, position);
  }
  EXPECT_TRUE(heard.events.empty());
  connection.AdvanceRestartWait();  // the last step: connected again
  EXPECT_EQ(heard.events, std::vector<std::string>{"reconnect"});
  EXPECT_EQ(connection.Restart().RestartStep, 0);
  EXPECT_FALSE(heard.progress.back().first.shown) << "the dialog hides";
  EXPECT_TRUE(connection.SerialComm().IsOpen());
  EXPECT_EQ(connection.SerialComm().DeviceName(), pty.Path());
  EXPECT_TRUE(connection.IsEngaged());
  EXPECT_TRUE(heard.display.connectPressed);
}

TEST_F(ReceiverConnectionTest, APortThatHangsUpIsToldAndEndsTheConnection) {
  ASSERT_TRUE(pty.Valid());
  ASSERT_TRUE(ConnectSerial());
  pty.CloseMaster();
  ASSERT_TRUE(ui.ProcessUntil([&] { return !connection.SerialComm().IsOpen(); }, 5000));
  EXPECT_EQ(heard.hungUp, std::vector<std::string>{pty.Path()});
  EXPECT_FALSE(connection.IsEngaged());
  EXPECT_FALSE(State().DeviceIdentified);
  EXPECT_EQ(heard.display.status, link::LinkStatus::kDisconnect);
  // A command now fails as a command without a link does.
  EXPECT_FALSE(connection.RequestProductInfo(config::kProductInfoFull, false));
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// The link the settings choose is where every line goes: over Wi-Fi the queries and
// commands reach the bridge, never the serial port, and the bridge's lines are received.
TEST_F(ReceiverConnectionTest, OverWiFiEveryLineGoesToTheBridge) {
  ASSERT_TRUE(pty.Valid());
  LoopbackServer server;
  link::ConnectionSettings settings = connection.Settings();
  settings.link = link::kWiFiLink;
  settings.wifiAddress = "127.0.0.1";
  settings.wifiPort = std::to_string(server.Port());
  connection.SetSettings(settings);
  Manager().OpenPortClick();
  ASSERT_NE(connection.TcpClient(), nullptr);
  link::testing::Fd peer = server.Accept(5000);
  ASSERT_TRUE(peer.valid());
  ASSERT_TRUE(ui.ProcessUntil([&] { return !connection.TcpClient()->Connecting(); }, 5000));

  std::string read;
  for (int tick = 0; tick < 4 && read.find(kQuery) == std::string::npos; ++tick) {
    Tick();
    read += LoopbackServer::Read(peer, 22, 300);
  }
  ASSERT_NE(read.find(kQuery), std::string::npos);
  ASSERT_TRUE(LoopbackServer::SendAll(peer, ProductInfoAnswer("WIFI-7", 9600, 9600)));
  ASSERT_TRUE(ui.ProcessUntil([&] { return State().DeviceIdentified; }, 5000));
  EXPECT_STREQ(connection.Product().serialNumber, "WIFI-7");

  const std::string command = Sentence("$PDBG,040,4,042,4,,,,");
  ASSERT_EQ(connection.SendBaudRateCommand(9600, 9600), config::BaudRateSend::kSent);
  EXPECT_NE(LoopbackServer::Read(peer, 4096, 1000).find(command), std::string::npos);
  EXPECT_EQ(DeviceReads(1, 100), "") << "nothing on the serial port";
  EXPECT_FALSE(connection.SerialComm().IsOpen());
}

}  // namespace
}  // namespace pelyx::receiver
