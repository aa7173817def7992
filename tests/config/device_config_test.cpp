// The device configuration through its public operations, with a scripted window: the
// product-information lines, the handshake, the static-data capture, the command rules,
// the baud-rate command, the restart wait and the configuration report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codec/intake.h"
#include "codec/stores.h"
#include "config/commands.h"
#include "config/config_form.h"
#include "config/identification.h"
#include "config/product_info.h"
#include "config/receiver_protocol.h"
#include "config/report.h"

namespace pelyx::config {
namespace {

// ---- A scripted connection -------------------------------------------------------------

class FakeLink : public ConnectionControl {
 public:
  // Shares the Window's event log, so link calls and dialog calls land in one ordered list.
  explicit FakeLink(std::vector<std::string>& log) : events(log) {}

  // Every attempt is recorded and only successful writes go into written, so a failed write shows
  // in attempts alone.
  bool WriteLine(const char* bytes, size_t length) override {
    attempts.emplace_back(bytes, length);
    if (writeWorks) written.emplace_back(bytes, length);
    return writeWorks;
  }
  bool AutoDetecting() const override { return autoMode; }
  bool IsEngaged() const override { return engaged; }
  // Flips engaged; the restart tests expect no toggles at all.
  void ToggleConnection() override {
    ++toggles;
    engaged = !engaged;
    events.push_back("toggle");
  }
  // Closing a link with nothing engaged does nothing: no count and no event. This is how a link
  // dropped by the far side shows up.
  void CloseLink() override {
    if (!engaged) return;
    engaged = false;
    ++closes;
    events.push_back("close");
  }
  // Logs every request, but counts and changes state only when nothing is engaged;
  // reconnectEngages decides whether the attempt starts.
  bool ReconnectLink() override {
    events.push_back("reconnect");
    if (engaged) return true;
    ++reconnects;
    engaged = reconnectEngages;
    return engaged;
  }
  void SelectPortByName(std::string_view name) override {
    selectedPort = name;
    events.push_back(std::string("select ").append(name));  // GCC 12 -Wrestrict on "x" + string
  }
  // Uses the real PortToRestart, so changing typed, ports or selected steers which port the
  // restart wait picks.
  std::string RestartPortName() const override { return PortToRestart(typed, ports, selected); }
  void ShowPortOpenError() override { ++errorBoxes; }

  std::vector<std::string>& events;
  std::vector<std::string> attempts, written;
  bool writeWorks = true;
  bool autoMode = false;
  int toggles = 0;
  int errorBoxes = 0;
  bool engaged = true;           // a connection is engaged on the selected link
  bool reconnectEngages = true;  // a reconnection starts an attempt
  int closes = 0;
  int reconnects = 0;
  std::string selectedPort;
  // The port list of the connection settings.
  std::vector<std::string> ports = {"ttyS0", "ttyUSB0", "ttyUSB1"};
  int selected = 0;
  std::string typed;  // a port typed by the user
};

// Everything the window holds for the device configuration, with what it shows of the
// restart wait's dialog: "show" and "hide" in the event log, the bar's positions.
struct Window {
  // link and handler take references to members declared above them; the callback appends to
  // changes, which is only used after construction.
  Window()
      : link(events),
        handler(info, identification, capture, restart, link,
                [this](const ProductInfoChange& c) { changes.push_back(c); }) {}
  std::vector<std::string> events;  // the dialog's and the link's calls, in order
  FakeLink link;
  DataStores stores{};
  ProductInfo info{};
  IdentificationState identification;
  StaticCapture capture;
  RestartWait restart;
  ReportState report;
  DeviceLineHandler handler;
  std::vector<ProductInfoChange> changes;  // as the handler reported them
  std::vector<int> progress;               // the bar's positions shown

  // Parses directly, without the handler, so no change callback fires and no dialog is shown.
  ProductInfoChange Parse(const std::string& line) { return ParseProductInfoLine(line, info); }
  // A received line through the device-line handler, as the window has it.
  void Receive(const std::string& line) {
    // Only a new change that announces a restart shows the dialog; the size check keeps an older
    // change from showing it again.
    const size_t before = changes.size();
    handler.TakeLine(line);
    if (changes.size() > before && changes.back().restartAnnounced) ShowProgress();
  }
  void Advance(const std::string& line) {
    AdvanceIdentification(line, link.IsEngaged(), identification, capture);
  }
  void Tick() {
    // False when no wait step ran; otherwise the bar position is recorded and a hidden dialog logs
    // "hide".
    if (!AdvanceRestartWait(restart, link)) return;
    progress.push_back(restart.Progress.position);
    if (!restart.Progress.shown) events.push_back("hide");
  }
  void ShowProgress() {
    events.push_back("show");
    progress.push_back(restart.Progress.position);
  }
  std::vector<std::string> View() const {
    // The captured view as strings, bounded by ViewLineCount.
    return {capture.ViewLines, capture.ViewLines + capture.ViewLineCount};
  }
};

// ---- Product information lines ----------------------------------------------------------

struct LineCase {
  const char* name;
  std::string line;
  std::function<void(Window&)> before;
  std::function<void(const Window&, const ProductInfoChange&)> check;
};

// Each case gets a new Window, optionally changed by before, and parses one line. Markers are
// found anywhere in the line, not only after the $PTSK prefix. A value ends at the '*', and a line
// without one reads the value as empty and clears what was stored.
TEST(ParseProductInfoLine, AppliesEveryMarkerAsItsValueRuleSays) {
  const std::string longSerial = "ABCDEFGHIJKLMNOPQRST";  // 20 characters, field holds 15
  const std::string longFirmware(30, 'F');
  const std::string longSsid(70, 'S');
  const std::vector<LineCase> cases = {
      {"firmware", "$PTSK,R,TXT,FIRMWARE=1.02*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_STREQ(w.info.firmwareVersion, "1.02");
         EXPECT_EQ(f.firmwareLabel, "Firmware Version: 1.02");
         EXPECT_TRUE(w.info.firmwareKnown);
       }},
      {"firmware cut to its field", "FIRMWARE=" + longFirmware + "*00\r\n", nullptr,
       [&](const Window& w, const ProductInfoChange&) {
         // The firmware field keeps 24 characters of 30.
         EXPECT_EQ(std::string(w.info.firmwareVersion), longFirmware.substr(0, 24));
       }},
      {"rx rate with unit", "$PTSK,R,TXT,RX BAUD RATE=9600 BPS*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_EQ(w.info.nmeaInBaud, 9600);
         EXPECT_EQ(f.nmeaInItem, 1);
       }},
      {"rx rate no item holds", "$PTSK,R,TXT,RX BAUD RATE=115200*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_EQ(w.info.nmeaInBaud, 115200);
         // 115200 is stored, but the reported item is 0.
         EXPECT_EQ(f.nmeaInItem, 0);
       }},
      {"rx rate without checksum is empty", "$PTSK,R,TXT,RX BAUD RATE=9600\r\n",
       [](Window& w) { w.info.nmeaInBaud = 4800; },
       [](const Window& w, const ProductInfoChange&) { EXPECT_EQ(w.info.nmeaInBaud, 0); }},
      {"rx rate beyond 32 bits", "$PTSK,R,TXT,RX BAUD RATE=99999999999999999999*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange&) { EXPECT_EQ(w.info.nmeaInBaud, INT32_MAX); }},
      {"tx rate", "$PTSK,R,TXT,TX BAUD RATE=4800*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_EQ(w.info.nmeaOutBaud, 4800);
         EXPECT_EQ(f.nmeaOutItem, 2);
         EXPECT_EQ(f.nmeaInItem, std::nullopt);  // the other box untouched
       }},
      {"serial number", "$PTSK,R,TXT,SERIAL NO.=AB123*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange&) {
         EXPECT_STREQ(w.info.serialNumber, "AB123");
         EXPECT_TRUE(w.info.serialKnown);
       }},
      {"serial number without checksum", "$PTSK,R,TXT,SERIAL NO.=AB123\r\n",
       [](Window& w) { std::strcpy(w.info.serialNumber, "OLD"); },
       [](const Window& w, const ProductInfoChange&) {
         // The value is empty and clears the old serial, yet serialKnown is set because the marker
         // was seen.
         EXPECT_STREQ(w.info.serialNumber, "");
         EXPECT_TRUE(w.info.serialKnown);
       }},
      {"serial number cut to its field", "SERIAL NO.=" + longSerial + "*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange&) {
         EXPECT_STREQ(w.info.serialNumber, "ABCDEFGHIJKLMNO");
       }},
      {"checksum before the marker", "*$PTSK,R,TXT,FIRMWARE=1.0\r\n",
       [](Window& w) { std::strcpy(w.info.firmwareVersion, "9.9"); },
       [](const Window& w, const ProductInfoChange& f) {
         // With the only '*' ahead of the marker, the value reads empty, as with no checksum.
         EXPECT_STREQ(w.info.firmwareVersion, "");
         EXPECT_EQ(f.firmwareLabel, "Firmware Version: ");
         EXPECT_TRUE(w.info.firmwareKnown);
       }},
      {"daughter board present", "$PTSK,R,TXT,DAUGHTER BOARD=1*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_TRUE(w.info.daughterBoard);
         EXPECT_EQ(f.n2kRowShown, true);
         // The Wi-Fi row and the extended page's tab keep what they show.
         EXPECT_EQ(f.wifiRowShown, std::nullopt);
         EXPECT_EQ(f.daughterTabShown, std::nullopt);
       }},
      {"no daughter board", "$PTSK,R,TXT,DAUGHTER BOARD=0*00\r\n",
       [](Window& w) { w.info.daughterBoard = true; },
       [](const Window& w, const ProductInfoChange& f) {
         // Absence hides the N2K row, Wi-Fi row and extended tab together, while presence only
         // shows the N2K row.
         EXPECT_FALSE(w.info.daughterBoard);
         EXPECT_EQ(f.n2kRowShown, false);
         EXPECT_EQ(f.wifiRowShown, false);
         EXPECT_EQ(f.daughterTabShown, false);
       }},
      {"n2k status", "$PTSK,R,TXT,N2K: OK*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         // Each status line sets only its own text and reported flag.
         EXPECT_EQ(f.n2kStatus, "OK");
         EXPECT_EQ(f.wifiStatus, std::nullopt);
         EXPECT_TRUE(w.info.n2kReported);
         EXPECT_FALSE(w.info.wifiReported);
       }},
      {"wifi status", "$PTSK,R,TXT,WIFI: CONNECTED*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_EQ(f.wifiStatus, "CONNECTED");
         EXPECT_TRUE(w.info.wifiReported);
         EXPECT_FALSE(w.info.n2kReported);
       }},
      {"ssid", "$PTSK,R,TXT,WIFI SSID=(MyBoat)*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_STREQ(w.info.wifiSsid, "MyBoat");
         EXPECT_EQ(f.wifiSsid, "MyBoat");
         EXPECT_FALSE(w.info.wifiReported);  // "WIFI SSID=(" is no status line
         EXPECT_EQ(f.wifiStatus, std::nullopt);
       }},
      {"ssid without parenthesis", "$PTSK,R,TXT,WIFI SSID=(MyBoat*00\r\n",
       [](Window& w) { std::strcpy(w.info.wifiSsid, "Old"); },
       [](const Window& w, const ProductInfoChange&) { EXPECT_STREQ(w.info.wifiSsid, ""); }},
      {"ssid cut to its field", "$PTSK,R,TXT,WIFI SSID=(" + longSsid + ")*00", nullptr,
       [&](const Window& w, const ProductInfoChange&) {
         // The SSID field keeps 63 characters of 70.
         EXPECT_EQ(std::string(w.info.wifiSsid), longSsid.substr(0, 63));
       }},
      {"password", "$PTSK,R,TXT,WiFi PW=(abcdefgh)*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         EXPECT_STREQ(w.info.wifiPassword, "abcdefgh");
         // The password edit shows one asterisk per character, eight here.
         EXPECT_EQ(f.wifiPasswordMask, "********");
       }},
      {"two markers in one line", "FIRMWARE=1.0 SERIAL NO.=X9*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange&) {
         // The firmware value runs to the '*' and swallows the serial marker, which the serial
         // rule still finds on its own.
         EXPECT_STREQ(w.info.firmwareVersion, "1.0 SERIAL NO.=X9");
         EXPECT_STREQ(w.info.serialNumber, "X9");
       }},
      {"markers are case-sensitive", "$PTSK,R,TXT,firmware=1.0*00\r\n", nullptr,
       [](const Window& w, const ProductInfoChange& f) {
         // The change reports nothing via Any().
         EXPECT_FALSE(w.info.firmwareKnown);
         EXPECT_FALSE(f.Any());
       }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    if (c.before) c.before(w);
    const ProductInfoChange change = w.Parse(c.line);
    c.check(w, change);
  }
}

TEST(ParseProductInfoLine, SecurityCodeSelectsItemAndPasswordEdit) {
  struct Case {
    std::string value;
    uint8_t stored;
    int item;
    bool passwordVisible;
  };
  // 4 selects item 2 and 3 selects item 1, both showing the password. 0 selects item 0 and hides
  // it, and an empty value reads 0. 7 is stored with no item (-1), and 260 kept in a byte becomes
  // 4.
  const Case cases[] = {
      {"4", 4, 2, true},  {"0", 0, 0, false}, {"3", 3, 1, true},
      {"7", 7, -1, true}, {"", 0, 0, false},  {"260", 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Window w;
    const ProductInfoChange change = w.Parse("$PTSK,R,TXT,WiFi SECURITY=(" + c.value + ")*00\r\n");
    EXPECT_EQ(w.info.wifiSecurity, c.stored);
    EXPECT_EQ(change.wifiSecurityItem, c.item);
    EXPECT_EQ(change.wifiPasswordShown, c.passwordVisible);
  }
}

TEST(ParseProductInfoLine, RestartNeedsTheCompleteSentenceWithItsChecksum) {
  struct Case {
    const char* name;
    std::string line;
    bool starts;
  };
  const Case cases[] = {
      {"announcement", "$PTSK,R,TXT,SYSTEM RESTART*48\r\n", true},
      {"wrong checksum", "$PTSK,R,TXT,SYSTEM RESTART*00\r\n", false},
      {"no checksum", "$PTSK,R,TXT,SYSTEM RESTART\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    // A wait already at step 5 shows that an announcement restarts it at step 1 and position 0
    // with the middle value 8 kept. A rejected line leaves the wait untouched.
    w.restart.RestartStep = 5;
    w.restart.Progress = {true, 8, 5};
    // Parse alone reports the announcement; Receive runs the handler, which starts the wait, and
    // the window shows the dialog.
    EXPECT_EQ(w.Parse(c.line).restartAnnounced, c.starts);
    w.Receive(c.line);
    EXPECT_EQ(w.restart.RestartStep, c.starts ? 1 : 5);
    EXPECT_EQ(w.events, c.starts ? std::vector<std::string>{"show"} : std::vector<std::string>{});
    EXPECT_EQ(w.restart.Progress, (WaitProgress{true, 8, c.starts ? 0 : 5}));
  }
}

// ---- The handshake --------------------------------------------------------------------

TEST(AdvanceIdentification, MovesIdleToIdentifyingUnlessAlreadyConnected) {
  struct Case {
    const char* name;
    bool identified, pressed, withLine;
    TLinkState expected;
  };
  // From Idle, a pressed button or any received line moves to Identifying and zeroes TickCount.
  // Only an already identified device with the button down stays Idle with TickCount untouched.
  const Case cases[] = {
      {"attempt starts", false, true, false, TLinkState::Identifying},
      {"any line while idle", false, false, true, TLinkState::Identifying},
      {"identified, button up", true, false, true, TLinkState::Identifying},
      {"identified, button down", true, true, true, TLinkState::Idle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentificationState s;
    s.TickCount = 9;
    s.DeviceIdentified = c.identified;
    StaticCapture capture;
    // nullopt stands for a tick with no line received.
    AdvanceIdentification(c.withLine ? std::optional<std::string_view>("$GPGGA\r\n") : std::nullopt,
                          c.pressed, s, capture);
    EXPECT_EQ(s.LinkState, c.expected);
    EXPECT_EQ(s.TickCount, c.expected == TLinkState::Identifying ? 0 : 9);
  }
}

TEST(AdvanceIdentification, OnlyTheEndLineIdentifies) {
  struct Case {
    const char* name;
    std::string line;
    bool identifies;
  };
  const std::string end = ProductInfoEndLine();
  // The marker identifies wherever it sits, except in lines starting with an AIS or GPS prefix,
  // and only in upper case. Identifying zeroes TickCount.
  const Case cases[] = {
      {"end line", end, true},
      {"end marker inside other text", "xx$PTSK,R,TXT,PROD. INFO. END yy\r\n", true},
      {"firmware line", FirmwareLine("1.02"), false},
      {"end marker in an AIS line", "!AIVDM " + end, false},
      {"end marker in a GPS line", "$GPGGA " + end, false},
      {"lower case", "$ptsk,r,txt,prod. info. end*00\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentificationState s;
    s.LinkState = TLinkState::Identifying;
    s.TickCount = 4;
    StaticCapture capture;
    AdvanceIdentification(c.line, true, s, capture);
    EXPECT_EQ(s.DeviceIdentified, c.identifies);
    EXPECT_EQ(s.LinkState, c.identifies ? TLinkState::Identified : TLinkState::Identifying);
    EXPECT_EQ(s.TickCount, c.identifies ? 0 : 4);
  }
}

// The receiver's answer through a line assembler, as the window wires it: the intake
// first, then the device line handler.
TEST(DeviceLineHandler, ReceiverAnswerIdentifiesAndFillsProductInfo) {
  Window w;
  w.link.engaged = true;
  SentenceIntake intake(w.stores);
  LineAssembler assembler;
  // Each assembled line reaches both consumers.
  assembler.AddConsumer(&intake);
  assembler.AddConsumer(&w.handler);

  // Button down with no line moves Idle to Identifying before the query goes out.
  AdvanceIdentification(std::nullopt, true, w.identification, w.capture);
  ASSERT_EQ(w.identification.LinkState, TLinkState::Identifying);
  // A full request with capture arms static-data capture and clears the view, which sets
  // ViewChanged.
  ASSERT_TRUE(RequestProductInfo(kProductInfoFull, true, CommandSource::kDetection, w.stores,
                                 w.capture, w.link));
  EXPECT_TRUE(w.capture.ViewChanged);
  // Reset, so the check below sees only the change made by the listing.
  w.capture.ViewChanged = false;

  std::string answer = FirmwareLine("2.10") + SerialNoLine("AB123") + RxBaudRateLine(38400) +
                       TxBaudRateLine(4800) + DaughterBoardLine(true) + WifiStatusLine("OK") +
                       WifiSsidLine("Boat") + WifiSecurityLine(4) + WifiPasswordLine("pw123456");
  assembler.Feed(answer);
  // All product-info lines are in, but identification waits for the end line.
  EXPECT_FALSE(w.identification.DeviceIdentified);
  assembler.Feed(ProductInfoEndLine());
  EXPECT_TRUE(w.identification.DeviceIdentified);
  EXPECT_EQ(w.identification.LinkState, TLinkState::Identified);

  // Once identified and armed, the lines between the markers become the view without their line
  // endings, and the end marker disarms capture.
  assembler.Feed(StaticDataBeginLine() + StaticDataLine("NAME", "X") + StaticDataLine("MMSI", "1") +
                 StaticDataEndLine());
  EXPECT_EQ(w.View(), (std::vector<std::string>{"NAME=X", "MMSI=1"}));
  EXPECT_TRUE(w.capture.ViewChanged);
  ASSERT_FALSE(w.changes.empty());
  EXPECT_FALSE(w.changes.back().Any()) << "the end marker changes only the static-data view";
  EXPECT_FALSE(w.capture.StaticCaptureArmed);

  EXPECT_STREQ(w.info.firmwareVersion, "2.10");
  EXPECT_STREQ(w.info.serialNumber, "AB123");
  EXPECT_EQ(w.info.nmeaInBaud, 38400);
  EXPECT_EQ(w.info.nmeaOutBaud, 4800);
  EXPECT_TRUE(w.info.daughterBoard);
  EXPECT_STREQ(w.info.wifiSsid, "Boat");
  EXPECT_EQ(w.info.wifiSecurity, 4);
  EXPECT_STREQ(w.info.wifiPassword, "pw123456");
  // What the window was told to show of the answer, line by line.
  std::optional<int> outItem;
  std::optional<std::string> firmwareLabel;
  // A later change may leave a field unset, so the last value set for each is kept.
  for (const ProductInfoChange& c : w.changes) {
    if (c.nmeaOutItem) outItem = c.nmeaOutItem;
    if (c.firmwareLabel) firmwareLabel = c.firmwareLabel;
  }
  EXPECT_EQ(outItem, 2);
  EXPECT_EQ(firmwareLabel, "Firmware Version: 2.10");
}

// ---- Static-data capture ------------------------------------------------------------

std::vector<std::string> Listing(int count) {
  // A listing of count lines named L0, L1 and so on between the begin and end markers, each ending
  // in CR LF.
  std::vector<std::string> lines = {"[STATIC DATA]\r\n"};
  for (int i = 0; i < count; ++i) lines.push_back("L" + std::to_string(i) + "\r\n");
  lines.push_back("[END OF STATIC DATA]\r\n");
  return lines;
}

TEST(CaptureStaticData, KeepsTheLinesBetweenTheMarkersAndBoundsThem) {
  struct Case {
    const char* name;
    int lines;
    size_t shown;
  };
  // A listing longer than 100 lines keeps only the first 100.
  const Case cases[] = {{"empty listing", 0, 0},
                        {"two lines", 2, 2},
                        {"exactly 100", 100, 100},
                        {"past the 100th", 105, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.identification.LinkState = TLinkState::Identified;
    w.capture.StaticCaptureArmed = true;
    // After the end marker, state and line count are back at 0 and capture is disarmed; even an
    // empty listing marks the view changed.
    for (const std::string& line : Listing(c.lines)) w.Advance(line);
    const std::vector<std::string> shown = w.View();
    EXPECT_TRUE(w.capture.ViewChanged);
    ASSERT_EQ(shown.size(), c.shown);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], "L" + std::to_string(i));
    EXPECT_FALSE(w.capture.StaticCaptureArmed);
    EXPECT_EQ(w.capture.StaticCaptureState, 0);
    EXPECT_EQ(w.capture.StaticLineCount, 0);
  }
}

TEST(CaptureStaticData, RunsOnlyWhileIdentifiedAndArmed) {
  struct Case {
    const char* name;
    TLinkState state;
    bool armed;
  };
  // Capture needs both the Identified state and the armed flag; with either missing, no line is
  // kept and the view is not marked changed.
  const Case cases[] = {{"identifying", TLinkState::Identifying, true},
                        {"not armed", TLinkState::Identified, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.identification.LinkState = c.state;
    w.capture.StaticCaptureArmed = c.armed;
    for (const std::string& line : Listing(2)) w.Advance(line);
    EXPECT_TRUE(w.View().empty());
    EXPECT_FALSE(w.capture.ViewChanged);
    EXPECT_EQ(w.capture.StaticCaptureState, 0);
  }
}

TEST(CaptureStaticData, LongLineIsCutAndANewRequestKeepsTheCollection) {
  Window w;
  w.identification.LinkState = TLinkState::Identified;
  ASSERT_TRUE(RequestProductInfo(kProductInfoFull, true, CommandSource::kUser, w.stores, w.capture,
                                 w.link));
  const std::string longLine(120, 'Q');
  w.Advance("[STATIC DATA]\r\n");
  w.Advance("A=1\r\n");
  // Stale view content shows that a second request clears the view, while the A=1 already
  // collected survives into the final view.
  std::strcpy(w.capture.ViewLines[0], "stale");
  w.capture.ViewLineCount = 1;
  w.capture.ViewChanged = false;
  ASSERT_TRUE(RequestProductInfo(kProductInfoFull, true, CommandSource::kUser, w.stores, w.capture,
                                 w.link));
  EXPECT_TRUE(w.View().empty());
  EXPECT_TRUE(w.capture.ViewChanged);
  w.Advance(longLine + "\r\n");
  w.Advance("[END OF STATIC DATA]\r\n");
  // The 120-character line is cut to 82 characters.
  EXPECT_EQ(w.View(), (std::vector<std::string>{"A=1", longLine.substr(0, 82)}));
}

// ---- Commands -----------------------------------------------------------------------

TEST(RequestProductInfo, WritesTheDbgQuery) {
  struct Case {
    int32_t value;
    std::string line;
  };
  // The DBG fields preset in stores do not appear in the written query; value 0 is checked against
  // WithChecksum.
  const Case cases[] = {{1, "$PDBG,099,1,,,,,,*10\r\n"}, {0, WithChecksum("$PDBG,099,0,,,,,,")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Window w;
    w.stores.proprietary.dbgDirectionLetter = 'C';
    w.stores.proprietary.dbgCode[2] = 40;
    EXPECT_TRUE(
        RequestProductInfo(c.value, false, CommandSource::kUser, w.stores, w.capture, w.link));
    EXPECT_FALSE(w.capture.ViewChanged) << "without capture the view is left alone";
    EXPECT_EQ(w.link.written, std::vector<std::string>{c.line});
    // Without capture the request does not arm static-data capture.
    EXPECT_FALSE(w.capture.StaticCaptureArmed);
  }
}

TEST(SendProprietaryCommand, FailedWriteRules) {
  struct Case {
    const char* name;
    bool autoMode;
    CommandSource source;
    bool writeWorks, pressed;
    bool result;
    int toggles, errorBoxes;
  };
  // A detection query that fails during auto-detection still counts as success, with no toggle and
  // no error box. Any other failed write shows the error box, and toggles the connection only when
  // it is engaged.
  const Case cases[] = {
      {"written", false, CommandSource::kUser, true, true, true, 0, 0},
      {"auto detection query", true, CommandSource::kDetection, false, true, true, 0, 0},
      {"auto, user's command", true, CommandSource::kUser, false, true, false, 1, 1},
      {"manual query, connected", false, CommandSource::kDetection, false, true, false, 1, 1},
      {"manual, button up", false, CommandSource::kUser, false, false, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.link.autoMode = c.autoMode;
    w.link.writeWorks = c.writeWorks;
    w.link.engaged = c.pressed;
    EXPECT_EQ(RequestProductInfo(1, false, c.source, w.stores, w.capture, w.link), c.result);
    // One attempt in every case, with no retry.
    EXPECT_EQ(w.link.attempts.size(), 1u);
    EXPECT_EQ(w.link.toggles, c.toggles);
    EXPECT_EQ(w.link.errorBoxes, c.errorBoxes);
  }
}

// The rates of the two combo boxes' selected items (BaudRateOfItem: 0 for none).
TEST(SendBaudRateCommand, WritesTheCodesOfTheSelectedItems) {
  struct Case {
    int in, out;       // the selected items' indices
    std::string line;  // empty: nothing sent
  };
  // For both boxes, item 0 writes code 2, item 1 writes 4 and item 2 writes 5. Item -1 or 3 has no
  // rate, so nothing is attempted.
  const Case cases[] = {
      {1, 0, "$PDBG,040,4,042,2,,,,*15\r\n"},
      {2, 2, "$PDBG,040,5,042,5,,,,*13\r\n"},
      {0, 1, WithChecksum("$PDBG,040,2,042,4,,,,")},
      {-1, 0, ""},
      {0, -1, ""},
      {0, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + "/" + std::to_string(c.out));
    Window w;
    const BaudRateSend sent =
        SendBaudRateCommand(BaudRateOfItem(c.in), BaudRateOfItem(c.out), w.stores, w.link);
    EXPECT_EQ(sent, c.line.empty() ? BaudRateSend::kNoSelection : BaudRateSend::kSent);
    if (c.line.empty()) {
      EXPECT_TRUE(w.link.attempts.empty());
    } else {
      EXPECT_EQ(w.link.written, std::vector<std::string>{c.line});
    }
  }
}

TEST(SendBaudRateCommand, RatesOutsideTheItemsAndFailedWrites) {
  struct Case {
    const char* name;
    int32_t in, out;
    bool writeWorks;
    BaudRateSend result;
    int errorBoxes;
  };
  // 115200 has no code, so nothing is sent even beside a valid rate. A failed write returns
  // kWriteFailed with one error box.
  const Case cases[] = {
      {"9600 and 38400", 9600, 38400, true, BaudRateSend::kSent, 0},
      {"a rate the receiver cannot take", 115200, 4800, true, BaudRateSend::kNoSelection, 0},
      {"no rate", 38400, 0, true, BaudRateSend::kNoSelection, 0},
      {"write fails", 4800, 4800, false, BaudRateSend::kWriteFailed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.link.writeWorks = c.writeWorks;
    EXPECT_EQ(SendBaudRateCommand(c.in, c.out, w.stores, w.link), c.result);
    EXPECT_EQ(w.link.attempts.size(), c.result == BaudRateSend::kNoSelection ? 0u : 1u);
    EXPECT_EQ(w.link.errorBoxes, c.errorBoxes);
  }
  Window w;
  // 9600 writes code 4 and 38400 writes code 2.
  ASSERT_EQ(SendBaudRateCommand(9600, 38400, w.stores, w.link), BaudRateSend::kSent);
  EXPECT_EQ(w.link.written, std::vector<std::string>{WithChecksum("$PDBG,040,4,042,2,,,,")});
}

// ---- The restart wait ---------------------------------------------------------------

TEST(AdvanceRestartWait, StepsThroughTheWaitAndReconnectsTheSelectedPort) {
  Window w;
  w.link.selected = 2;  // ttyUSB1
  w.Tick();             // no wait pending
  EXPECT_TRUE(w.events.empty());
  EXPECT_FALSE(w.restart.Progress.shown);

  // The announcement sets step 1 and shows the dialog at position 0.
  w.Receive(SystemRestartLine());
  ASSERT_EQ(w.restart.RestartStep, 1);
  EXPECT_EQ(w.restart.Progress, (WaitProgress{true, 8, 0}));
  // The first tick remembers the selected port and closes the engaged link; the bar jumps to 2.
  w.Tick();
  EXPECT_EQ(w.restart.RestartPort, "ttyUSB1");
  EXPECT_EQ(w.link.closes, 1);
  w.link.selected = 0;  // the list changes while the link is down
  // Five more ticks only move the bar, from 3 to 7, while the link stays closed.
  for (int tick = 0; tick < 5; ++tick) {
    w.Tick();
    EXPECT_TRUE(w.restart.Progress.shown);
    EXPECT_EQ(w.link.closes, 1);
    EXPECT_EQ(w.link.reconnects, 0);
  }
  // The last tick selects the remembered port rather than the current selection, reconnects, and
  // hides the dialog at position 8.
  w.Tick();
  EXPECT_EQ(w.progress, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(w.restart.RestartStep, 0);
  EXPECT_EQ(w.events,
            (std::vector<std::string>{"show", "close", "select ttyUSB1", "reconnect", "hide"}));
  EXPECT_TRUE(w.link.engaged);
  EXPECT_EQ(w.link.toggles, 0) << "explicit closing and connecting, no toggles";
  // With the wait over, a tick records nothing.
  w.Tick();
  EXPECT_EQ(w.progress.size(), 8u);
}

TEST(PortToRestart, TheShownPortOrElseTheFirstPort) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    int selected;
    std::string port;
    std::string typed = "";
  };
  // Typed text that names a port wins. Otherwise the selected item is used, or the first item when
  // nothing is selected. "N/A", as the only item or as typed text, gives no port, and so does an
  // empty list.
  const Case cases[] = {
      {"nothing selected", {"ttyS0", "ttyUSB0"}, -1, "ttyS0"},
      {"no port exists", {"N/A"}, 0, ""},
      {"empty list", {}, -1, ""},
      // A port typed into the list (a pseudo-terminal, an adapter under another name)
      // is the one connected again, not the item that stayed selected.
      {"a typed port", {"ttyS0", "ttyUSB0"}, 0, "pts/7", "pts/7"},
      {"the selected item", {"ttyS0", "ttyUSB0"}, 1, "ttyUSB0", "ttyUSB0"},
      {"the selected item, no text", {"ttyS0", "ttyUSB0"}, 1, "ttyUSB0"},
      {"N/A shown", {"N/A"}, 0, "", "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PortToRestart(c.typed, c.items, c.selected), c.port);
  }
}

TEST(AdvanceRestartWait, TheShownPortOrElseTheFirstPortIsConnectedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    int selected;
    std::string port;
    std::string typed = "";
  };
  const Case cases[] = {
      {"nothing selected", {"ttyS0", "ttyUSB0"}, -1, "ttyS0"},
      {"no port exists", {"N/A"}, 0, ""},
      {"empty list", {}, -1, ""},
      {"a typed port", {"ttyS0", "ttyUSB0"}, 0, "pts/7", "pts/7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.link.ports = c.items;
    w.link.selected = c.selected;
    w.link.typed = c.typed;
    w.Receive(SystemRestartLine());
    // Seven ticks end the wait with one close and one reconnect, even when the chosen port is
    // empty.
    for (int tick = 0; tick < 7; ++tick) w.Tick();
    EXPECT_EQ(w.restart.RestartStep, 0);
    EXPECT_EQ(w.link.selectedPort, c.port);
    EXPECT_EQ(w.link.closes, 1);
    EXPECT_EQ(w.link.reconnects, 1);
    EXPECT_FALSE(w.restart.Progress.shown);
  }
}

// A port that hangs up right after the announcement refills the port list before the
// wait's first tick, and the list then shows its first port: the port the link was on
// at the announcement is the one connected again.
TEST(AdvanceRestartWait, ThePortOfTheAnnouncementIsConnectedAgainAfterARescan) {
  Window w;
  w.link.selected = 2;  // ttyUSB1
  w.Receive(SystemRestartLine());
  w.link.selected = 0;  // refilled by the hang-up
  for (int tick = 0; tick < 7; ++tick) w.Tick();
  EXPECT_EQ(w.restart.RestartStep, 0);
  EXPECT_EQ(w.link.selectedPort, "ttyUSB1");
  EXPECT_EQ(w.link.reconnects, 1);
}

TEST(AdvanceRestartWait, NewAnnouncementStartsOver) {
  Window w;
  w.Receive(SystemRestartLine());
  // Four ticks reach step 5. A second announcement resets step and position, and seven more ticks
  // finish.
  for (int tick = 0; tick < 4; ++tick) w.Tick();
  ASSERT_EQ(w.restart.RestartStep, 5);
  w.Receive(SystemRestartLine());
  EXPECT_EQ(w.restart.RestartStep, 1);
  EXPECT_EQ(w.progress.back(), 0);
  EXPECT_EQ(w.restart.Progress, (WaitProgress{true, 8, 0}));
  for (int tick = 0; tick < 7; ++tick) w.Tick();
  EXPECT_EQ(w.restart.RestartStep, 0);
  // Closed at the first announcement (the second finds nothing engaged), reconnected
  // once.
  EXPECT_EQ(w.link.closes, 1);
  EXPECT_EQ(w.link.reconnects, 1);
  EXPECT_TRUE(w.link.engaged);
}

// The link as the restart wait finds it: still engaged at its first step or already
// ended by the receiver's side (a bridge that drops the connection), and a connection
// engaged by the time of its last step or not (the user may have connected meanwhile,
// or the reconnection may not start). Only an engaged link is closed, only a link with
// nothing engaged is connected again, and the reconnection is always asked for by
// operation, never by toggling.
TEST(AdvanceRestartWait, ClosesOnlyAnEngagedLinkAndConnectsOnlyWhenNothingIsEngaged) {
  struct Case {
    const char* name;
    bool engagedAtAnnouncement;
    bool engagedBeforeLastStep;  // set just before the last step
    bool reconnectEngages;
    std::vector<std::string> events;
    int reconnects;
    bool engaged;
  };
  const Case cases[] = {
      {"engaged throughout the restart",
       true,
       false,
       true,
       {"show", "close", "select ttyUSB0", "reconnect", "hide"},
       1,
       true},
      {"dropped by the receiver's side",
       false,
       false,
       true,
       {"show", "select ttyUSB0", "reconnect", "hide"},
       1,
       true},
      {"connected again by the user",
       true,
       true,
       true,
       {"show", "close", "select ttyUSB0", "reconnect", "hide"},
       0,
       true},
      {"the reconnection does not start",
       false,
       false,
       false,
       {"show", "select ttyUSB0", "reconnect", "hide"},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.link.selected = 1;  // ttyUSB0
    w.link.engaged = c.engagedAtAnnouncement;
    w.link.reconnectEngages = c.reconnectEngages;
    w.Receive(SystemRestartLine());
    // Six ticks reach the last step, and engaged may be set just before it, as when the user has
    // connected meanwhile.
    for (int tick = 0; tick < 6; ++tick) w.Tick();
    // FakeLink logs "reconnect" even when engaged, so the events match while reconnects stays 0 in
    // that case.
    if (c.engagedBeforeLastStep) w.link.engaged = true;
    w.Tick();
    EXPECT_EQ(w.restart.RestartStep, 0);
    EXPECT_EQ(w.events, c.events);
    EXPECT_EQ(w.link.reconnects, c.reconnects);
    EXPECT_EQ(w.link.engaged, c.engaged);
    EXPECT_EQ(w.link.toggles, 0);
    EXPECT_FALSE(w.restart.Progress.shown);
  }
}

// ---- The report ---------------------------------------------------------------------

class ScriptedPrompt : public ConfigPrompt {
 public:
  // Records text and caption of each question and returns the scripted answers in order, then
  // Cancel once they run out.
  PromptAnswer Message(std::string_view text, std::string_view caption, PromptButtons buttons,
                       PromptIcon icon) override {
    asked.push_back(std::string(text) + "|" + std::string(caption));
    lastButtons = buttons;
    lastIcon = icon;
    if (answers.empty()) return PromptAnswer::kCancel;
    PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Records filter, extension and proposed name; a savePath left unset makes the dialog return
  // nothing, as if cancelled.
  std::optional<std::string> SaveFileName(std::string_view filter, std::string_view extension,
                                          std::string_view proposed) override {
    dialogs.push_back(std::string(filter) + "|" + std::string(extension) + "|" +
                      std::string(proposed));
    return savePath;
  }
  std::deque<PromptAnswer> answers;
  std::optional<std::string> savePath;
  std::vector<std::string> asked, dialogs;
  PromptButtons lastButtons{};
  PromptIcon lastIcon{};
};

// strcpy needs serial and firmware to fit their fields.
ProductInfo Info(const char* serial, const char* firmware, int in, int out) {
  ProductInfo info{};
  std::strcpy(info.serialNumber, serial);
  std::strcpy(info.firmwareVersion, firmware);
  info.nmeaInBaud = in;
  info.nmeaOutBaud = out;
  return info;
}

// A fixed local time keeps the report header predictable.
const LocalTime kWhen = {2026, 5, 8, 9, 3, 7};

TEST(ReportLines, WithoutDaughterBoard) {
  const std::vector<std::string> lines = ReportLines(Info("AB123", "1.0", 38400, 4800), kWhen);
  const std::vector<std::string> head = {
      "===========================================",
      "   TESK Pelyx Configuration Report ",
      "       2026/05/08 09:03:07",
      "===========================================",
      "  Serial Number    = AB123",
      "  Firmware Version = 1.0",
      "",
      "",
      "[BAUD RATE]",
      "\tNMEA IN Baud Rate = 38400",
      "",
      "\tNMEA OUT Baud Rate = 4800",
      "",
  };
  // Thirteen fixed lines and then five more: rules of 34 '=' at indexes 13 and 17 around three
  // non-blank lines of at most 43 characters, one of them holding the year.
  ASSERT_EQ(lines.size(), head.size() + 5);
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
  EXPECT_EQ(lines[13], std::string(34, '='));
  EXPECT_EQ(lines[17], std::string(34, '='));
  EXPECT_NE(lines[14].find("2026"), std::string::npos);
  for (size_t i = 14; i < 17; ++i) {
    EXPECT_NE(lines[i].find_first_not_of(' '), std::string::npos) << i;
    EXPECT_LE(lines[i].size(), 43u) << i;
  }
}

TEST(ReportLines, WiFiSectionPerSecurityCode) {
  struct Case {
    uint8_t security;
    std::vector<std::string> wifi;
  };
  // With a daughter board, the Wi-Fi section follows the baud rates. Security 0 reads Open with no
  // password line, 2 and 4 name their ciphers and add the password, and 3 lists the SSID only.
  const Case cases[] = {
      {0, {"[Wi-Fi]", "\tWi-Fi SSID = Boat", "", "\tWi-Fi Security = Open", ""}},
      {2,
       {"[Wi-Fi]", "\tWi-Fi SSID = Boat", "", "\tWi-Fi Security = WPA-PSK TKIP", "",
        "\tWi-Fi Password = s3cret", ""}},
      {4,
       {"[Wi-Fi]", "\tWi-Fi SSID = Boat", "", "\tWi-Fi Security = WPA2-PSK AES", "",
        "\tWi-Fi Password = s3cret", ""}},
      {3, {"[Wi-Fi]", "\tWi-Fi SSID = Boat", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.security));
    ProductInfo info = Info("AB123", "1.0", 9600, 38400);
    info.daughterBoard = true;
    std::strcpy(info.wifiSsid, "Boat");
    std::strcpy(info.wifiPassword, "s3cret");
    info.wifiSecurity = c.security;
    const std::vector<std::string> lines = ReportLines(info, kWhen);
    // 13 head lines, the Wi-Fi section, then the five footer lines.
    ASSERT_EQ(lines.size(), 13 + c.wifi.size() + 5);
    EXPECT_EQ(lines[9], "\tNMEA IN Baud Rate = 9600");
    for (size_t i = 0; i < c.wifi.size(); ++i) EXPECT_EQ(lines[13 + i], c.wifi[i]) << i;
    EXPECT_EQ(lines[13 + c.wifi.size()], std::string(34, '='));
  }
}

TEST(ProposedReportName, CannotLeaveTheChosenFolder) {
  struct Case {
    const char* serial;
    const char* name;
  };
  // Separators, drive colons, wildcards and tabs are removed, as are the dots in these cases, so
  // no proposal climbs out of the folder. ".." leaves an empty name, and spaces stay.
  const Case cases[] = {
      {"AB123", "AB123"},
      {"../../etc/passwd", "etcpasswd"},
      {"..\\..\\boot", "boot"},
      {"C:\\temp\\x", "Ctempx"},
      {"..", ""},
      {".hidden", "hidden"},
      {"A*B?C", "ABC"},
      {"a\tb", "ab"},
      {"", ""},
      {"SN 12.", "SN 12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposedReportName(c.serial), c.name) << c.serial;
  }
}

class ReportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so pattern holds the created folder's name; TearDown
    // removes it with all it holds.
    char pattern[] = "/tmp/pelyx-report-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(ReportFiles, WritesTheLinesWithCrLf) {
  const std::string path = dir_ + "/AB123.TXT";
  // Every line, empty ones too, ends in CR LF; a path in a missing folder fails rather than
  // creating it.
  ASSERT_TRUE(WriteReportFile(path, {"a", "", "\tb"}));
  EXPECT_EQ(Read(path), "a\r\n\r\n\tb\r\n");
  EXPECT_FALSE(WriteReportFile(dir_ + "/missing/x.TXT", {"a"}));
}

TEST_F(ReportFiles, RunReportFollowsTheAnswers) {
  struct Case {
    const char* name;
    std::vector<PromptAnswer> answers;
    bool dialogCancelled;
    bool fileExists;
    ReportOutcome outcome;
    bool written;
  };
  const Case cases[] = {
      {"saved", {PromptAnswer::kOk}, false, false, ReportOutcome::kSaved, true},
      {"question cancelled",
       {PromptAnswer::kCancel},
       false,
       false,
       ReportOutcome::kDeclined,
       false},
      {"dialog cancelled", {PromptAnswer::kOk}, true, false, ReportOutcome::kCancelled, false},
      {"not overwritten",
       {PromptAnswer::kOk, PromptAnswer::kNo},
       false,
       true,
       ReportOutcome::kNotOverwritten,
       false},
      {"overwritten",
       {PromptAnswer::kOk, PromptAnswer::kYes},
       false,
       true,
       ReportOutcome::kSaved,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/AB123.TXT";
    // Removed first, so no case sees a file left by the one before.
    std::filesystem::remove(path);
    if (c.fileExists) {
      ASSERT_TRUE(WriteReportFile(path, {"old"}));
    }
    ScriptedPrompt prompt;
    prompt.answers.assign(c.answers.begin(), c.answers.end());
    if (!c.dialogCancelled) prompt.savePath = path;
    ReportState report;
    // A prior record shows whether RunReport replaced it, which happens only after an Ok to the
    // save question.
    report.Record = {"an earlier report"};
    std::vector<std::string> opened;
    FixedClock clock{kWhen};
    // The callback collects each path RunReport opens after saving.
    ReportServices services{&clock, [&](const std::string& p) { opened.push_back(p); }};
    const ProductInfo info = Info("AB123", "1.0", 38400, 4800);
    EXPECT_EQ(RunReport(info, report, prompt, services), c.outcome);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked[0], "Do you want to save the report?|Save");
    if (c.fileExists && c.answers.size() > 1) {
      EXPECT_EQ(prompt.asked[1], "File already exists. Do you want to overwrite?|Warning");
      EXPECT_EQ(prompt.lastButtons, PromptButtons::kYesNo);
    }
    if (c.answers[0] == PromptAnswer::kOk) {
      EXPECT_EQ(prompt.dialogs, std::vector<std::string>{"Report File (*.TXT)|*.TXT|TXT|AB123"});
      EXPECT_EQ(report.Record, ReportLines(info, kWhen));
    } else {
      EXPECT_TRUE(prompt.dialogs.empty());
      EXPECT_EQ(report.Record, std::vector<std::string>{"an earlier report"});
    }
    const std::string content = std::filesystem::exists(path) ? Read(path) : "";
    if (c.written) {
      // The file starts with the 43-character rule and CR LF, 45 bytes.
      EXPECT_EQ(content.substr(0, 45), std::string(43, '=') + "\r\n");
      EXPECT_EQ(opened, std::vector<std::string>{path});
    } else {
      // An existing file keeps its one line, and nothing is opened.
      EXPECT_EQ(content, c.fileExists ? "old\r\n" : "");
      EXPECT_TRUE(opened.empty());
    }
  }
}

// A name without an extension gets .TXT, and that path is the one opened. A write into a missing
// folder returns kWriteFailed, opens nothing and shows an error icon.
TEST_F(ReportFiles, NameWithoutExtensionGetsTxtAndWriteFailureIsReported) {
  ScriptedPrompt prompt;
  prompt.answers = {PromptAnswer::kOk};
  prompt.savePath = dir_ + "/report";
  ReportState report;
  std::vector<std::string> opened;
  FixedClock clock{kWhen};
  ReportServices services{&clock, [&](const std::string& p) { opened.push_back(p); }};
  const ProductInfo info = Info("AB123", "1.0", 38400, 4800);
  EXPECT_EQ(RunReport(info, report, prompt, services), ReportOutcome::kSaved);
  EXPECT_EQ(opened, std::vector<std::string>{dir_ + "/report.TXT"});
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/report.TXT"));

  prompt.answers = {PromptAnswer::kOk};
  prompt.savePath = dir_ + "/no-such-folder/r.TXT";
  opened.clear();
  EXPECT_EQ(RunReport(info, report, prompt, services), ReportOutcome::kWriteFailed);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(prompt.lastIcon, PromptIcon::kError);
}

// ReadDevice sets the countdown to 2, even when its write fails, and a second call restarts it.
// The report comes on the second tick after the last call. The countdown then rests at 255, so
// later ticks report nothing.
TEST(Timer2Timer, ReportComesOnTheSecondTickAfterReadDevice) {
  Window w;
  ScriptedPrompt prompt;  // answers Cancel
  FixedClock clock{kWhen};
  // No opener is given, as the scripted Cancel declines the report before anything is saved.
  ReportServices services{&clock, nullptr};
  EXPECT_EQ(Timer2Timer(w.report, w.info, prompt, services), ReportOutcome::kNotDue);

  // Read Device with no link open: the error box, and still the report two ticks later.
  w.link.writeWorks = false;
  w.link.engaged = false;
  EXPECT_FALSE(ReadDevice(w.stores, w.capture, w.report, w.link));
  EXPECT_EQ(w.link.errorBoxes, 1);
  EXPECT_TRUE(w.capture.StaticCaptureArmed);
  EXPECT_EQ(w.report.ReportCountdown, 2);
  EXPECT_EQ(Timer2Timer(w.report, w.info, prompt, services), ReportOutcome::kNotDue);
  EXPECT_TRUE(prompt.asked.empty());
  ReadDevice(w.stores, w.capture, w.report, w.link);  // a second click starts over
  EXPECT_EQ(Timer2Timer(w.report, w.info, prompt, services), ReportOutcome::kNotDue);
  EXPECT_EQ(Timer2Timer(w.report, w.info, prompt, services), ReportOutcome::kDeclined);
  EXPECT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(w.report.ReportCountdown, 255);
  for (int tick = 0; tick < 5; ++tick) {
    EXPECT_EQ(Timer2Timer(w.report, w.info, prompt, services), ReportOutcome::kNotDue);
  }
  EXPECT_EQ(prompt.asked.size(), 1u);
}

}  // namespace
}  // namespace pelyx::config
