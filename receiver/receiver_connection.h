// One receiver connection, everything of it but the window: the receive path
// (ReceiverCore), the serial component and the Wi-Fi client with the connection manager
// that opens, identifies, supervises and closes them, the receiver's own text lines (the
// identification handshake, the product information, the static-data capture, the
// restart announcement), the restart wait, the report state and every command written to
// the receiver.
//
// It knows no toolkit. The caller gives the user-interface hand-off, the machine's ports,
// the prompt (message boxes and the save dialog) and the clock; it sets the connection
// settings and calls the handlers and commands as the user acts and its timers tick, and
// hears what changed through `ConnectionNotices`. Received bytes reach the receive path
// from the links by themselves; `Receive` feeds bytes that came another way.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "codec/clock.h"
#include "codec/stores.h"
#include "config/commands.h"
#include "config/config_form.h"
#include "config/identification.h"
#include "config/product_info.h"
#include "config/report.h"
#include "link/comm.h"
#include "link/connection_manager.h"
#include "link/ports.h"
#include "link/prompt.h"
#include "link/ui_dispatcher.h"
#include "receiver/receiver_core.h"

namespace pelyx::receiver {

// What the connection tells its caller. A notice left empty is not told.
struct ConnectionNotices {
  // What the connection box shows changed (at the end of a handler, before a box).
  std::function<void(const link::ConnectionDisplay& display)> displayChanged;
  // A received line changed what the window shows of the product information.
  std::function<void(const config::ProductInfoChange& change)> productInfoChanged;
  // The static-data view's lines changed (Capture().ViewLines); its ViewChanged flag is
  // cleared once told.
  std::function<void(const config::StaticCapture& capture)> staticViewChanged;
  // The waiting-progress dialog of the restart wait: shown anew (`announced`), its bar
  // moved, or hidden.
  std::function<void(const config::WaitProgress& progress, bool announced)> waitProgressChanged;
  // Bytes received over `link` went through the receive path.
  std::function<void(Link link)> received;
  // The connected serial port `deviceName` hung up; the link ends right after.
  std::function<void(const std::string& deviceName)> portHungUp;
  // A command of the user's could not be written: told before the PortOpenError box.
  std::function<void()> commandWriteFailed;
  // The restart wait is about to connect again: the caller may choose the port anew
  // (a receiver on USB can come back as another device).
  std::function<void()> beforeReconnect;
};

class ReceiverConnection final : public config::ConnectionControl, public link::ConnectionDevice {
 public:
  // `ui`, `ports`, `prompt` and `clock` must outlive the connection. The serial component
  // is set to 115200 bit/s, 8 data bits, no parity, 1 stop bit.
  ReceiverConnection(link::UiDispatcher& ui, link::PortEnumerator& ports, link::UserPrompt& prompt,
                     Clock& clock);
  ~ReceiverConnection() override;
  ReceiverConnection(const ReceiverConnection&) = delete;
  ReceiverConnection& operator=(const ReceiverConnection&) = delete;

  void SetNotices(ConnectionNotices notices) { notices_ = std::move(notices); }
  // The texts of the message boxes, asked for each box (the language may change).
  void SetTextSource(link::ConnectionManager::TextSource texts);

  // Start-up: the port lists, the baud-rate list, the Manual page, the idle display.
  void Start();

  // ---- The parts ----
  ReceiverCore& Core() { return *core_; }
  const ReceiverCore& Core() const { return *core_; }
  DataStores& Stores() { return core_->Stores(); }
  link::ConnectionManager& Connection() { return *manager_; }
  const link::ConnectionManager& Connection() const { return *manager_; }
  link::TComm& SerialComm() { return serial_; }
  link::TTCPIPClientThread* TcpClient() { return manager_->TcpClient(); }
  link::IdentificationState& Identification() { return identification_; }
  const link::IdentificationState& Identification() const { return identification_; }
  config::ProductInfo& Product() { return *product_; }
  const config::ProductInfo& Product() const { return *product_; }
  config::StaticCapture& Capture() { return *capture_; }
  config::RestartWait& Restart() { return restart_; }
  const config::RestartWait& Restart() const { return restart_; }
  config::ReportState& Report() { return report_; }
  // The last line written to the receiver, CR LF included; empty before the first.
  const std::string& LastLineWritten() const { return lastLine_; }

  // ---- The connection settings ----
  link::ConnectionSettings Settings() const { return manager_->Settings(); }
  void SetSettings(const link::ConnectionSettings& settings) { manager_->SetSettings(settings); }

  // Bytes that reached the program over `link` another way than the links' own receive
  // notices, as they came.
  void Receive(Link link, std::string_view bytes);

  // ---- The user's commands ----
  // Read Device: the product-information request with the static-data capture; the
  // report comes two report-timer ticks later whatever the request gave.
  bool ReadDevice();
  // Config Device on the BAUD RATE page with the NMEA IN and NMEA OUT rates (38400,
  // 9600 or 4800; 0 for none selected).
  config::BaudRateSend SendBaudRateCommand(int32_t nmeaInBaud, int32_t nmeaOutBaud);
  // The product-information request of the user's (`value` kProductInfoFull or
  // kProductInfoReset), with or without the static-data capture.
  bool RequestProductInfo(int32_t value, bool captureStatic);

  // ---- Timer ticks ----
  // The system-check timer's part of the restart wait: one step when a wait is in
  // progress.
  void AdvanceRestartWait();
  // The report timer: counts down a pending report and runs it with `prompt`.
  config::ReportOutcome Timer2Timer(config::ConfigPrompt& prompt,
                                    const config::ReportServices& services);

  // ---- config::ConnectionControl: the command writes ----
  // Writes to the link the connection settings choose; true when all bytes went out.
  bool WriteLine(const char* bytes, size_t length) override;
  bool AutoDetecting() const override { return manager_->AutoMode(); }
  bool IsEngaged() const override { return manager_->ConnectEngaged() == 1; }
  void ToggleConnection() override { manager_->ToggleConnection(); }
  void CloseLink() override { manager_->CloseConnection(); }
  bool ReconnectLink() override;
  void SelectPortByName(std::string_view portName) override;
  std::string RestartPortName() const override;
  void ShowPortOpenError() override;

  // ---- link::ConnectionDevice: what the connection manager asks ----
  void AdvanceIdentification() override;
  bool RequestProductInfo() override;
  void ClearStaticCapture() override { capture_->StaticCaptureArmed = false; }

 private:
  // Tells the static-data view's change, when there is one.
  void NoteStaticView();
  void OnSerialData(link::TThreadComm& sender, uint32_t count);
  void OnTcpData(link::TTCPIPClientThread& client);
  void Received(Link link, const char* bytes, size_t count);

  link::UiDispatcher& ui_;
  link::UserPrompt& prompt_;
  link::TComm serial_;
  std::unique_ptr<ReceiverCore> core_;
  std::unique_ptr<config::ProductInfo> product_;
  std::unique_ptr<config::StaticCapture> capture_;
  link::IdentificationState identification_;
  config::RestartWait restart_;
  config::ReportState report_;
  std::unique_ptr<config::DeviceLineHandler> deviceLines_;
  std::unique_ptr<link::ConnectionManager> manager_;
  link::ConnectionManager::TextSource texts_;
  ConnectionNotices notices_;
  std::string lastLine_;
};

}  // namespace pelyx::receiver
