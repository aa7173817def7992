/*
 * Ties one receiver connection together: the constructor sets the serial framing, registers a
 * device-line handler with the core, and builds the connection manager with a factory for Wi-Fi
 * clients. Bytes from either link, or from `Receive`, pass through `Received`, which feeds the
 * core and then raises the received notice. The user's commands and the manager's device requests
 * call the config functions with the stores, the capture and this object as the command writer.
 * Most of them then call `NoteStaticView`, so a changed static view is reported once. The
 * destructor silences the notices and the serial handler before it destroys the manager.
 */
#include "receiver/receiver_connection.h"

#include <optional>
#include <utility>

#include "config/receiver_protocol.h"
#include "link/receive.h"

namespace pelyx::receiver {

ReceiverConnection::ReceiverConnection(link::UiDispatcher& ui, link::PortEnumerator& ports,
                                       link::UserPrompt& prompt, Clock& clock)
    : ui_(ui),
      prompt_(prompt),
      serial_(ui),
      core_(std::make_unique<ReceiverCore>(clock)),
      product_(std::make_unique<config::ProductInfo>()),
      capture_(std::make_unique<config::StaticCapture>()) {
  serial_.SetBaudRate(link::br115200);
  serial_.SetParity(link::paNone);
  serial_.SetDataBits(link::da8);
  serial_.SetStopBits(link::sb10);

  // Every completed line: the sentence intake first, then the identification handshake
  // and the product information.
  deviceLines_ = std::make_unique<config::DeviceLineHandler>(
      *product_, identification_, *capture_, restart_, *this,
      [this](const config::ProductInfoChange& change) {
        if (notices_.productInfoChanged) notices_.productInfoChanged(change);
        if (change.restartAnnounced && notices_.waitProgressChanged) {
          // `true` marks the waiting dialog as shown anew, because the line announced a restart.
          notices_.waitProgressChanged(restart_.Progress, true);
        }
        // A product-information line can also have changed the static-data capture, so its view is
        // checked here.
        NoteStaticView();
      });
  core_->AddLineConsumer(deviceLines_.get());

  // Serial receive notices reach the core only through this handler, which the destructor clears.
  serial_.OnRxChar = [this](link::TThreadComm& sender, uint32_t count) {
    OnSerialData(sender, count);
  };
  // Each Wi-Fi connection gets a fresh client on the same dispatcher, and its data notices go to
  // `OnTcpData`.
  manager_ = std::make_unique<link::ConnectionManager>(
      serial_, ports, *this, identification_, prompt_,
      [this] { return std::make_unique<link::TTCPIPClientThread>(ui_); },
      [this](link::TTCPIPClientThread& client) { OnTcpData(client); });
  manager_->SetChangeHandler([this](const link::ConnectionDisplay& display) {
    if (notices_.displayChanged) notices_.displayChanged(display);
  });
  manager_->OnPortHungUp = [this](const std::string& deviceName) {
    if (notices_.portHungUp) notices_.portHungUp(deviceName);
  };
}

ReceiverConnection::~ReceiverConnection() {
  // No notice reaches a caller that is going away; the links end with the manager.
  notices_ = ConnectionNotices{};
  // Cleared before the manager goes, so data announced while the links close does not call back
  // into this object.
  serial_.OnRxChar = nullptr;
  manager_.reset();
}

void ReceiverConnection::SetTextSource(link::ConnectionManager::TextSource texts) {
  // A copy is kept so that `ShowPortOpenError` can fetch the current texts for its own box.
  texts_ = texts;
  manager_->SetTextSource(std::move(texts));
}

void ReceiverConnection::Start() {
  manager_->Start();
}

// ---- Receiving --------------------------------------------------------------------------

void ReceiverConnection::Received(Link link, const char* bytes, size_t count) {
  // The core consumes the bytes, including any completed lines, before the caller hears of them.
  core_->Receive(link, bytes, count);
  if (notices_.received) notices_.received(link);
}

void ReceiverConnection::Receive(Link link, std::string_view bytes) {
  Received(link, bytes.data(), bytes.size());
}

void ReceiverConnection::OnSerialData(link::TThreadComm& sender, uint32_t count) {
  link::ReadAnnounced(sender, count,
                      [this](const char* bytes, size_t n) { Received(Link::kSerial, bytes, n); });
}

void ReceiverConnection::OnTcpData(link::TTCPIPClientThread& client) {
  link::ReadNotified(client,
                     [this](const char* bytes, size_t n) { Received(Link::kWifi, bytes, n); });
}

void ReceiverConnection::NoteStaticView() {
  if (!capture_->ViewChanged) return;
  // The flag is cleared before the notice, so each change is reported only once, even if the
  // notice triggers further work.
  capture_->ViewChanged = false;
  if (notices_.staticViewChanged) notices_.staticViewChanged(*capture_);
}

// ---- The user's commands ----------------------------------------------------------------

bool ReceiverConnection::ReadDevice() {
  const bool sent = config::ReadDevice(Stores(), *capture_, report_, *this);
  NoteStaticView();
  return sent;
}

config::BaudRateSend ReceiverConnection::SendBaudRateCommand(int32_t nmeaInBaud,
                                                             int32_t nmeaOutBaud) {
  return config::SendBaudRateCommand(nmeaInBaud, nmeaOutBaud, Stores(), *this);
}

bool ReceiverConnection::RequestProductInfo(int32_t value, bool captureStatic) {
  // Marked as the user's request; the manager's automatic request sends `kDetection` instead.
  const bool sent = config::RequestProductInfo(value, captureStatic, config::CommandSource::kUser,
                                               Stores(), *capture_, *this);
  NoteStaticView();
  return sent;
}

void ReceiverConnection::AdvanceRestartWait() {
  if (config::AdvanceRestartWait(restart_, *this) && notices_.waitProgressChanged) {
    // `false`: the dialog already exists, so this is a bar move or a hide.
    notices_.waitProgressChanged(restart_.Progress, false);
  }
}

config::ReportOutcome ReceiverConnection::Timer2Timer(config::ConfigPrompt& prompt,
                                                      const config::ReportServices& services) {
  return config::Timer2Timer(report_, *product_, prompt, services);
}

// ---- ConnectionControl ------------------------------------------------------------------

bool ReceiverConnection::WriteLine(const char* bytes, size_t length) {
  // Recorded before the write, so `LastLineWritten` holds the line even when the write fails.
  lastLine_.assign(bytes, length);
  return manager_->WriteLine(bytes, length);
}

bool ReceiverConnection::ReconnectLink() {
  if (notices_.beforeReconnect) notices_.beforeReconnect();
  const bool engaged = manager_->Reconnect();
  // The connect state is marked pressed only when the manager actually engaged a link again.
  if (engaged) manager_->SetConnectPressed(true);
  return engaged;
}

void ReceiverConnection::SelectPortByName(std::string_view portName) {
  manager_->SelectPortByName(std::string(portName));
}

std::string ReceiverConnection::RestartPortName() const {
  const link::PortForm& ports = manager_->Display().ports;
  // The name comes from what the connection box currently shows: the port text, its items and the
  // selected index.
  return config::PortToRestart(ports.portText, ports.portItems, ports.portIndex);
}

void ReceiverConnection::ShowPortOpenError() {
  if (notices_.commandWriteFailed) notices_.commandWriteFailed();
  // Without a text source, the box shows default-constructed texts.
  const link::ConnectionTexts texts = texts_ ? texts_() : link::ConnectionTexts{};
  prompt_.Message(texts.PortOpenError, texts.ErrorCaption, link::PromptButtons::kOk,
                  link::PromptIcon::kError);
}

// ---- ConnectionDevice -------------------------------------------------------------------

void ReceiverConnection::AdvanceIdentification() {
  // No line is passed, so only the engagement state advances the handshake.
  config::AdvanceIdentification(std::nullopt, IsEngaged(), identification_, *capture_);
}

bool ReceiverConnection::RequestProductInfo() {
  // The detection request always asks for the full product information with the static capture.
  const bool sent =
      config::RequestProductInfo(config::kProductInfoFull, true, config::CommandSource::kDetection,
                                 Stores(), *capture_, *this);
  NoteStaticView();
  return sent;
}

}  // namespace pelyx::receiver
