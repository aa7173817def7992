/*
 * Drives the connection manager and ReceiverCore of the receiver's window without a window, for
 * the command-line tools. ParseLinkTarget turns --port, --auto or --tcp into a LinkTarget. The
 * DeviceSession constructor routes serial and TCP bytes into the core, adds the device line
 * handler and an answer counter as line consumers, and receives display changes, message boxes and
 * hang-ups. RunUntil is the event loop: it processes toolkit events and steps the supervision and
 * system-check timers. Fail keeps the first error, and any error ends every wait. Connect comes
 * first; Listen, SetBaudRates and SaveReport refuse to run unless connected, and the destructor
 * closes the link.
 */
#include "tools/device_session.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "config/receiver_protocol.h"
#include "link/receive.h"

namespace pelyx::tools {

namespace {

using std::chrono::milliseconds;

// Only names strictly below this prefix are turned into port names; "/dev/" alone stays a path.
constexpr std::string_view kDevicePrefix = "/dev/";

// A platform error as a few plain words: "connection refused", "no such device".
std::string ErrorWords(int error) {
  switch (error) {
    case EBUSY:
    case EWOULDBLOCK:
      return "in use by another program";
    case ENOTTY:
      return "not a serial port";
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "no such device";
    default:
      break;
  }
  // The platform's message has its first letter lowered so it reads well after a colon, for
  // example "Connection refused" becomes "connection refused".
  std::string words = std::strerror(error);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') {
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  }
  return words;
}

}  // namespace

bool ParseLinkTarget(LinkTarget::Kind kind, std::string_view value, LinkTarget& target,
                     std::string& error) {
  // Reset first, so that no field from an earlier parse survives a refusal.
  target = LinkTarget{};
  target.kind = kind;
  switch (kind) {
    case LinkTarget::Kind::kAuto:
      return true;
    case LinkTarget::Kind::kPort: {
      if (value.empty()) {
        error = "--port: a device is needed";
        return false;
      }
      std::string name(value);
      target.named = name;
      if (value.front() == '/') {
        // The manager opens "/dev/" followed by the port name: a link elsewhere is
        // followed to its device. Any other path is opened as it is, so that whatever
        // cannot be opened fails as a port that cannot be opened.
        std::error_code ec;
        // When the path cannot be resolved, for example because it does not exist, the name stays
        // as typed and fails later at open time.
        const std::filesystem::path device = std::filesystem::canonical(name, ec);
        if (!ec) name = device.string();
        if (name.starts_with(kDevicePrefix) && name.size() > kDevicePrefix.size()) {
          name = link::PortNameOfDevice(name);
        }
        target.port = name;
        return true;
      }
      // A bare name is taken as a port name; one containing ".." is refused.
      if (name.find("..") != std::string::npos) {
        error = "--port: not a device under /dev: " + std::string(value);
        return false;
      }
      target.port = name;
      return true;
    }
    case LinkTarget::Kind::kTcp: {
      const size_t colon = value.rfind(':');
      if (colon == std::string_view::npos) {
        error = "--tcp: expected HOST:PORT, got '" + std::string(value) + "'";
        return false;
      }
      const std::string address(value.substr(0, colon));
      const std::string_view port = value.substr(colon + 1);
      in_addr parsed{};
      if (address.size() > static_cast<size_t>(link::TTCPIPClientThread::kMaxHostLength) ||
          ::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        error = "--tcp: the host must be a dotted-decimal IPv4 address: '" + address + "'";
        return false;
      }
      int number = 0;
      auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
      if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || number < 1 ||
          number > 65535) {
        error = "--tcp: the port must be a number from 1 to 65535: '" + std::string(port) + "'";
        return false;
      }
      target.address = address;
      // The port is stored in its canonical form, so "0080" becomes "80".
      target.tcpPort = std::to_string(number);
      return true;
    }
  }
  // Reached only for a kind outside the enumeration, and then with `error` left unchanged.
  return false;
}

// ---- The session ------------------------------------------------------------------

DeviceSession::DeviceSession(link::PortEnumerator& ports)
    : core_(std::make_unique<receiver::ReceiverCore>(localClock_)),
      info_(std::make_unique<config::ProductInfo>()),
      capture_(std::make_unique<config::StaticCapture>()) {
  // Of what the window shows of the product information only the daughter board's
  // status texts are kept, for the reception check's rows.
  lineHandler_ = std::make_unique<config::DeviceLineHandler>(
      *info_, state_, *capture_, restart_, *this, [this](const config::ProductInfoChange& change) {
        // Only the daughter board's status texts are copied here; an absent field in the change
        // leaves the previous text in place.
        if (change.n2kStatus) n2kStatus_ = *change.n2kStatus;
        if (change.wifiStatus) wifiStatus_ = *change.wifiStatus;
      });
  core_->AddLineConsumer(lineHandler_.get());
  // Added after the line handler, so each line reaches the handler before it is counted.
  core_->AddLineConsumer(&answers_);
  // Serial bytes are read when the comm thread announces them; TCP bytes arrive through the
  // callback given to the manager just below.
  serial_.OnRxChar = [this](link::TThreadComm& sender, uint32_t count) {
    OnSerialData(sender, count);
  };
  manager_ = std::make_unique<link::ConnectionManager>(
      serial_, ports, *this, state_, *this,
      [this] { return std::make_unique<link::TTCPIPClientThread>(ui_); },
      [this](link::TTCPIPClientThread& client) { OnTcpData(client); });
  manager_->SetChangeHandler(
      [this](const link::ConnectionDisplay& display) { OnDisplay(display); });
  manager_->OnPortHungUp = [this](const std::string& deviceName) { NotePortHungUp(deviceName); };
  // Started only after every callback above is in place, so no event can reach a missing handler.
  manager_->Start();
}

DeviceSession::~DeviceSession() {
  // Close catches the exceptions it meets and turns them into a recorded error, so destruction
  // does not throw from them.
  Close();
}

void DeviceSession::Close() {
  try {
    // As the user releasing the connect button: the link closes, the display is reset.
    if (manager_->ConnectEngaged() == 1) {
      manager_->SetConnectPressed(false);
      manager_->ToggleConnection();
    }
    manager_->FormClose();
    // A zero wait lets the events posted by the close be handled without blocking.
    ui_.ProcessEvents(0);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // From here on RunTimers drives no supervision timer.
  supervisionRunning_ = false;
}

void DeviceSession::AnswerCounter::TakeLine(std::string_view line) {
  // One completed answer is counted for every line that contains the product-information end
  // marker. CompleteProductInfo compares counts taken before and after a request.
  if (line.find(config::kProductInfoEnd) != std::string_view::npos) ++count_;
}

void DeviceSession::OnSerialData(link::TThreadComm& sender, uint32_t count) {
  link::ReadAnnounced(sender, count, [this](const char* bytes, size_t n) {
    core_->Receive(receiver::Link::kSerial, bytes, n);
  });
}

void DeviceSession::OnTcpData(link::TTCPIPClientThread& client) {
  link::ReadNotified(client, [this](const char* bytes, size_t n) {
    core_->Receive(receiver::Link::kWifi, bytes, n);
  });
}

// ---- The loop -----------------------------------------------------------------------

void DeviceSession::Fail(const std::string& text) {
  // Only the first error is kept. An empty text still records "failed", because every wait stops
  // on a non-empty error_.
  if (error_.empty()) error_ = text.empty() ? "failed" : text;
}

bool DeviceSession::IsConnected() const {
  // All four must hold: the device identified, the status connected, the supervision timers
  // stopped, and the system-check timer running.
  return state_.DeviceIdentified && status_ == link::LinkStatus::kConnected &&
         !supervisionRunning_ && systemCheckRunning_;
}

std::string DeviceSession::LinkText() const {
  const link::ConnectionSettings settings = manager_->Settings();
  if (settings.link == link::kWiFiLink) return settings.wifiAddress + ":" + settings.wifiPort;
  if (settings.autoMode) return "the automatically detected port";
  return link::DeviceName(settings.port);
}

void DeviceSession::CheckConnectFailed() {
  const link::TTCPIPClientThread* client = manager_->TcpClient();
  // Applies only to a TCP client that reported a connect error, and only when no error was
  // recorded before.
  if (!error_.empty() || client == nullptr || client->ConnectError() == 0) return;
  // The window waits for its deadline; here nothing more can come.
  Fail("cannot connect to " + LinkText() + ": " + ErrorWords(client->ConnectError()));
}

void DeviceSession::CheckAttemptEnded() {
  CheckConnectFailed();
  // An attempt counts as ended when the supervision timers have stopped without an identification
  // and no error has been recorded.
  if (supervisionRunning_ || state_.DeviceIdentified || !error_.empty()) return;
  if (manager_->AbortRequested()) {
    Fail("timed out: no answer from the receiver at " + LinkText());
  } else {
    Fail("the connection to " + LinkText() + " ended before the receiver identified itself");
  }
}

void DeviceSession::RunTimers(Clock::time_point now) {
  // For example, with a 1000 ms period and next at 10.0 s: at now 10.2 s the tick runs and next
  // becomes 11.0 s. At now 12.5 s, next += period gives 11.0 s, which is past, so next becomes
  // 13.5 s and only one tick runs.
  auto due = [now](Clock::time_point& next, milliseconds period) {
    if (now < next) return false;
    next += period;
    if (next <= now) next = now + period;  // ticks missed while a handler ran are dropped
    return true;
  };
  // The connection timer is stepped before Timer1 when both are due in the same pass.
  if (supervisionRunning_ && due(nextTimerConnection_, kTimerConnectionPeriod)) {
    manager_->TimerConnectionTimer();
  }
  if (supervisionRunning_ && due(nextTimer1_, kTimer1Period)) manager_->Timer1Timer();
  if (systemCheckRunning_ && due(nextSystemCheck_, kSystemCheckPeriod)) {
    config::AdvanceRestartWait(restart_, *this);
  }
}

bool DeviceSession::RunUntil(const std::function<bool()>& done, milliseconds limit,
                             const std::string& timeoutText) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (true) {
    // Checked before done() and again after it, because done() may itself call Fail.
    if (!error_.empty()) return false;
    if (done()) return true;
    if (!error_.empty()) return false;
    Clock::time_point now = Clock::now();
    if (now >= deadline) {
      if (!timeoutText.empty()) Fail(timeoutText);
      return false;
    }
    // The loop wakes at the deadline or at the earliest running timer, whichever comes first.
    Clock::time_point next = deadline;
    if (supervisionRunning_) next = std::min({next, nextTimer1_, nextTimerConnection_});
    if (systemCheckRunning_) next = std::min(next, nextSystemCheck_);
    const auto wait = std::chrono::duration_cast<milliseconds>(next - now).count();
    try {
      // The wait is held between 0 and 50 ms, so done() is checked at least that often. For
      // example, a timer due in 120 ms still gives a 50 ms wait.
      ui_.ProcessEvents(static_cast<int>(std::clamp<int64_t>(wait, 0, 50)));
      RunTimers(Clock::now());
    } catch (const std::exception& e) {
      // What the toolkit would show for an exception that left a handler.
      Fail(e.what());
    }
  }
}

// ---- Operations ---------------------------------------------------------------------

bool DeviceSession::Connect(const LinkTarget& target) {
  // Kept so that ReconnectLink can select the same port again after a restart.
  target_ = target;
  try {
    link::ConnectionSettings settings = manager_->Settings();
    switch (target.kind) {
      case LinkTarget::Kind::kPort:
        // The port typed into the port list.
        settings.link = link::kSerialLink;
        settings.autoMode = false;
        manager_->SetSettings(settings);
        SelectTargetPort(target.port);
        break;
      case LinkTarget::Kind::kAuto:
        settings.link = link::kSerialLink;
        manager_->SetSettings(settings);
        // Auto mode is switched on through the mode control, as a user would; the port case clears
        // it directly.
        manager_->RadioButtonConnectionModeClick(true);
        break;
      case LinkTarget::Kind::kTcp:
        settings.link = link::kWiFiLink;
        settings.wifiAddress = target.address;
        settings.wifiPort = target.tcpPort;
        manager_->SetSettings(settings);
        break;
    }
    manager_->OpenPortClick();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (!error_.empty()) return false;
  // If right after the open neither the supervision timers run nor the link is connected, the
  // attempt never started.
  if (!supervisionRunning_ && !IsConnected()) {
    Fail("the connection to " + LinkText() + " did not start");
    return false;
  }
  // The manager's deadlines end the attempt; this limit only guards against a loop
  // that would never end.
  const int ticks = std::max(manager_->TickLimit(), link::ConnectionManager::kManualTickLimit);
  if (!RunUntil(
          [this] {
            CheckAttemptEnded();
            return IsConnected();
          },
          milliseconds(1000 * (ticks + 10)),
          "timed out: no answer from the receiver at " + LinkText())) {
    return false;
  }
  // The identification alone is not enough: the firmware version and serial number must also be
  // known.
  return CompleteProductInfo();
}

bool DeviceSession::Listen(milliseconds duration) {
  if (!IsConnected()) {
    Fail("not connected to the receiver");
    return false;
  }
  const Clock::time_point end = Clock::now() + duration;
  const bool listened = RunUntil(
      [&] {
        if (!IsConnected()) {
          // The message says which side ended the link: the Wi-Fi bridge or the serial port.
          const bool bridge = manager_->Settings().link == link::kWiFiLink;
          Fail(bridge ? "the Wi-Fi bridge at " + LinkText() + " closed the connection"
                      : "the connection to " + LinkText() + " ended while listening");
          return false;
        }
        return Clock::now() >= end;
      },
      duration + kTimer1Period, "");
  return listened && error_.empty();
}

void DeviceSession::SelectTargetPort(const std::string& port) {
  manager_->cbxComPortChange(port);
}

bool DeviceSession::ReconnectLink() {
  restartExpected_ = false;
  // Only a named port is selected again; auto mode finds its port by itself.
  if (target_.kind == LinkTarget::Kind::kPort && !manager_->AutoMode()) {
    // A hang-up meanwhile refilled the port list, which then shows its first port.
    LinkTarget again;
    std::string error;
    // The name as typed is parsed again so that a link path is resolved anew. If that fails, the
    // port stored at connect time is used.
    SelectTargetPort(ParseLinkTarget(LinkTarget::Kind::kPort, target_.named, again, error)
                         ? again.port
                         : target_.port);
  }
  return manager_->Reconnect();
}

bool DeviceSession::CompleteProductInfo() {
  const auto known = [](const char* text) { return text[0] != '\0'; };
  // `asked` counts the requests sent here. The message adds one for the request made during
  // detection. For example, with 2 retries the check runs three times, two requests are sent, and
  // the failure reports "asked 3 times".
  for (int asked = 0;; ++asked) {
    const bool firmware = info_->firmwareKnown && known(info_->firmwareVersion);
    const bool serial = info_->serialKnown && known(info_->serialNumber);
    if (firmware && serial) return true;
    if (asked == kProductInfoRetries) {
      const std::string missing = !firmware && !serial ? "firmware version and serial number"
                                  : !firmware          ? "firmware version"
                                                       : "serial number";
      Fail("incomplete product information: the receiver at " + LinkText() +
           " did not report its " + missing + " (asked " + std::to_string(asked + 1) + " times)");
      return false;
    }
    const int before = answers_.Count();
    if (!config::RequestProductInfo(config::kProductInfoFull, false, config::CommandSource::kUser,
                                    core_->Stores(), *capture_, *this)) {
      Fail("the product-information request could not be sent");
      return false;
    }
    // The wait ends on a new answer or on a lost link. The link is checked just below, because
    // both end the wait the same way.
    if (!RunUntil([&] { return answers_.Count() > before || !IsConnected(); },
                  kProductInfoRetryWait,
                  "timed out: no answer from the receiver at " + LinkText() +
                      " when its product information was asked for again")) {
      return false;
    }
    if (!IsConnected()) {
      Fail("the connection to " + LinkText() + " ended while the product information was read");
      return false;
    }
  }
}

bool DeviceSession::SetBaudRates(int32_t nmeaIn, int32_t nmeaOut) {
  if (config::CodeOfBaudRate(nmeaIn) < 0 || config::CodeOfBaudRate(nmeaOut) < 0) {
    Fail("baud rate refused: only 38400, 9600 and 4800 can be set");
    return false;
  }
  if (!IsConnected()) {
    Fail("not connected to the receiver");
    return false;
  }
  const int identifiedBefore = identifications_;
  // Set before sending, so that a hang-up while the receiver restarts starts the restart wait
  // instead of failing the session.
  restartExpected_ = true;
  if (config::SendBaudRateCommand(nmeaIn, nmeaOut, core_->Stores(), *this) !=
      config::BaudRateSend::kSent) {
    restartExpected_ = false;
    Fail("the baud-rate command could not be sent");
    return false;
  }
  // An empty timeout text means a missing announcement does not fail the session; the unannounced
  // path below handles it.
  const bool announced =
      RunUntil([this] { return restart_.RestartStep != 0; }, kRestartAnnounceWait, "");
  if (!error_.empty()) return false;
  // Only what the receiver reports after its restart confirms the new rates.
  *info_ = config::ProductInfo{};
  if (!announced) {
    // The announcement may have been lost on the way while the receiver took the rates
    // and restarted: the link is connected anew all the same and the rates read back.
    manager_->CloseConnection();
    ui_.ProcessEvents(0);
    *info_ = config::ProductInfo{};  // nothing the closed link still delivered counts
    if (!ReconnectLink()) {
      Fail("the connection to " + LinkText() + " could not be started again");
      return false;
    }
  }
  // identifiedBefore makes sure the identification waited for is a new one, not the one from
  // before the command.
  if (!AwaitReconnection(identifiedBefore) || !CompleteProductInfo()) return false;
  if (info_->nmeaInBaud != nmeaIn || info_->nmeaOutBaud != nmeaOut) {
    Fail("the receiver reports NMEA IN " + std::to_string(info_->nmeaInBaud) + " and NMEA OUT " +
         std::to_string(info_->nmeaOutBaud) + " bit/s " +
         (announced ? "after its restart" : "(it announced no restart)") + ", not " +
         std::to_string(nmeaIn) + " and " + std::to_string(nmeaOut));
    return false;
  }
  return true;
}

bool DeviceSession::AwaitReconnection(int identifiedBefore) {
  // The limit is this many seconds: the restart wait's last step plus the manual connect limit
  // plus 10.
  const int ticks = config::kRestartLastStep + link::ConnectionManager::kManualTickLimit + 10;
  return RunUntil(
      [&] {
        // Nothing counts while the restart wait is still running.
        if (restart_.RestartStep != 0) return false;
        CheckAttemptEnded();
        return identifications_ > identifiedBefore && IsConnected();
      },
      milliseconds(1000 * ticks),
      "timed out: the receiver did not identify itself again after its restart");
}

bool DeviceSession::SaveReport(const std::string& path) {
  if (!IsConnected()) {
    Fail("not connected to the receiver");
    return false;
  }
  if (!config::ReadDevice(core_->Stores(), *capture_, report_, *this)) {
    Fail("the product-information request could not be sent");
    return false;
  }
  // The window's report comes this many report-timer ticks after Read Device.
  const Clock::time_point due = Clock::now() + config::kReportDelayTicks * kReportTimerPeriod;
  // The wait is limited to twice the delay, so it times out only when the loop falls far behind.
  if (!RunUntil([due] { return Clock::now() >= due; },
                2 * config::kReportDelayTicks * kReportTimerPeriod, "timed out")) {
    return false;
  }
  // The report countdown is cleared because the report is written below.
  report_.ReportCountdown = config::kNoReportPending;
  // The report is built from the product information known at this moment, stamped with the local
  // clock.
  if (!config::WriteReportFile(path, config::ReportLines(*info_, localClock_.Now()))) {
    Fail("cannot write the report file " + path);
    return false;
  }
  return true;
}

// ---- The connection display and its boxes ----------------------------------------

void DeviceSession::OnDisplay(const link::ConnectionDisplay& display) {
  // Counts each change into the connected status; AwaitReconnection compares this count with its
  // value before the restart.
  if (display.status == link::LinkStatus::kConnected && status_ != link::LinkStatus::kConnected) {
    ++identifications_;
  }
  status_ = display.status;
  // A changed start count means the timers were switched on anew, so their intervals restart from
  // now.
  if (display.supervisionTimersRunning && display.supervisionStarts != supervisionStarts_) {
    // A timer that is switched on counts its interval from now.
    const Clock::time_point now = Clock::now();
    nextTimer1_ = now + kTimer1Period;
    nextTimerConnection_ = now + kTimerConnectionPeriod;
  }
  supervisionStarts_ = display.supervisionStarts;
  supervisionRunning_ = display.supervisionTimersRunning;
  // The system-check timer is only ever switched on here; nothing in this method stops it.
  if (display.systemCheckTimerRunning && !systemCheckRunning_) {
    systemCheckRunning_ = true;
    nextSystemCheck_ = Clock::now() + kSystemCheckPeriod;
  }
}

link::PromptAnswer DeviceSession::Message(std::string_view, std::string_view, link::PromptButtons,
                                          link::PromptIcon) {
  // The box's text and buttons are ignored: the message is read from the manager's display, and
  // the answer is always OK.
  OnMessage(manager_->Display().message);
  return link::PromptAnswer::kOk;
}

void DeviceSession::OnMessage(const link::ConnectionMessageBox& box) {
  switch (box.message) {
    case link::ConnectionMessage::kNone:
      break;
    case link::ConnectionMessage::kNoSerialPortExist:
      if (box.cause.empty()) {
        Fail("no serial port can be opened");
      } else {
        Fail("no serial port can be opened: " + box.cause);
      }
      break;
    case link::ConnectionMessage::kAutoDetectTimeOut:
      Fail("timed out: no receiver found on the serial ports");
      break;
    case link::ConnectionMessage::kManualConnectTimeOut:
      Fail("timed out: no answer from the receiver on " + LinkText());
      break;
    case link::ConnectionMessage::kPortOpenError: {
      std::string text = "cannot open port " + LinkText();
      if (!box.cause.empty()) {
        text += ": " + box.cause;
      } else if (box.error != 0) {
        text += ": " + ErrorWords(box.error);
      }
      Fail(text);
      break;
    }
    case link::ConnectionMessage::kConnectionChange:
      break;  // the link is only chosen before connecting
    case link::ConnectionMessage::kForceConnect:
      break;  // answered OK, as by a user who named the port on the command line
    case link::ConnectionMessage::kSerialError:
      // During auto-detection, before a connection, a serial error only adds a warning, as
      // detection moves on to the next port. Otherwise it ends the session.
      if (manager_->AutoMode() && !IsConnected()) {
        // The detection goes on with the next port, as it does behind the window's box.
        warnings_.push_back(box.text);
      } else {
        Fail(box.text);
      }
      break;
  }
}

void DeviceSession::NotePortHungUp(const std::string& deviceName) {
  if (restartExpected_) {
    // The receiver restarts on the new setting, and its device goes away meanwhile (a
    // receiver on USB): the link ends, and the restart wait connects it again. When the
    // hang-up took the announcement with it, the hang-up starts the wait.
    if (restart_.RestartStep == 0) config::StartRestartWait(restart_, RestartPortName());
    return;
  }
  // An unexpected hang-up ends the session.
  Fail("the port " + deviceName + " hung up: the receiver's device went away");
}

// ---- ConnectionDevice ----------------------------------------------------------------

void DeviceSession::AdvanceIdentification() {
  // No line is passed, so identification advances on the current state alone.
  config::AdvanceIdentification(std::nullopt, IsEngaged(), state_, *capture_);
}

bool DeviceSession::RequestProductInfo() {
  // This is the request the detection sends, marked with the detection source; the retries in
  // CompleteProductInfo send theirs as the user.
  return config::RequestProductInfo(config::kProductInfoFull, true,
                                    config::CommandSource::kDetection, core_->Stores(), *capture_,
                                    *this);
}

// ---- ConnectionControl ---------------------------------------------------------------

bool DeviceSession::WriteLine(const char* bytes, size_t length) {
  // A copy of the last command is kept before it is handed to the manager.
  lastCommand_.assign(bytes, length);
  return manager_->WriteLine(bytes, length);
}

void DeviceSession::ShowPortOpenError() {
  // A failed write to the receiver ends the session with an error that names the link.
  Fail("cannot write to the receiver at " + LinkText());
}

}  // namespace pelyx::tools
