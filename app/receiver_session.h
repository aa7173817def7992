// What stands behind the window's controls: the links and their connection manager,
// the receive path of each link (line assembly, sentence intake, data stores, AIS
// decoding and target table, the receiver's own text lines), the device configuration
// (product information, commands, restart wait, report), the diagnosis views and the
// device-change notices. The window owns one session for its whole run; every part of
// it runs on the window's thread.
#pragma once

#include <memory>
#include <string>

#include "ais/decoder.h"
#include "ais/targets.h"
#include "codec/clock.h"
#include "codec/stores.h"
#include "config/commands.h"
#include "config/identification.h"
#include "config/product_info.h"
#include "config/report.h"
#include "link/connection_manager.h"
#include "link/device_monitor.h"
#include "link/ports.h"
#include "receiver/receiver_core.h"
#include "views/data_log.h"
#include "views/gps_status.h"
#include "views/system_check.h"

class QSocketNotifier;
class QTimer;

namespace pelyx::app {

class SessionHost;

class ReceiverSession {
 public:
  // The longest a logged line waits for the log view.
  static constexpr int kLogFlushMs = 60;

  // `form`: the window the session shows its results on. `ports`: the machine's serial
  // ports; the session keeps its own list of the platform's ports when none is given.
  ReceiverSession(SessionHost& form, link::PortEnumerator* ports);
  ~ReceiverSession();
  ReceiverSession(const ReceiverSession&) = delete;
  ReceiverSession& operator=(const ReceiverSession&) = delete;

  // Start-up: the port lists, the idle display, the first system check, the
  // device-change notices, and the controls wired to their handlers.
  void Start();

  // ---- Handlers the window's controls call ----
  void ReadDeviceClick();
  void ConfigDeviceClick();
  void TimerUpdateSysChkTimer();
  void SpeedButtonClearCheckClick();
  void Timer2Timer();
  void btnSaveLogClick();
  void btnClearLogClick();
  void btnSendCommandClick();
  // Device-change notices waiting on the kernel's socket.
  void OnDeviceNotices();

  // ---- The parts ----
  link::ConnectionManager& Connection() { return *connection_; }
  link::PortEnumerator& Ports() { return *ports_; }
  receiver::ReceiverCore& Core() { return *core_; }
  DataStores& Stores() { return core_->Stores(); }
  ais::AisDecoder& Ais() { return core_->Ais(); }
  ais::ReceptionCounters& Reception() { return core_->Reception(); }
  config::ProductInfo& Product() { return product_; }
  config::StaticCapture& Capture() { return *capture_; }
  config::RestartWait& Restart() { return restart_; }
  config::ReportState& Report() { return report_; }
  config::ReportServices& ReportServicesFor() { return reportServices_; }
  views::GpsStatusView& GpsStatus() { return *gpsStatus_; }
  views::SystemCheck& SystemCheckPage() { return *systemCheck_; }
  views::DataLog& Log() { return *dataLog_; }
  // Feeds bytes received over `link` to the receive path; the lines logged show within
  // kLogFlushMs.
  void Receive(receiver::Link link, const char* bytes, size_t count);

 private:
  class Adapters;

  // After a GNSS sentence: the GPS status page refreshes.
  void UpdateGpsStatus(const SentenceRecord& record);

  void OnSerialDataReceived(uint32_t count);
  void OnTcpDataReceived(link::TTCPIPClientThread& client);
  void ShowGpsStatus(const views::GpsStatusChange& change);

  SessionHost& form_;
  std::unique_ptr<link::PortEnumerator> ownPorts_;
  link::PortEnumerator* ports_;
  SystemClock clock_;
  std::unique_ptr<receiver::ReceiverCore> core_;
  config::ProductInfo product_{};
  std::unique_ptr<config::StaticCapture> capture_;
  config::RestartWait restart_;
  config::ReportState report_;
  config::ReportServices reportServices_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<config::DeviceLineHandler> deviceLines_;
  std::unique_ptr<link::ConnectionManager> connection_;
  std::unique_ptr<views::GpsStatusView> gpsStatus_;
  std::unique_ptr<views::SystemCheck> systemCheck_;
  std::unique_ptr<views::DataLog> dataLog_;
  link::DeviceMonitor monitor_;
  QSocketNotifier* monitorNotifier_ = nullptr;
  QTimer* resetRequestTimer_ = nullptr;
  QTimer* logFlushTimer_ = nullptr;
};

}  // namespace pelyx::app
