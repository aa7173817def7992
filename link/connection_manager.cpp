#include "link/connection_manager.h"

#include <charconv>
#include <string>
#include <utility>

namespace pelyx::link {

namespace {

// The Wi-Fi port text as a number of 0..65535; -1 for anything else.
int32_t WiFiPortNumber(const std::string& text) {
  int32_t port = -1;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (text.empty() || ec != std::errc() || ptr != end || port < 0 || port > 65535) return -1;
  return port;
}

// The rate of the baud-rate list's entry `text`; the first row for an unknown text.
TBaudRate RateOfBaudText(const std::string& text) {
  for (int i = 0; i < kBaudRateEntryCount; ++i) {
    if (text == kBaudRateItems[i]) return kBaudRateTable[i];
  }
  return kBaudRateTable[0];
}

}  // namespace

PromptBox BoxOf(const ConnectionMessageBox& box, const ConnectionTexts& texts) {
  PromptBox shown{texts.PortOpenError, texts.ErrorCaption, PromptButtons::kOk, PromptIcon::kError};
  switch (box.message) {
    case ConnectionMessage::kNone:
      shown.text.clear();
      break;
    case ConnectionMessage::kNoSerialPortExist:
      shown.text = texts.NoSerialPortExist;
      shown.caption = texts.WarningCaption;
      shown.icon = PromptIcon::kWarning;
      // No port could be opened, and one of them is closed to this user.
      if (!box.cause.empty()) shown.text = box.cause + "\n" + shown.text;
      break;
    case ConnectionMessage::kAutoDetectTimeOut:
      shown.text = texts.AutoDetectTimeOut;
      break;
    case ConnectionMessage::kManualConnectTimeOut:
      shown.text = texts.ManualConnectTimeOut;
      break;
    case ConnectionMessage::kPortOpenError:
      if (!box.cause.empty()) {
        shown.text = box.cause + "\n" + shown.text + " (Error: " + std::to_string(box.error) + ")";
      }
      break;
    case ConnectionMessage::kConnectionChange:
      shown.text = texts.ConnectionChangeText;
      shown.caption = texts.WarningCaption;
      shown.buttons = PromptButtons::kOkCancel;
      shown.icon = PromptIcon::kWarning;
      break;
    case ConnectionMessage::kForceConnect:
      shown.text = texts.CheckPortError;
      shown.caption = texts.WarningCaption;
      shown.buttons = PromptButtons::kOkCancel;
      shown.icon = PromptIcon::kWarning;
      break;
    case ConnectionMessage::kSerialError:
      shown.text = box.text;
      break;
  }
  return shown;
}

class ConnectionManager::ChangeScope {
 public:
  explicit ChangeScope(ConnectionManager& manager) : manager_(manager) { ++manager_.notifying_; }
  ~ChangeScope() {
    if (--manager_.notifying_ == 0) manager_.NotifyChange();
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  ConnectionManager& manager_;
};

ConnectionManager::ConnectionManager(TComm& serial, PortEnumerator& ports, ConnectionDevice& device,
                                     IdentificationState& state, UserPrompt& prompt,
                                     ClientFactory makeClient, ClientDataHandler onClientData)
    : serial_(serial),
      detectionPort_(serial),
      ports_(ports),
      device_(device),
      state_(state),
      makeClient_(std::move(makeClient)),
      onClientData_(std::move(onClientData)),
      prompt_(prompt) {
  const ConnectionSettings defaults;
  display_.wifiAddress = defaults.wifiAddress;
  display_.wifiPort = defaults.wifiPort;
  notified_ = display_;
  serial_.OnHangUp = [this](TThreadComm&) { PortHungUp(); };
}

ConnectionManager::~ConnectionManager() {
  serial_.OnHangUp = nullptr;
}

void ConnectionManager::Start() {
  ChangeScope change(*this);
  RescanPorts(ports_, lists_, display_.ports);
  display_.ports.SelectBaudItem(0);
  display_.ports.ShowAutoPage(false);
  ResetLinkState();
  // The first notice renders everything.
  notified_ = display_;
  if (onChange_) onChange_(display_);
}

// ---- Settings and display ------------------------------------------------------------

ConnectionSettings ConnectionManager::Settings() const {
  ConnectionSettings settings;
  settings.link = display_.linkItem;
  settings.autoMode = display_.autoChecked;
  settings.port = display_.ports.portText;
  settings.baudEntry = display_.ports.baudIndex;
  settings.wifiAddress = display_.wifiAddress;
  settings.wifiPort = display_.wifiPort;
  return settings;
}

void ConnectionManager::SetSettings(const ConnectionSettings& settings) {
  ChangeScope change(*this);
  if (connectEngaged_ == 1) return;
  display_.linkItem = settings.link == kWiFiLink ? kWiFiLink : kSerialLink;
  display_.autoChecked = settings.autoMode;
  display_.ports.SelectBaudItem(settings.baudEntry);
  display_.wifiAddress = settings.wifiAddress;
  display_.wifiPort = settings.wifiPort;
  if (settings.port != display_.ports.portText) cbxComPortChange(settings.port);
}

void ConnectionManager::SetWiFiAddress(const std::string& text) {
  ChangeScope change(*this);
  display_.wifiAddress = text;
}

void ConnectionManager::SetWiFiPort(const std::string& text) {
  ChangeScope change(*this);
  display_.wifiPort = text;
}

void ConnectionManager::NotifyChange() {
  if (display_ == notified_) return;
  notified_ = display_;
  if (onChange_) onChange_(display_);
}

bool ConnectionManager::Show(ConnectionMessageBox box) {
  display_.message = std::move(box);
  ++display_.messagesShown;
  NotifyChange();
  const PromptBox shown = BoxOf(display_.message, texts_ ? texts_() : ConnectionTexts{});
  return prompt_.Message(shown.text, shown.caption, shown.buttons, shown.icon) == PromptAnswer::kOk;
}

void ConnectionManager::ShowLinkStatus(int frame, LinkStatus status) {
  display_.deviceFrame = frame;
  display_.arrowsFrame = frame;
  display_.status = status;
  display_.statusRed = false;
}

void ConnectionManager::SetSupervisionTimersRunning(bool running) {
  if (running) ++display_.supervisionStarts;
  display_.supervisionTimersRunning = running;
}

void ConnectionManager::SetConnectPressed(bool down) {
  ChangeScope change(*this);
  display_.connectPressed = down;
}

// ---- Handlers -------------------------------------------------------------------

void ConnectionManager::Guarded(const std::function<void()>& handler) {
  ChangeScope change(*this);
  ReleaseEndedClient();
  try {
    handler();
  } catch (const CommException& e) {
    // The handler that raised ends here, as an unhandled exception would end it; the
    // user reads the component's text.
    ConnectionMessageBox box;
    box.message = ConnectionMessage::kSerialError;
    box.text = e.what();
    Show(std::move(box));
  }
}

void ConnectionManager::OpenPortClick() {
  ChangeScope change(*this);
  // The toggle button moves before its handler runs.
  display_.connectPressed = !display_.connectPressed;
  Guarded([this] { ToggleConnection(); });
}

void ConnectionManager::Timer1Timer() {
  Guarded([this] {
    SuperviseStep();
    WiFiSuperviseStep();
    ++state_.TickCount;
  });
}

void ConnectionManager::TimerConnectionTimer() {
  ChangeScope change(*this);
  if (state_.DeviceIdentified) {
    if (LinkMode() == kSerialLink && serial_.IsOpen()) {
      identifiedPort_ = PortNameOfDevice(serial_.DeviceName());
    }
    ShowLinkStatus(1, LinkStatus::kConnected);
    animationFrame_ = 2;
    SetSupervisionTimersRunning(false);
    display_.systemCheckTimerRunning = true;
    ++display_.systemCheckStarts;
  } else {
    AnimateLinkStatus();
  }
}

void ConnectionManager::RadioButtonConnectionModeClick(bool autoChecked) {
  ChangeScope change(*this);
  display_.autoChecked = autoChecked;
  SwitchConnectionMode(autoChecked, ports_, lists_, display_.ports);
}

void ConnectionManager::cbxComPortChange(const std::string& text) {
  ChangeScope change(*this);
  display_.ports.SetPortText(text);
  if (!serial_.IsOpen()) serial_.SetDeviceName(DeviceName(display_.ports.PortText()));
}

void ConnectionManager::cbxBaudRateChange(int position) {
  Guarded([&] { SelectBaudEntry(position, display_.ports, detectionPort_); });
}

void ConnectionManager::GroupBoxWiFiConnectionModeDblClick() {
  ChangeScope change(*this);
  if (++wifiClicks_ >= kWiFiUnlockClicks) {
    wifiClicks_ = 0;
    wifiUnlocked_ = !wifiUnlocked_;
  }
  display_.wifiEditsEnabled = wifiUnlocked_;
}

void ConnectionManager::DevicesChanged() {
  Guarded([this] {
    if (lists_.FoundPortCount() > 0) {
      display_.ports.SelectPortItem(0);
    } else {
      display_.ports.SetPortText(kNoPortText);
    }
    RescanPorts(ports_, lists_, display_.ports);
    CheckCurrentPort();
  });
}

void ConnectionManager::DeviceArrived() {
  ChangeScope change(*this);
  RescanPorts(ports_, lists_, display_.ports);
}

void ConnectionManager::DeviceRemoved() {
  Guarded([this] {
    RescanPorts(ports_, lists_, display_.ports);
    CheckCurrentPort();
  });
}

void ConnectionManager::PortHungUp() {
  Guarded([this] {
    // The port went away as an unplugged adapter does, but no device-change notice may
    // come for it (a pseudo-terminal, a network serial server's terminal): the port list
    // is scanned again and the link ends as on the removal of the connected port. An
    // attempt on a chosen port ends as well. A port the detection is only trying is
    // closed and counts as failed for this attempt: the rotation moves on at its next
    // tick, over the port list it started with.
    if (LinkMode() == kSerialLink && connectEngaged_ == 1 && AutoMode() &&
        state_.LinkState == TLinkState::Identifying && !state_.DeviceIdentified) {
      detector_.PortFailed(PortNameOfDevice(serial_.DeviceName()));
      serial_.Close();
      return;
    }
    RescanPorts(ports_, lists_, display_.ports);
    if (LinkMode() != kSerialLink || connectEngaged_ != 1) return;
    const bool attemptOnChosenPort = state_.LinkState == TLinkState::Identifying && !AutoMode();
    if (!state_.DeviceIdentified && !attemptOnChosenPort) return;
    if (OnPortHungUp) OnPortHungUp(serial_.DeviceName());
    ToggleConnection();
  });
}

void ConnectionManager::FormClose() {
  ChangeScope change(*this);
  if (serial_.IsOpen()) serial_.Close();
}

// ---- Connecting and disconnecting ---------------------------------------------------

void ConnectionManager::ToggleConnection() {
  ChangeScope change(*this);
  if (LinkMode() == kSerialLink) ToggleSerialLink();
  if (LinkMode() == kWiFiLink) ToggleWiFiLink();
}

void ConnectionManager::CloseConnection() {
  Guarded([this] {
    if (connectEngaged_ == 1) ToggleConnection();
  });
}

bool ConnectionManager::Reconnect() {
  Guarded([this] {
    if (connectEngaged_ == 1) return;
    if (LinkMode() == kSerialLink) {
      // A port left open without a connection would turn the toggle into a release.
      if (serial_.IsOpen()) serial_.Close();
      if (AutoMode()) detector_.StartAt(identifiedPort_);
    }
    // As a click would: the button goes down before the connection starts, so that a
    // Cancel to a question ends the attempt.
    display_.connectPressed = true;
    reconnecting_ = true;
    ToggleConnection();
  });
  reconnecting_ = false;
  if (connectEngaged_ != 1) SetConnectPressed(false);
  return connectEngaged_ == 1;
}

void ConnectionManager::ResetLinkState() {
  ChangeScope change(*this);
  state_.LinkState = TLinkState::Idle;
  state_.TickCount = 0;
  display_.ports.SetAutoDetectPortText("");
  display_.ports.SetAutoDetectBaudText("");
  state_.DeviceIdentified = false;
  SetSupervisionTimersRunning(false);
  ShowLinkStatus(0, LinkStatus::kDisconnect);
  display_.serialSettingsEnabled = true;
  device_.ClearStaticCapture();
}

void ConnectionManager::ToggleSerialLink() {
  if (connectEngaged_ == 1) {
    connectEngaged_ = 0;
    display_.connectPressed = false;
    if (serial_.IsOpen()) serial_.Close();
  } else if (!serial_.IsOpen()) {
    connectEngaged_ = 1;
  } else {
    connectEngaged_ = 0;
    display_.connectPressed = false;
  }
  ResetLinkState();

  if (connectEngaged_ == 1) {
    // A new attempt owes nothing to how the last one ended.
    abortRequested_ = false;
    device_.AdvanceIdentification();
    if (!AutoMode()) {
      const std::string chosen = display_.ports.PortText();
      // The reconnection after a restart goes to the port the user connected to before;
      // the answer to its question stands.
      const bool answered = reconnecting_ && chosen == confirmedPort_;
      const int answer = answered ? 1 : ConfirmManualPort(lists_, chosen, [&] {
        ConnectionMessageBox box;
        box.message = ConnectionMessage::kForceConnect;
        box.port = chosen;
        return Show(std::move(box));
      });
      if (answer == 2 && display_.connectPressed) {
        connectEngaged_ = 0;
        display_.connectPressed = false;
        return;
      }
      if (answer == 1) confirmedPort_ = chosen;
    } else {
      PrepareAutoDetection(ports_, lists_, display_.ports);
    }
    display_.disconnectCaption = true;
    SuperviseStep();
    ++state_.TickCount;
    SetSupervisionTimersRunning(true);
    ShowLinkStatus(1, LinkStatus::kConnecting);
    display_.serialSettingsEnabled = false;
  } else {
    display_.disconnectCaption = false;
    SetSupervisionTimersRunning(false);
    ShowLinkStatus(0, LinkStatus::kDisconnect);
    display_.serialSettingsEnabled = true;
  }
}

void ConnectionManager::ToggleWiFiLink() {
  if (tcpClient_ == nullptr && connectEngaged_ == 1) return;
  const std::string address = display_.wifiAddress;
  const int32_t port = WiFiPortNumber(display_.wifiPort);
  if (address.empty() || address.size() > static_cast<size_t>(TTCPIPClientThread::kMaxHostLength) ||
      port < 0) {
    return;
  }
  ResetLinkState();

  if (connectEngaged_ == 0) {
    state_.DeviceIdentified = false;
    abortRequested_ = false;
    tcpClient_ = makeClient_();
    TTCPIPClientThread* client = tcpClient_.get();
    client->SetHost(address);
    client->SetPort(port);
    // A client that has been replaced or has ended speaks no more for the link.
    client->SetReceiveHandler([this, client] {
      if (tcpClient_.get() == client && onClientData_) onClientData_(*client);
    });
    client->SetClosedHandler([this, client] {
      if (tcpClient_.get() == client) OnTcpClosed();
    });
    client->Start();
    SetWiFiEngaged(true);
  } else {
    SetWiFiEngaged(false);
    tcpClient_->Disconnect();
    OnTcpClosed();
  }
}

void ConnectionManager::SetWiFiEngaged(bool on) {
  connectEngaged_ = on ? 1 : 0;
  display_.disconnectCaption = on;
  display_.connectPressed = on;
  SetSupervisionTimersRunning(on);
  ShowLinkStatus(on ? 1 : 0, on ? LinkStatus::kConnecting : LinkStatus::kDisconnect);
}

void ConnectionManager::OnTcpClosed() {
  ChangeScope change(*this);
  SetWiFiEngaged(false);
  // The client may be inside one of its own calls (Disconnect raises this handler):
  // it is freed later, by ReleaseEndedClient.
  if (tcpClient_ != nullptr) endedClient_ = std::move(tcpClient_);
}

void ConnectionManager::ReleaseEndedClient() {
  endedClient_.reset();
}

// ---- Supervision ------------------------------------------------------------------

void ConnectionManager::Fail(ConnectionMessage message) {
  state_.LinkState = TLinkState::Idle;
  abortRequested_ = true;
  ConnectionMessageBox box;
  box.message = message;
  if (message == ConnectionMessage::kPortOpenError ||
      message == ConnectionMessage::kNoSerialPortExist) {
    box.cause = openFailureText_;
    box.error = openFailureError_;
  }
  Show(std::move(box));
}

void ConnectionManager::SuperviseStep() {
  switch (state_.LinkState) {
    case TLinkState::Idle:
      if (state_.DeviceIdentified || abortRequested_) {
        ToggleConnection();
        state_.DeviceIdentified = false;
        abortRequested_ = false;
      }
      break;
    case TLinkState::Identifying:
      if (AutoMode()) {
        if (state_.TickCount == 0) {
          tickLimit_ = AutoDetectTickLimit(lists_.OpenablePortCount());
          if (lists_.OpenablePortCount() <= 0) {
            NoteUnpermittedPort();
            Fail(ConnectionMessage::kNoSerialPortExist);
            return;
          }
        }
        if (state_.TickCount > tickLimit_) {
          Fail(ConnectionMessage::kAutoDetectTimeOut);
          return;
        }
        AutoDetector::StepResult step =
            detector_.Step(state_.TickCount, state_.DeviceIdentified, lists_, detectionPort_,
                           display_.ports, [this] { return device_.RequestProductInfo(); });
        if (!step.openError.empty()) {
          ConnectionMessageBox box;
          box.message = ConnectionMessage::kSerialError;
          box.text = step.openError;
          Show(std::move(box));
        }
      } else {
        if (state_.TickCount == 0) {
          tickLimit_ = kManualTickLimit;
          if (LinkMode() == kSerialLink && !serial_.IsOpen()) {
            serial_.SetBaudRate(RateOfBaudText(display_.ports.BaudText()));
            serial_.SetDeviceName(DeviceName(display_.ports.PortText()));
            serial_.Open();
            if (!serial_.IsOpen()) {
              openFailureError_ = serial_.LastOpenError();
              openFailureText_ = OpenFailureCause(serial_.DeviceName(), openFailureError_);
              Fail(ConnectionMessage::kPortOpenError);
              return;
            }
          }
        }
        ManualWaitStep();
      }
      break;
    case TLinkState::Identified:
      break;
  }
}

void ConnectionManager::NoteUnpermittedPort() {
  // No port could be opened: when one of them is closed to this user, that is what the
  // user can mend.
  // The probe that found none openable has already tried each of them.
  openFailureError_ = lists_.DeniedError;
  openFailureText_ = lists_.DeniedPort.empty()
                         ? std::string()
                         : OpenFailureCause(DeviceName(lists_.DeniedPort), lists_.DeniedError);
}

void ConnectionManager::ManualWaitStep() {
  if (state_.DeviceIdentified) return;
  if (state_.TickCount > kManualTickLimit) {
    Fail(ConnectionMessage::kManualConnectTimeOut);
  } else if (state_.TickCount % 3 == 0 || state_.TickCount % 3 == 2) {
    device_.RequestProductInfo();
  }
}

void ConnectionManager::WiFiSuperviseStep() {
  if (LinkMode() != kWiFiLink || tcpClient_ == nullptr || state_.TickCount < 1) return;
  // Before the bridge has been reached (or once it refused) nothing can be sent: the
  // query waits for the connection, and the deadline runs on.
  const bool reached = !tcpClient_->Connecting() && tcpClient_->ConnectError() == 0;
  if (state_.TickCount % 2 == 1 && reached) device_.RequestProductInfo();
  if (state_.TickCount > kWiFiTickLimit) {
    state_.LinkState = TLinkState::Idle;
    abortRequested_ = true;
    ToggleConnection();
  }
}

void ConnectionManager::AnimateLinkStatus() {
  if (animationFrame_ >= 7) {
    rising_ = false;
  } else if (animationFrame_ <= 2) {
    rising_ = true;
  }
  animationFrame_ += rising_ ? 1 : -1;
  blinkPhase_ = blinkPhase_ >= 7 ? 0 : blinkPhase_ + 1;
  display_.arrowsFrame = animationFrame_;
  display_.statusRed = blinkPhase_ < 3;
  display_.status = LinkStatus::kConnecting;
}

// ---- Writing ------------------------------------------------------------------------

bool ConnectionManager::WriteLine(const char* bytes, size_t length) {
  if (length == 0 || length > static_cast<size_t>(INT32_MAX)) return false;
  const auto n = static_cast<int32_t>(length);
  if (LinkMode() == kSerialLink) {
    if (!serial_.IsOpen()) return false;
    // A line written in part lost bytes of its command: that is no success.
    return serial_.Write(bytes, n) == n;
  }
  if (LinkMode() == kWiFiLink) {
    if (tcpClient_ == nullptr) return false;
    // While the bridge is still being reached, or after it refused, nothing is sent and
    // nothing is reported as written; the attempt goes on until its deadline.
    if (tcpClient_->Connecting() || tcpClient_->ConnectError() != 0) return false;
    // Otherwise the send's own result: a send that failed is reported as failed.
    return tcpClient_->Send(bytes, n);
  }
  return false;
}

// ---- The Connection menu and the port list -------------------------------------------

void ConnectionManager::SelectLinkMode(uint8_t mode) {
  ChangeScope change(*this);
  if (mode == LinkMode()) return;
  if (connectEngaged_ == 1) {
    ConnectionMessageBox box;
    box.message = ConnectionMessage::kConnectionChange;
    if (!Show(std::move(box))) return;  // the old choice stays
    Guarded([this] { ToggleConnection(); });
  }
  display_.linkItem = mode;
}

void ConnectionManager::SelectPortByName(const std::string& portName) {
  ChangeScope change(*this);
  for (int i = 0; i < lists_.FoundPortCount(); ++i) {
    if (lists_.FoundPorts[static_cast<size_t>(i)] == portName) {
      display_.ports.SelectPortItem(i);
      return;
    }
  }
}

void ConnectionManager::CheckCurrentPort() {
  if (!state_.DeviceIdentified) return;
  // Only the serial link has a port that can go away; a Wi-Fi link is not ended by a
  // serial adapter that is unplugged.
  if (LinkMode() != kSerialLink) return;
  if (!lists_.IsFound(PortNameOfDevice(serial_.DeviceName()))) ToggleConnection();
}

}  // namespace pelyx::link
