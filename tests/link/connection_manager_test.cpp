// The connection manager stepped tick by tick with a plain form, a port list of the
// test's own, pseudo-terminals for serial ports and a loopback server for the Wi-Fi
// bridge.
#include "link/connection_manager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/ui_dispatcher.h"
#include "tests/link/loopback_server.h"
#include "tests/link/no_permission.h"
#include "tests/link/pty.h"

namespace pelyx::link {
namespace {

using test_support::PseudoTerminal;

// The window as plain state: what the manager's display shows, rendered at each change
// notice, and the message boxes with scripted answers.
struct FakeForm : UserPrompt {
  // Set by the fixture's constructor. Message reads the manager's current display through it, so
  // it must point at the manager before any box can be shown.
  const ConnectionManager* manager = nullptr;
  int notices = 0;
  std::vector<std::string> portItems;
  std::string portText;
  std::string baudText;
  std::string autoPort, autoBaud;
  bool autoPage = false;
  bool pressed = false;
  bool captionDisconnect = false;
  // Arrow animation frame from the last render; the arrow test records it after each
  // connection-timer call.
  int frame = 0;
  LinkStatus status = LinkStatus::kDisconnect;
  bool serialSettingsEnabled = true;
  uint8_t linkItem = 0;
  bool wifiEditsEnabled = false;
  bool timersRunning = false;
  bool systemCheckStarted = false;
  std::vector<ConnectionMessage> messages;
  std::vector<PromptBox> boxes;  // every box as shown, questions included
  // Scripted answer for every box that is neither a force-connect question nor a serial error.
  // false gives kCancel, which the link-change tests use to refuse the switch.
  bool answerOk = true;
  // Port named by each force-connect question, in order. Tests count these to tell whether a
  // connect or reconnect asked again.
  std::vector<std::string> forceQuestions;
  bool forceAnswer = true;
  std::vector<std::string> errors;
  // Copied from the display at each render. Message compares it with the manager's live count to
  // learn whether the render that counted a box came before the box itself.
  int messagesShown = 0;
  // For each box: the window had been told of it before it was shown.
  std::vector<bool> renderedBeforeBox;

  // Copies every shown field from the display and counts the call. notices lets tests check that
  // one handler produces exactly one render and that a handler changing nothing produces none.
  void Render(const ConnectionDisplay& d) {
    ++notices;
    messagesShown = d.messagesShown;
    portItems = d.ports.portItems;
    portText = d.ports.portText;
    baudText = d.ports.BaudText();
    autoPort = d.ports.autoPortText;
    autoBaud = d.ports.autoBaudText;
    autoPage = d.ports.autoPage;
    pressed = d.connectPressed;
    captionDisconnect = d.disconnectCaption;
    frame = d.arrowsFrame;
    status = d.status;
    serialSettingsEnabled = d.serialSettingsEnabled;
    linkItem = d.linkItem;
    wifiEditsEnabled = d.wifiEditsEnabled;
    timersRunning = d.supervisionTimersRunning;
    systemCheckStarted = d.systemCheckTimerRunning;
  }

  // Records the box as the prompt received it, then classifies it by the manager's own display
  // message rather than by the text. Force-connect and serial-error boxes go to their own lists,
  // so messages holds only the other kinds.
  PromptAnswer Message(std::string_view text, std::string_view caption, PromptButtons buttons,
                       PromptIcon icon) override {
    boxes.push_back({std::string(text), std::string(caption), buttons, icon});
    // True when the last render already carried the box count the manager now reports. That means
    // the window was updated before the box appeared; a stale count pushes false.
    renderedBeforeBox.push_back(messagesShown == manager->Display().messagesShown);
    const ConnectionMessageBox& box = manager->Display().message;
    switch (box.message) {
      case ConnectionMessage::kForceConnect:
        forceQuestions.push_back(box.port);
        return forceAnswer ? PromptAnswer::kOk : PromptAnswer::kCancel;
      case ConnectionMessage::kSerialError:
        errors.push_back(box.text);
        return PromptAnswer::kOk;
      default:
        messages.push_back(box.message);
        return answerOk ? PromptAnswer::kOk : PromptAnswer::kCancel;
    }
  }
  // Returning an empty optional means no file name is ever chosen.
  std::optional<std::string> SaveFileName(const SaveFileDialogSetup&) override { return {}; }
};

// Ports the test lists: device names under /dev (pseudo-terminals are "pts/N").
struct FakePorts : PortEnumerator {
  // Names relative to /dev, the same form PortName produces. ListPorts hands them out unchanged
  // and always reports success.
  std::vector<std::string> names;
  std::set<std::string> unopenable;
  std::set<std::string> noPermission;  // closed to this user
  bool ListPorts(std::vector<std::string>& out) override {
    out = names;
    return true;
  }
  // Defined through TrialOpenError so that the two queries can never disagree about a port.
  bool TrialOpen(const std::string& name) override { return TrialOpenError(name) == 0; }
  // A name in both sets reports EACCES, because the permission check comes first. Any other
  // unopenable name reports EBUSY, and everything else opens with 0.
  int TrialOpenError(const std::string& name) override {
    if (noPermission.count(name) != 0) return EACCES;
    return unopenable.count(name) == 0 ? 0 : EBUSY;
  }
};

// The device configuration's side: counts the queries, writes each through the link
// (so the test sees it arrive), and identifies the receiver when told to.
struct FakeDevice : ConnectionDevice {
  // Both pointers are filled by the fixture's constructor; every override dereferences state, and
  // RequestProductInfo uses manager.
  ConnectionManager* manager = nullptr;
  IdentificationState* state = nullptr;
  int advances = 0;
  int queries = 0;
  std::vector<std::string> queriedPorts;  // the serial port open at each query
  std::string answeringPort;              // identifies at the first query on this port
  bool staticCaptureCleared = false;

  // Only an Idle link is moved to Identifying, with its tick count reset. Calls in any other state
  // are counted but leave the state alone.
  void AdvanceIdentification() override {
    ++advances;
    if (state->LinkState == TLinkState::Idle) {
      state->LinkState = TLinkState::Identifying;
      state->TickCount = 0;
    }
  }
  // Records which serial port was open at the moment of the query, or an empty string if none was.
  // It sends the query through the manager's WriteLine and returns that write's result, so a link
  // that cannot write counts as a failed query.
  bool RequestProductInfo() override {
    ++queries;
    queriedPorts.push_back(manager->SerialComm().IsOpen() ? manager->SerialComm().DeviceName()
                                                          : "");
    // sizeof counts the terminating null, so subtracting one writes exactly the 22 characters of
    // the line. Tests read back 22 bytes for the same reason.
    static constexpr char kQuery[] = "$PDBG,099,1,,,,,,*10\r\n";
    bool ok = manager->WriteLine(kQuery, sizeof kQuery - 1);
    // An empty answeringPort never identifies. The comparison uses the full device path, because
    // DeviceName returns "/dev/..." and tests build answeringPort as "/dev/" plus the listed name.
    if (!answeringPort.empty() && queriedPorts.back() == answeringPort) Identify();
    return ok;
  }
  void ClearStaticCapture() override { staticCaptureCleared = true; }
  // Puts the shared state into the identified condition and resets its tick count. Tests then call
  // TimerConnectionTimer so the manager acts on it and reports kConnected.
  void Identify() {
    state->DeviceIdentified = true;
    state->TickCount = 0;
    state->LinkState = TLinkState::Identified;
  }
};

// "pts/3" for "/dev/pts/3".
std::string PortName(const PseudoTerminal& pty) {
  // Assumes the path begins with the five characters "/dev/"; any other prefix would give a wrong
  // name.
  return pty.Path().substr(5);
}

// Members are built in declaration order, and manager is declared last because it takes references
// to all the others. The dispatcher comes before serial, which is constructed with it.
class ConnectionManagerTest : public ::testing::Test {
 protected:
  // The fakes' back-pointers are set in the body, after the manager exists. No callback can
  // therefore reach a null manager.
  ConnectionManagerTest() {
    device.manager = &manager;
    device.state = &state;
    form.manager = &manager;
    // Every display change reaches form.Render, so the form's fields always mirror the latest
    // display the manager published.
    manager.SetChangeHandler([this](const ConnectionDisplay& d) { form.Render(d); });
    // The bridge the tests reach is the loopback server.
    manager.SetWiFiAddress("127.0.0.1");
  }

  // Pseudo-terminals listed as the machine's ports.
  void AddPorts(int count) {
    // A failing ASSERT_TRUE inside this void helper only returns from the helper. The calling test
    // goes on with whatever ports were already added.
    for (int i = 0; i < count; ++i) {
      ptys.push_back(std::make_unique<PseudoTerminal>());
      ASSERT_TRUE(ptys.back()->Valid());
      ports.names.push_back(PortName(*ptys.back()));
    }
  }
  // Start renders the whole display once, as the notice test checks. Before Start the form holds
  // only its defaults.
  void StartManager() { manager.Start(); }
  // One supervision step, then the dispatcher handles whatever the step queued. Serial events are
  // thus settled before the next step or the next check.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      manager.Timer1Timer();
      ui.ProcessEvents(0);
    }
  }
  // The same click disconnects when an attempt is engaged. Several tests call it twice: once to
  // end an attempt, once to start a fresh one.
  void Connect() { manager.OpenPortClick(); }
  // Read-modify-write of the settings, so the port, baud and Wi-Fi fields keep their values and
  // only the mode changes.
  void ChooseAuto() {
    ConnectionSettings settings = manager.Settings();
    settings.autoMode = true;
    manager.SetSettings(settings);
  }
  // Acts as editing the port box. The text need not be a listed port; an unlisted one leads to the
  // force-connect question on connecting.
  void TypePort(const std::string& text) { manager.cbxComPortChange(text); }
  void SetWiFi(const std::string& address, const std::string& port) {
    manager.SetWiFiAddress(address);
    manager.SetWiFiPort(port);
  }

  EventQueueDispatcher ui;
  TComm serial{ui};
  FakePorts ports;
  FakeForm form;
  FakeDevice device;
  IdentificationState state;
  std::vector<std::unique_ptr<PseudoTerminal>> ptys;
  std::vector<std::string> clientData;
  // The first factory builds a TCP client on the same dispatcher. The second is the receive
  // handler, which drains one read from the client into clientData.
  ConnectionManager manager{serial,
                            ports,
                            device,
                            state,
                            form,
                            [this] { return std::make_unique<TTCPIPClientThread>(ui); },
                            [this](TTCPIPClientThread& client) {
                              // Sized to the client's receive limit; Receive fills at most that
                              // many bytes.
                              char buffer[TTCPIPClientThread::kReceiveSize];
                              int32_t n = client.Receive(buffer);
                              // Only a positive count is stored, and as exactly n bytes, so a zero
                              // or negative return adds nothing.
                              if (n > 0) clientData.emplace_back(buffer, n);
                            }};
};

// With no ports the field shows "N/A". A device-arrival notice re-reads the list and selects its
// first entry.
TEST_F(ConnectionManagerTest, StartShowsTheFirstPortOrNotAvailable) {
  StartManager();
  EXPECT_EQ(form.portText, "N/A");
  EXPECT_EQ(form.status, LinkStatus::kDisconnect);
  EXPECT_FALSE(form.autoPage);

  AddPorts(2);
  manager.DeviceArrived();
  ASSERT_EQ(form.portItems.size(), 2u);
  EXPECT_EQ(form.portText, ports.names[0]);
}

// The manual port opens and is queried on the click itself, tick 0. Identification followed by one
// connection-timer call gives kConnected and hands over to the system-check timer.
TEST_F(ConnectionManagerTest, ManualConnectIsIdentifiedAndStopsTheTimers) {
  AddPorts(1);
  StartManager();
  Connect();
  ASSERT_TRUE(serial.IsOpen()) << "the manual port opens on the first step";
  EXPECT_EQ(serial.DeviceName(), ptys[0]->Path());
  EXPECT_EQ(state.LinkState, TLinkState::Identifying);
  EXPECT_TRUE(form.captionDisconnect);
  EXPECT_TRUE(form.timersRunning);
  EXPECT_FALSE(form.serialSettingsEnabled);
  EXPECT_EQ(form.status, LinkStatus::kConnecting);
  EXPECT_EQ(device.queries, 1) << "tick 0 queries";
  // 22 is the length of the query line, so the read covers one whole query within one second.
  EXPECT_NE(ptys[0]->Receive(22, 1000).find("$PDBG,099,1"), std::string::npos);

  Tick(4);
  // Query ticks for a manual serial attempt skip every tick whose number leaves remainder 1 when
  // divided by three: ticks 0, 2 and 3 query, tick 1 does not.
  EXPECT_EQ(device.queries, 3) << "ticks 2 and 3 query, tick 1 does not";
  device.Identify();
  manager.TimerConnectionTimer();
  EXPECT_EQ(form.status, LinkStatus::kConnected);
  EXPECT_FALSE(form.timersRunning);
  EXPECT_TRUE(form.systemCheckStarted);
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_TRUE(form.messages.empty());
}

// Ticks 0 to 20 make 21 ticks. The seven with remainder 1 on division by three (1, 4, 7, 10, 13,
// 16, 19) send nothing, leaving 21 − 7 = 14 queries. The timeout box comes at tick 21, and the
// port is closed one tick later.
TEST_F(ConnectionManagerTest, SilentManualPortTimesOutAfterTickTwentyAndIsReleasedNext) {
  AddPorts(1);
  StartManager();
  Connect();
  // Ticks 1 to 20 pass quietly; the query goes out on ticks 0, 2, 3, 5, 6, ... 20.
  Tick(20);
  EXPECT_TRUE(form.messages.empty());
  EXPECT_EQ(device.queries, 14);
  Tick();  // tick 21
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kManualConnectTimeOut);
  // The timeout only flags the abort. The following tick carries it out and clears the flag again.
  EXPECT_TRUE(manager.AbortRequested());
  EXPECT_TRUE(serial.IsOpen()) << "released at the next tick, not at once";
  Tick();
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_FALSE(form.pressed);
  EXPECT_FALSE(form.captionDisconnect);
  EXPECT_FALSE(form.timersRunning);
  EXPECT_EQ(form.status, LinkStatus::kDisconnect);
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(manager.AbortRequested());
}

// The typed name is not listed, so the force-connect question comes first. forceAnswer is true by
// default, so the open is tried, and it fails with kPortOpenError at once, without any tick.
TEST_F(ConnectionManagerTest, PortThatCannotBeOpenedIsReportedAtOnce) {
  StartManager();
  TypePort("ttyPELYXNONE0");  // typed by the user; not a port of the machine
  Connect();
  ASSERT_EQ(form.forceQuestions.size(), 1u) << "a port outside the openable list is asked for";
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kPortOpenError);
  EXPECT_FALSE(serial.IsOpen());
  Tick();
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
}

// A listed port that the trial open rejects still gets the question. Cancel leaves the button
// released, the port closed and the timers stopped.
TEST_F(ConnectionManagerTest, CancelledForceConnectStartsNothing) {
  AddPorts(1);
  ports.unopenable.insert(ports.names[0]);
  StartManager();
  form.forceAnswer = false;
  Connect();
  EXPECT_EQ(form.forceQuestions.size(), 1u);
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_FALSE(form.timersRunning);
}

// A second click two ticks into the attempt closes the port and restores every control that the
// connect had changed.
TEST_F(ConnectionManagerTest, PressingAgainEndsTheAttempt) {
  AddPorts(1);
  StartManager();
  Connect();
  Tick(2);
  Connect();
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_EQ(form.status, LinkStatus::kDisconnect);
  EXPECT_TRUE(form.serialSettingsEnabled);
  EXPECT_FALSE(form.captionDisconnect);
}

// Which port is open after each supervision tick of an Auto attempt.
TEST_F(ConnectionManagerTest, AutoRotatesOverTheOpenablePortsThreeTicksEach) {
  AddPorts(3);
  ChooseAuto();
  StartManager();
  Connect();
  std::vector<std::string> open;
  open.push_back(serial.IsOpen() ? serial.DeviceName() : "");
  for (int i = 0; i < 9; ++i) {
    Tick();
    open.push_back(serial.IsOpen() ? serial.DeviceName() : "");
  }
  const std::string a = ptys[0]->Path(), b = ptys[1]->Path(), c = ptys[2]->Path();
  const std::vector<std::string> expected = {a, a, a, b, b, b, c, c, c, a};
  EXPECT_EQ(open, expected);
  EXPECT_EQ(manager.TickLimit(), 20);
  EXPECT_EQ(form.autoPort.empty(), false);
}

// The fake identifies at its first query on the second port. After twelve ticks and one
// connection-timer call that port must still be the open one.
TEST_F(ConnectionManagerTest, AutoStopsOnThePortThatAnswers) {
  AddPorts(3);
  ChooseAuto();
  device.answeringPort = "/dev/" + ports.names[1];
  StartManager();
  Connect();
  Tick(12);
  manager.TimerConnectionTimer();
  EXPECT_EQ(form.status, LinkStatus::kConnected);
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.DeviceName(), device.answeringPort);
  EXPECT_TRUE(form.messages.empty());
}

// Eight ports raise the limit to 26 ticks, against 20 for three. The box comes at tick 27, one
// past the limit, and the port is released on the tick after.
TEST_F(ConnectionManagerTest, AutoWithEightPortsGivesUpAfterTickTwentySix) {
  AddPorts(8);
  ChooseAuto();
  StartManager();
  Connect();
  EXPECT_EQ(manager.TickLimit(), 26);
  Tick(26);
  EXPECT_TRUE(form.messages.empty());
  Tick();  // tick 27
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kAutoDetectTimeOut);
  Tick();
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.ConnectEngaged(), 0);
}

// With nothing listed, the warning is shown on the click itself and the auto field reads "N/A".
// The next tick releases the attempt.
TEST_F(ConnectionManagerTest, AutoWithoutOpenablePortsWarns) {
  ChooseAuto();
  StartManager();
  Connect();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kNoSerialPortExist);
  EXPECT_EQ(form.autoPort, "N/A");
  Tick();
  EXPECT_EQ(manager.ConnectEngaged(), 0);
}

// Of the two listed ports, one is busy and one refuses this user. The permission failure supplies
// the errno and a cause naming the node's group and path.
TEST_F(ConnectionManagerTest, AutoWithOnlyPortsClosedToTheUserNamesTheCause) {
  test_support::UnpermittedPort port;  // a real node: its group is read from it
  ASSERT_TRUE(port.Valid());
  // Drops "/dev/" so the name matches the listed form that FakePorts keys on.
  const std::string name = port.Path().substr(5);
  ports.names = {"ttyPELYXBUSY0", name};
  ports.unopenable.insert("ttyPELYXBUSY0");
  ports.noPermission.insert(name);
  ChooseAuto();
  StartManager();
  Connect();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kNoSerialPortExist);
  EXPECT_EQ(manager.OpenFailureError(), EACCES);
  EXPECT_EQ(manager.OpenFailureText(), "Permission denied: add your user to the group " +
                                           port.GroupName() + ", which owns " + port.Path() +
                                           ", then log in again");
  Tick();
  ASSERT_EQ(manager.ConnectEngaged(), 0);

  // Only busy ports: nothing for the user to mend, and nothing left of the last cause.
  ports.noPermission.clear();
  ports.unopenable.insert(name);
  form.messages.clear();
  Connect();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(manager.OpenFailureText(), "");
  EXPECT_EQ(manager.OpenFailureError(), 0);
}

// Removing another port only refreshes the list. Removing the connected port closes it and leaves
// "N/A" selected.
TEST_F(ConnectionManagerTest, UnpluggingTheIdentifiedPortEndsTheConnection) {
  AddPorts(2);
  StartManager();
  Connect();
  device.Identify();
  manager.TimerConnectionTimer();
  // Another port goes: the list is refreshed, the connection stays.
  ports.names.erase(ports.names.begin() + 1);
  manager.DeviceRemoved();
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(form.portItems.size(), 1u);
  // The connected one goes.
  ports.names.clear();
  manager.DeviceRemoved();
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_EQ(form.portText, "N/A");
}

// The receiver restarts: the link is closed while it is engaged and connected again
// only when nothing is engaged, whichever side ended it in between.
TEST_F(ConnectionManagerTest, CloseAndReconnectActOnTheSerialLinkAsTheyFindIt) {
  AddPorts(1);
  StartManager();
  Connect();
  device.Identify();
  manager.TimerConnectionTimer();
  ASSERT_EQ(form.status, LinkStatus::kConnected);

  manager.CloseConnection();
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
  manager.CloseConnection();
  EXPECT_FALSE(serial.IsOpen()) << "closing a closed link opens nothing";
  EXPECT_EQ(manager.ConnectEngaged(), 0);

  // A snapshot of the query count, so the reconnect can be shown to query exactly once on opening.
  const int queries = device.queries;
  EXPECT_TRUE(manager.Reconnect());
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.DeviceName(), ptys[0]->Path());
  EXPECT_EQ(manager.ConnectEngaged(), 1);
  EXPECT_EQ(state.LinkState, TLinkState::Identifying);
  EXPECT_EQ(device.queries, queries + 1);
  EXPECT_TRUE(form.pressed);
  Tick(2);
  // Snapshots taken two ticks in. An unchanged query count and tick count after the second
  // Reconnect show the running attempt was kept, not restarted.
  const int during = device.queries;
  const int32_t ticks = state.TickCount;
  EXPECT_TRUE(manager.Reconnect()) << "an engaged attempt stays engaged";
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(device.queries, during) << "and is not started over";
  EXPECT_EQ(state.TickCount, ticks);
}

TEST_F(ConnectionManagerTest, ReconnectAfterTheConnectedPortWentAwayOpensItAgain) {
  AddPorts(1);
  StartManager();
  Connect();
  device.Identify();
  manager.TimerConnectionTimer();
  // The port leaves the list (an adapter that re-enumerates as the receiver restarts).
  const std::string name = ports.names[0];
  ports.names.clear();
  manager.DeviceRemoved();
  ASSERT_FALSE(serial.IsOpen());
  // The port is already closed by the removal, so this close has nothing to act on and must not
  // open anything.
  manager.CloseConnection();
  EXPECT_FALSE(serial.IsOpen()) << "nothing is opened while the receiver restarts";
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  ports.names.push_back(name);
  manager.DeviceArrived();
  // After the list is refreshed, the port is selected by name again. Reconnect then opens it as a
  // listed port, which is why no force question is asked.
  manager.SelectPortByName(name);
  EXPECT_TRUE(manager.Reconnect());
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.DeviceName(), ptys[0]->Path());
  EXPECT_TRUE(form.forceQuestions.empty());
}

// A port typed as its device path that the port list does not hold: the user answers
// the force-connect question when connecting; the reconnection after the restart goes
// to the same port without asking again. A click of the user's asks as before.
TEST_F(ConnectionManagerTest, ReconnectDoesNotAskAgainForATypedPortTheUserConfirmed) {
  ptys.push_back(std::make_unique<PseudoTerminal>());
  ASSERT_TRUE(ptys[0]->Valid());
  StartManager();
  TypePort(ptys[0]->Path());
  // The path is typed in full and is not in the list, so connecting asks once. The recorded
  // question carries the full path.
  Connect();
  ASSERT_EQ(form.forceQuestions, std::vector<std::string>{ptys[0]->Path()});
  ASSERT_TRUE(serial.IsOpen());
  device.Identify();
  manager.TimerConnectionTimer();

  manager.CloseConnection();
  ASSERT_FALSE(serial.IsOpen());
  EXPECT_TRUE(manager.Reconnect());
  EXPECT_EQ(form.forceQuestions.size(), 1u) << "asked once, when the user connected";
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.DeviceName(), ptys[0]->Path());
  EXPECT_TRUE(form.messages.empty());

  // A click of the user's, unlike Reconnect, asks again: the count goes from one to two.
  Connect();  // the user disconnects
  ASSERT_FALSE(serial.IsOpen());
  Connect();  // and connects again
  EXPECT_EQ(form.forceQuestions.size(), 2u);
  EXPECT_TRUE(serial.IsOpen());

  // Another port typed before the reconnection is asked about.
  device.Identify();
  manager.TimerConnectionTimer();
  manager.CloseConnection();
  // A different unlisted path typed before the reconnect is asked about. With Cancel scripted,
  // Reconnect returns false and nothing is engaged.
  TypePort("/dev/pelyx-no-such-port");
  form.forceAnswer = false;
  EXPECT_FALSE(manager.Reconnect());
  EXPECT_EQ(form.forceQuestions.size(), 3u);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_FALSE(form.pressed) << "Cancel leaves the button released";
  EXPECT_EQ(manager.ConnectEngaged(), 0);
}

// Auto mode: the reconnection starts at the port the receiver was identified on, then
// rotates over the openable ports as usual.
TEST_F(ConnectionManagerTest, AutoReconnectTriesTheIdentifiedPortFirst) {
  AddPorts(3);
  ChooseAuto();
  device.answeringPort = "/dev/" + ports.names[2];
  StartManager();
  Connect();
  // Rotation opens the third port at tick 6 and queries it there, so it is identified within seven
  // ticks.
  Tick(7);
  manager.TimerConnectionTimer();
  ASSERT_EQ(form.status, LinkStatus::kConnected);
  ASSERT_EQ(manager.IdentifiedPort(), ports.names[2]);

  manager.CloseConnection();
  device.answeringPort.clear();  // the receiver is still restarting: nobody answers
  device.queriedPorts.clear();
  ASSERT_TRUE(manager.Reconnect());
  std::vector<std::string> open;
  open.push_back(serial.IsOpen() ? serial.DeviceName() : "");
  for (int i = 0; i < 9; ++i) {
    Tick();
    open.push_back(serial.IsOpen() ? serial.DeviceName() : "");
  }
  const std::string a = ptys[0]->Path(), b = ptys[1]->Path(), c = ptys[2]->Path();
  // The reconnect starts on the identified port (c) and then keeps the usual order from the top of
  // the list, three ticks per port.
  EXPECT_EQ(open, (std::vector<std::string>{c, c, c, a, a, a, b, b, b, c}));
  ASSERT_FALSE(device.queriedPorts.empty());
  EXPECT_EQ(device.queriedPorts.front(), c);

  // A connection the user starts rotates from the first port, as before.
  Connect();
  ASSERT_FALSE(serial.IsOpen());
  Connect();
  EXPECT_EQ(serial.DeviceName(), a);
}

TEST_F(ConnectionManagerTest, ChangingTheLinkWhileConnectedAsksFirst) {
  AddPorts(1);
  StartManager();
  Connect();
  // With Cancel, switching the link changes nothing: the mode, the menu item and the open port all
  // stay.
  form.answerOk = false;
  manager.mnuWiFiClick();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kConnectionChange);
  EXPECT_EQ(manager.LinkMode(), 0);
  EXPECT_EQ(form.linkItem, 0);
  EXPECT_TRUE(serial.IsOpen());

  form.answerOk = true;
  manager.mnuWiFiClick();
  EXPECT_EQ(manager.LinkMode(), 1);
  EXPECT_EQ(form.linkItem, 1);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  // Accepting closes the serial link and switches the mode only. No Wi-Fi client is created until
  // the next connect.
  EXPECT_EQ(manager.TcpClient(), nullptr) << "the change ends the link; it starts no other";
}

// Every connection-timer call advances the animation one step. Frames climb 1 to 7, fall to 2,
// then climb again, so frame 1 is not repeated. The status text is red on calls whose index leaves
// 0, 1 or 7 on division by eight: three calls in every eight.
TEST_F(ConnectionManagerTest, TheArrowsRunUpAndDownAndTheTextBlinks) {
  AddPorts(1);
  StartManager();
  Connect();
  std::vector<int> shownFrames;
  std::vector<bool> shownRed;
  for (int i = 0; i < 16; ++i) {
    manager.TimerConnectionTimer();
    shownFrames.push_back(form.frame);
    shownRed.push_back(manager.Display().statusRed);
    EXPECT_EQ(form.status, LinkStatus::kConnecting);
  }
  const std::vector<int> frames = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6};
  EXPECT_EQ(shownFrames, frames);
  const std::vector<bool> red = {true, true, false, false, false, false, false, true,
                                 true, true, false, false, false, false, false, true};
  EXPECT_EQ(shownRed, red);
}

// The fifth double-click toggles the lock, and the count starts over after each toggle. In the
// second round, four clicks leave the edits enabled and the fifth disables them.
TEST_F(ConnectionManagerTest, FiveDoubleClicksToggleTheWiFiEditLock) {
  StartManager();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) manager.GroupBoxWiFiConnectionModeDblClick();
    EXPECT_EQ(form.wifiEditsEnabled, round == 1);
    manager.GroupBoxWiFiConnectionModeDblClick();
    EXPECT_EQ(form.wifiEditsEnabled, round == 0);
  }
}

// The link WriteLine writes to is the manager's own choice: settings given while a
// connection is engaged change nothing, so the line still goes to the open port.
TEST_F(ConnectionManagerTest, WriteLineFollowsTheLinkTheManagerHasChosen) {
  AddPorts(1);
  StartManager();
  Connect();
  ASSERT_TRUE(serial.IsOpen());
  ASSERT_NE(ptys[0]->Receive(22, 1000).find("$PDBG,099,1"), std::string::npos);

  // A change of both the link and the mode, given while serial is engaged, is ignored entirely.
  // The line must still reach the pseudo-terminal.
  ConnectionSettings other = manager.Settings();
  other.link = kWiFiLink;
  other.autoMode = true;
  manager.SetSettings(other);
  EXPECT_EQ(manager.LinkMode(), kSerialLink) << "no link change while connected";
  EXPECT_FALSE(manager.AutoMode());
  EXPECT_EQ(form.linkItem, kSerialLink);
  // 6 is the length of "ping\r\n", read back whole from the terminal.
  ASSERT_TRUE(manager.WriteLine("ping\r\n", 6));
  EXPECT_EQ(ptys[0]->Receive(6, 1000), "ping\r\n");

  // Once the user has changed the link, the lines go there: no client, nothing written.
  manager.mnuWiFiClick();
  ASSERT_EQ(manager.LinkMode(), kWiFiLink);
  EXPECT_FALSE(manager.WriteLine("ping\r\n", 6));
}

// Defaults after Start are serial, manual, the first port, baud entry 0 and Wi-Fi port "3333". A
// listed port given through SetSettings becomes its list entry, so connecting asks nothing.
TEST_F(ConnectionManagerTest, SettingsGivenAtOnceAreWhatTheManagerConnectsWith) {
  AddPorts(2);
  StartManager();
  ConnectionSettings settings = manager.Settings();
  EXPECT_EQ(settings.link, kSerialLink);
  EXPECT_FALSE(settings.autoMode);
  EXPECT_EQ(settings.port, ports.names[0]) << "the first port is selected at start";
  EXPECT_EQ(settings.baudEntry, 0);
  EXPECT_EQ(settings.wifiPort, "3333");

  settings.port = ports.names[1];
  manager.SetSettings(settings);
  EXPECT_EQ(manager.Settings(), settings);
  EXPECT_EQ(form.portText, ports.names[1]);
  EXPECT_EQ(manager.Display().ports.portIndex, 1) << "a listed port is its entry";
  Connect();
  ASSERT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.DeviceName(), ptys[1]->Path());
  EXPECT_TRUE(form.forceQuestions.empty());
}

// The window is told of a change once per handler, not for a handler that changed
// nothing, and before a message box, so that the box stands over the current state.
TEST_F(ConnectionManagerTest, TheWindowIsToldOfEachChangeOnceAndBeforeABox) {
  AddPorts(1);
  // Reset before Start, so the count holds only what Start itself renders.
  form.notices = 0;
  StartManager();
  EXPECT_EQ(form.notices, 1) << "the start renders everything";
  EXPECT_EQ(form.portText, ports.names[0]);

  form.notices = 0;
  // A failed write, a tick with nothing engaged and a link-state reset change nothing shown, so
  // none of them may render.
  EXPECT_FALSE(manager.WriteLine("x\r\n", 3)) << "nothing is connected";
  Tick();
  manager.ResetLinkState();
  EXPECT_EQ(form.notices, 0) << "nothing shown has changed";

  Connect();
  EXPECT_EQ(form.notices, 1) << "one notice for the whole click";
  EXPECT_TRUE(form.pressed);
  EXPECT_TRUE(form.captionDisconnect);

  // The question about the link comes after the window was told of it.
  const int before = form.notices;
  form.answerOk = false;
  manager.mnuWiFiClick();
  // The refused change still renders once, because the box raises messagesShown. That render comes
  // before the box, as renderedBeforeBox shows.
  EXPECT_EQ(form.notices, before + 1) << "the box is counted in the display";
  EXPECT_EQ(form.renderedBeforeBox, std::vector<bool>{true});
  EXPECT_EQ(manager.Display().message.message, ConnectionMessage::kConnectionChange);
  EXPECT_EQ(manager.Display().messagesShown, 1);
  EXPECT_EQ(form.linkItem, kSerialLink) << "Cancel keeps the old choice";
}

// Builds a message box from a kind and optional fields. Unset fields stay empty and the error
// stays 0.
ConnectionMessageBox Box(ConnectionMessage message, std::string port = {}, std::string text = {},
                         std::string cause = {}, int error = 0) {
  ConnectionMessageBox box;
  box.message = message;
  box.port = std::move(port);
  box.text = std::move(text);
  box.cause = std::move(cause);
  box.error = error;
  return box;
}

// One expected result per box: text, caption, buttons and icon.
struct BoxCase {
  ConnectionMessageBox box;
  const char* text;
  const char* caption;
  PromptButtons buttons;
  PromptIcon icon;
};

// In these cases a non-empty cause is placed before the standard text, on its own line. Only the
// open error with a cause also gets " (Error: 13)"; the open error with ENOENT and no cause gets
// plain text. A serial error shows its own text as it stands.
TEST(ConnectionBoxes, EachMessageHasItsTextCaptionButtonsAndIcon) {
  const std::string cause = "Permission denied: add your user to the group dialout";
  const BoxCase cases[] = {
      {Box(ConnectionMessage::kNoSerialPortExist), "All serial ports are occupied or no existing!",
       "Warning", PromptButtons::kOk, PromptIcon::kWarning},
      {Box(ConnectionMessage::kNoSerialPortExist, "", "", cause, EACCES),
       "Permission denied: add your user to the group dialout\nAll serial ports are occupied "
       "or no existing!",
       "Warning", PromptButtons::kOk, PromptIcon::kWarning},
      {Box(ConnectionMessage::kAutoDetectTimeOut), "Serial port detecting failed!", "Error",
       PromptButtons::kOk, PromptIcon::kError},
      {Box(ConnectionMessage::kManualConnectTimeOut), "Serial port connection time out!", "Error",
       PromptButtons::kOk, PromptIcon::kError},
      {Box(ConnectionMessage::kPortOpenError), "Serial port open error! Please check!", "Error",
       PromptButtons::kOk, PromptIcon::kError},
      {Box(ConnectionMessage::kPortOpenError, "", "", cause, EACCES),
       "Permission denied: add your user to the group dialout\nSerial port open error! Please "
       "check! (Error: 13)",
       "Error", PromptButtons::kOk, PromptIcon::kError},
      {Box(ConnectionMessage::kPortOpenError, "", "", "", ENOENT),
       "Serial port open error! Please check!", "Error", PromptButtons::kOk, PromptIcon::kError},
      {Box(ConnectionMessage::kConnectionChange), "Device is connected. Do you want to disconnect?",
       "Warning", PromptButtons::kOkCancel, PromptIcon::kWarning},
      {Box(ConnectionMessage::kForceConnect, "ttyUSB3"),
       "Note! Any force connect this serial port may cause unpredictable mistakes. Continue?",
       "Warning", PromptButtons::kOkCancel, PromptIcon::kWarning},
      {Box(ConnectionMessage::kSerialError, "", "Cannot open /dev/ttyUSB3 (Error: 16)"),
       "Cannot open /dev/ttyUSB3 (Error: 16)", "Error", PromptButtons::kOk, PromptIcon::kError},
  };
  for (const BoxCase& c : cases) {
    const PromptBox shown = BoxOf(c.box, ConnectionTexts{});
    // Streaming the message kind as an int names the failing row, since several rows share a kind.
    EXPECT_EQ(shown.text, c.text) << static_cast<int>(c.box.message);
    EXPECT_EQ(shown.caption, c.caption) << c.text;
    EXPECT_EQ(shown.buttons, c.buttons) << c.text;
    EXPECT_EQ(shown.icon, c.icon) << c.text;
  }
}

// Texts and captions are read from the table passed in, so overriding two fields changes exactly
// those two outputs.
TEST(ConnectionBoxes, TextsComeFromTheTableGiven) {
  ConnectionTexts texts;
  texts.AutoDetectTimeOut = "Auto failed";
  texts.ErrorCaption = "Oops";
  const PromptBox shown = BoxOf(Box(ConnectionMessage::kAutoDetectTimeOut), texts);
  EXPECT_EQ(shown.text, "Auto failed");
  EXPECT_EQ(shown.caption, "Oops");
}

// The boxes the manager shows reach the prompt with the texts of the table in use.
TEST_F(ConnectionManagerTest, AManualTimeOutIsShownWithTheTextsInUse) {
  AddPorts(1);
  ConnectionTexts texts;
  texts.ManualConnectTimeOut = "No answer";
  manager.SetTextSource([texts] { return texts; });
  StartManager();
  Connect();
  // 21 ticks reach tick 21, where a manual attempt times out.
  Tick(21);
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes[0].text, "No answer");
  EXPECT_EQ(form.boxes[0].caption, "Error");
  EXPECT_EQ(form.boxes[0].icon, PromptIcon::kError);
  EXPECT_EQ(manager.Display().message.message, ConnectionMessage::kManualConnectTimeOut);
}

TEST_F(ConnectionManagerTest, WriteLineNeedsAnOpenLink) {
  StartManager();
  EXPECT_FALSE(manager.WriteLine("x\r\n", 3)) << "serial port closed";
  manager.mnuWiFiClick();
  EXPECT_FALSE(manager.WriteLine("x\r\n", 3)) << "no Wi-Fi client";
}

struct BadAddress {
  const char* address;
  const char* port;
};

// The address cases are empty and over-long. The port cases are empty, non-numeric, above 65535
// and negative. None may create a client or engage.
TEST_F(ConnectionManagerTest, InvalidWiFiSettingsStartNothing) {
  StartManager();
  manager.mnuWiFiClick();
  const BadAddress cases[] = {
      {"", "3333"},       {"12345678901234567890", "3333"}, {"127.0.0.1", ""},
      {"127.0.0.1", "x"}, {"127.0.0.1", "65536"},           {"127.0.0.1", "-1"},
  };
  for (const BadAddress& c : cases) {
    SetWiFi(c.address, c.port);
    Connect();
    EXPECT_EQ(manager.TcpClient(), nullptr) << c.address << ":" << c.port;
    EXPECT_EQ(manager.ConnectEngaged(), 0);
    // Releases the button between cases, so each Connect is a fresh press rather than a second
    // click.
    manager.SetConnectPressed(false);
  }
}

// The bridge is a loopback server listening on a port it chose. The fixture's constructor has
// already aimed the manager at 127.0.0.1.
class WiFiTest : public ConnectionManagerTest {
 protected:
  // Order matters: the port is set before Start, and the link is switched to Wi-Fi before the
  // click. Accept then waits up to five seconds for the client's connection.
  void ConnectWiFi() {
    manager.SetWiFiPort(std::to_string(server.Port()));
    StartManager();
    manager.mnuWiFiClick();
    Connect();
    ASSERT_NE(manager.TcpClient(), nullptr);
    peer = server.Accept(5000);
    ASSERT_TRUE(peer.valid());
  }
  testing::LoopbackServer server;
  testing::Fd peer;
};

TEST_F(WiFiTest, ConnectsQueriesOnOddTicksAndReceives) {
  ConnectWiFi();
  EXPECT_EQ(manager.ConnectEngaged(), 1);
  EXPECT_TRUE(form.captionDisconnect);
  EXPECT_TRUE(form.timersRunning);
  // Unlike serial, the identification does not start on connecting. The state stays Idle until
  // data arrives.
  EXPECT_EQ(state.LinkState, TLinkState::Idle) << "until the first line arrives";
  ASSERT_TRUE(ui.ProcessUntil([&] { return manager.TcpClient() != nullptr; }, 1000));
  // For Wi-Fi the first Tick is tick 0, and the query goes out on the odd tick that follows.
  Tick(2);  // ticks 0 and 1: the query goes out on tick 1
  EXPECT_EQ(device.queries, 1);
  EXPECT_NE(testing::LoopbackServer::Read(peer, 22, 2000).find("$PDBG,099,1"), std::string::npos);
  ASSERT_TRUE(testing::LoopbackServer::SendAll(peer, "$GPZDA,1*00\r\n"));
  // The peer's line reaches the receive handler only through the dispatcher, so the test processes
  // events until clientData fills.
  ASSERT_TRUE(ui.ProcessUntil([&] { return !clientData.empty(); }, 5000));
  EXPECT_EQ(clientData[0], "$GPZDA,1*00\r\n");
}

// Tick(15) covers ticks 0 to 14. The sixteenth call is tick 15 and keeps the client; the
// seventeenth, where the count reads 16, ends the link without a box and closes the socket.
TEST_F(WiFiTest, NoAnswerEndsTheLinkWhenTheTickCountReadsSixteen) {
  ConnectWiFi();
  Tick(15);  // ticks 0 to 14
  EXPECT_NE(manager.TcpClient(), nullptr);
  Tick();  // tick 15
  EXPECT_NE(manager.TcpClient(), nullptr);
  Tick();  // the tick count reads 16
  EXPECT_EQ(manager.TcpClient(), nullptr);
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
  EXPECT_TRUE(form.messages.empty()) << "ended without a message";
  EXPECT_TRUE(testing::LoopbackServer::WaitClosed(peer, 5000));

  // The next attempt does not inherit the abort of this one.
  testing::Fd second;
  Connect();
  ASSERT_NE(manager.TcpClient(), nullptr);
  second = server.Accept(5000);
  ASSERT_TRUE(second.valid());
  Tick();
  EXPECT_NE(manager.TcpClient(), nullptr);
  EXPECT_EQ(manager.ConnectEngaged(), 1);
}

// A close from the server side releases the client through the dispatcher, leaving the button
// released and the status kDisconnect.
TEST_F(WiFiTest, PeerCloseReleasesTheLink) {
  ConnectWiFi();
  peer.Close();
  ASSERT_TRUE(ui.ProcessUntil([&] { return manager.TcpClient() == nullptr; }, 5000));
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
  EXPECT_EQ(form.status, LinkStatus::kDisconnect);
}

// A bridge that drops the connection itself as the receiver restarts: closing finds
// nothing engaged and opens no new connection; the reconnection connects once.
TEST_F(WiFiTest, CloseAfterTheBridgeDroppedOpensNothingAndReconnectConnectsOnce) {
  ConnectWiFi();
  peer.Close();
  ASSERT_TRUE(ui.ProcessUntil([&] { return manager.TcpClient() == nullptr; }, 5000));
  manager.CloseConnection();
  EXPECT_EQ(manager.TcpClient(), nullptr);
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  // An Accept that times out after 300 ms shows that the close made no new connection.
  EXPECT_FALSE(server.Accept(300).valid()) << "no connection is made during the restart";

  EXPECT_TRUE(manager.Reconnect());
  TTCPIPClientThread* client = manager.TcpClient();
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(form.pressed);
  testing::Fd again = server.Accept(5000);
  ASSERT_TRUE(again.valid());
  // A second Reconnect while the client is engaged keeps the same object and makes no second
  // connection.
  EXPECT_TRUE(manager.Reconnect());
  EXPECT_EQ(manager.TcpClient(), client) << "the engaged connection is kept";
  EXPECT_FALSE(server.Accept(300).valid());

  manager.CloseConnection();
  EXPECT_EQ(manager.TcpClient(), nullptr);
  EXPECT_TRUE(testing::LoopbackServer::WaitClosed(again, 5000));
}

TEST_F(WiFiTest, DisconnectClosesTheConnectionAndWriteLineFailsAfterwards) {
  ConnectWiFi();
  static constexpr char kLine[] = "$PDBG,099,0,,,,,,*11\r\n";
  // WriteLine is retried under event processing until the client is able to send. The click then
  // closes the client, and later writes fail.
  ASSERT_TRUE(ui.ProcessUntil([&] { return manager.WriteLine(kLine, sizeof kLine - 1); }, 5000));
  Connect();
  EXPECT_EQ(manager.TcpClient(), nullptr);
  EXPECT_TRUE(testing::LoopbackServer::WaitClosed(peer, 5000));
  EXPECT_FALSE(manager.WriteLine(kLine, sizeof kLine - 1));
}

// A listener on 127.0.0.1 whose accept queue is full: a new connection attempt to it
// stays unanswered, as a bridge that is still being reached.
class UnansweringListener {
 public:
  // If bind, listen or getsockname fails, the constructor returns early with port_ still 0, which
  // the test rejects. The 100 ms sleep at the end gives the filler connects time to reach the
  // listener.
  UnansweringListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address is zero-initialised, so bind takes port 0 and the kernel picks one; getsockname
    // reads the chosen port back into address.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Fill the queue; these connections are never accepted.
    for (int& filler : fillers_) {
      // Non-blocking, so connect returns at once whether or not the queue took the connection. Its
      // result is not checked.
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ::usleep(100 * 1000);
  }
  // Closes every filler and then the listener.
  ~UnansweringListener() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[3] = {-1, -1, -1};
  int port_ = 0;
};

TEST_F(ConnectionManagerTest, AQueryWhileTheBridgeIsStillBeingReachedKeepsTheAttempt) {
  UnansweringListener bridge;
  ASSERT_GT(bridge.Port(), 0);
  manager.SetWiFiPort(std::to_string(bridge.Port()));
  StartManager();
  manager.mnuWiFiClick();
  Connect();
  ASSERT_NE(manager.TcpClient(), nullptr);
  // If the attempt already completed, the pending case cannot be set up, so the test is skipped
  // rather than failed.
  if (!manager.TcpClient()->Connecting()) GTEST_SKIP() << "the kernel answered the attempt";
  // Nothing can go out yet: a line is not reported as written, and the supervision
  // keeps its query until the bridge is reached; the attempt goes on.
  static constexpr char kQuery[] = "$PDBG,099,1,,,,,,*10\r\n";
  // Nothing can be sent while connecting. WriteLine reports false, and tick 1 holds back its
  // query, so the device sees none.
  EXPECT_FALSE(manager.WriteLine(kQuery, sizeof kQuery - 1));
  Tick(2);  // tick 1 would send the query
  EXPECT_EQ(device.queries, 0);
  EXPECT_NE(manager.TcpClient(), nullptr) << "the attempt goes on";
  EXPECT_EQ(manager.ConnectEngaged(), 1);
  EXPECT_TRUE(form.messages.empty());
}

// FreeLoopbackPort gives a port the test expects nobody to listen on, so the connect fails with
// ECONNREFUSED. The client object stays, and the attempt runs on until its deadline.
TEST_F(ConnectionManagerTest, ARefusedBridgeSendsNothingAndKeepsTheDeadline) {
  const int port = testing::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  manager.SetWiFiPort(std::to_string(port));
  StartManager();
  manager.mnuWiFiClick();
  Connect();
  ASSERT_NE(manager.TcpClient(), nullptr);
  ASSERT_TRUE(ui.ProcessUntil([&] { return manager.TcpClient()->ConnectError() != 0; }, 5000));
  EXPECT_EQ(manager.TcpClient()->ConnectError(), ECONNREFUSED);
  EXPECT_FALSE(manager.TcpClient()->Connecting());
  // Nothing went out, and nothing says so.
  static constexpr char kLine[] = "$PDBG,099,0,,,,,,*11\r\n";
  EXPECT_FALSE(manager.WriteLine(kLine, sizeof kLine - 1));
  // The refused client sends nothing, yet the attempt stays engaged until the 16-tick deadline, as
  // for an unanswered bridge.
  Tick(15);  // ticks 0 to 14: no query is sent, the link stays engaged
  EXPECT_EQ(device.queries, 0);
  EXPECT_EQ(manager.ConnectEngaged(), 1);
  EXPECT_TRUE(form.messages.empty());
  // Ticks 15 and 16: the second is where the count reads 16 and the link is ended.
  Tick(2);  // the tick count reads 16: the deadline ends the link, without a message
  EXPECT_EQ(manager.TcpClient(), nullptr);
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_TRUE(form.messages.empty());
}

// A form that records the hang-up note.
struct HangUpForm : FakeForm {
  // One device path per OnPortHungUp call, in order.
  std::vector<std::string> hungUp;
};

// The link with the real serial component: the hang-up comes through its event thread.
class HangUpTest : public ::testing::Test {
 protected:
  // pty is declared first, so it exists when its name is added to the list here. The manager is
  // given a null receive handler, and the hang-up callback records the port's path.
  HangUpTest() {
    device.manager = &manager;
    device.state = &state;
    form.manager = &manager;
    manager.SetChangeHandler([this](const ConnectionDisplay& d) { form.Render(d); });
    manager.OnPortHungUp = [this](const std::string& deviceName) {
      form.hungUp.push_back(deviceName);
    };
    ports.names.push_back(PortName(pty));
  }
  void Connect() { manager.OpenPortClick(); }
  void TypePort(const std::string& text) { manager.cbxComPortChange(text); }

  PseudoTerminal pty;
  EventQueueDispatcher ui;
  TComm serial{ui};
  FakePorts ports;
  HangUpForm form;
  FakeDevice device;
  IdentificationState state;
  ConnectionManager manager{serial, ports,
                            device, state,
                            form,   [this] { return std::make_unique<TTCPIPClientThread>(ui); },
                            nullptr};
};

// The master side is closed with no device-removal notice. The serial component's own event must
// close the port within a second, clearing the identification and showing no box.
TEST_F(HangUpTest, APortThatHangsUpEndsTheLinkWithinOneSecond) {
  ASSERT_TRUE(pty.Valid());
  manager.Start();
  TypePort(ports.names[0]);
  Connect();
  ASSERT_TRUE(serial.IsOpen());
  device.Identify();
  manager.TimerConnectionTimer();
  ASSERT_EQ(form.status, LinkStatus::kConnected);

  // The other end goes away; no device-change notice comes. The node stays listed (the
  // test's keeper holds the terminal), as a network serial server's terminal would.
  const auto hungUpAt = std::chrono::steady_clock::now();
  pty.CloseMaster();
  ASSERT_TRUE(ui.ProcessUntil([&] { return !serial.IsOpen(); }, 1000))
      << "still open one second after the hang-up";
  EXPECT_LT(std::chrono::steady_clock::now() - hungUpAt, std::chrono::seconds(1));
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.pressed);
  EXPECT_FALSE(form.captionDisconnect);
  EXPECT_EQ(form.status, LinkStatus::kDisconnect);
  EXPECT_FALSE(state.DeviceIdentified);
  ASSERT_EQ(form.hungUp.size(), 1u);
  EXPECT_EQ(form.hungUp[0], pty.Path());
  EXPECT_TRUE(form.messages.empty()) << "ended as on the port's removal: no message box";
}

// A hang-up during identification ends the attempt and stops the supervision timers, with the same
// note as after a connection.
TEST_F(HangUpTest, AChosenPortThatHangsUpWhileIdentifyingEndsTheAttempt) {
  ASSERT_TRUE(pty.Valid());
  manager.Start();
  TypePort(ports.names[0]);
  Connect();
  ASSERT_TRUE(serial.IsOpen());
  ASSERT_EQ(state.LinkState, TLinkState::Identifying);
  pty.CloseMaster();
  ASSERT_TRUE(ui.ProcessUntil([&] { return !serial.IsOpen(); }, 1000));
  EXPECT_EQ(manager.ConnectEngaged(), 0);
  EXPECT_FALSE(form.timersRunning);
  ASSERT_EQ(form.hungUp.size(), 1u);
  EXPECT_EQ(form.hungUp[0], pty.Path());
}

// The port the detection is trying hangs up (its terminal's other end closes): it is
// closed within a second, the next port is opened at the next tick, and the rest of the
// attempt skips the port that hung up; the attempt itself goes on.
TEST_F(ConnectionManagerTest, AutoMovesOnFromATriedPortThatHangsUp) {
  AddPorts(3);
  ChooseAuto();
  StartManager();
  Connect();
  const std::string a = ptys[0]->Path(), b = ptys[1]->Path(), c = ptys[2]->Path();
  ASSERT_TRUE(serial.IsOpen());
  ASSERT_EQ(serial.DeviceName(), a);
  ptys[0]->CloseMaster();
  ASSERT_TRUE(ui.ProcessUntil([&] { return !serial.IsOpen(); }, 1000))
      << "the port that hung up is still open one second later";
  // The tick after the hang-up opens the next port, then three ticks per port as usual.
  std::vector<std::string> open;
  for (int i = 0; i < 9; ++i) {
    Tick();
    open.push_back(serial.IsOpen() ? serial.DeviceName() : "");
  }
  // b b b c c c b b b: the port that hung up is left out of the rotation.
  const std::vector<std::string> expected = {b, b, b, c, c, c, b, b, b};
  EXPECT_EQ(open, expected);
  EXPECT_EQ(manager.ConnectEngaged(), 1) << "the attempt goes on";
  // The hung-up port was queried once, when it was opened, and never again.
  EXPECT_EQ(std::count(device.queriedPorts.begin(), device.queriedPorts.end(), a), 1)
      << "queried once, when it was opened";
  EXPECT_TRUE(form.messages.empty());
  EXPECT_TRUE(form.errors.empty());

  // The next attempt starts again with every port.
  Connect();
  ASSERT_EQ(manager.ConnectEngaged(), 0);
  Connect();
  EXPECT_EQ(form.autoPort, ports.names[0]);
}

TEST_F(ConnectionManagerTest, APortWithoutPermissionNamesTheCauseAndTheFix) {
  test_support::UnpermittedPort port;
  ASSERT_TRUE(port.Valid());
  const std::string name = port.Path().substr(5);
  ports.names.push_back(name);
  StartManager();
  TypePort(name);
  // The click runs inside AsUnprivileged. The open must then fail with EACCES, and the cause must
  // name the node's group and its path.
  port.AsUnprivileged([&] { Connect(); });
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0], ConnectionMessage::kPortOpenError);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(manager.OpenFailureError(), EACCES);
  EXPECT_EQ(manager.OpenFailureText(), "Permission denied: add your user to the group " +
                                           port.GroupName() + ", which owns " + port.Path() +
                                           ", then log in again");
}

// A typed name with no node behind it gives ENOENT. The cause text stays empty.
TEST_F(ConnectionManagerTest, AnOpenFailureKeepsItsErrnoAndCause) {
  StartManager();
  TypePort("ttyPELYXNONE0");
  Connect();
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(manager.OpenFailureError(), ENOENT);
  EXPECT_EQ(manager.OpenFailureText(), "") << "nothing to add to a missing port";
}

}  // namespace
}  // namespace pelyx::link
