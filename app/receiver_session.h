// What stands behind the window's controls: the receiver connection (the links and their
// connection manager, the receive path, the receiver's own text lines, the product
// information, the restart wait, the report state, the command writes), the diagnosis
// views and the device-change notices, wired to the window's widgets, boxes and timers.
// The window owns one session for its whole run; every part of it runs on the window's
// thread.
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
#include "receiver/receiver_connection.h"
#include "receiver/receiver_core.h"
#include "receiver/system_check.h"
#include "views/data_log.h"
#include "views/gps_status.h"

class QSocketNotifier;
class QTimer;

namespace pelyx::app {

class SessionHost;

class ReceiverSession {
 public:
  // The longest a logged line waits for the log view.
  static constexpr int kLogFlushMs = 80;

  // `form`: the window the session shows its results on. `ports`: the machine's serial
  // ports; the session keeps its own list of the platform's ports when none is given.
  // Made before the window's widgets: it reads them only from Start() on.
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
  receiver::ReceiverConnection& Receiver() { return *receiver_; }
  link::ConnectionManager& Connection() { return receiver_->Connection(); }
  link::PortEnumerator& Ports() { return *ports_; }
  receiver::ReceiverCore& Core() { return receiver_->Core(); }
  DataStores& Stores() { return receiver_->Stores(); }
  ais::AisDecoder& Ais() { return Core().Ais(); }
  ais::ReceptionCounters& Reception() { return Core().Reception(); }
  config::ProductInfo& Product() { return receiver_->Product(); }
  config::StaticCapture& Capture() { return receiver_->Capture(); }
  config::RestartWait& Restart() { return receiver_->Restart(); }
  config::ReportState& Report() { return receiver_->Report(); }
  config::ReportServices& ReportServicesFor() { return reportServices_; }
  views::GpsStatusView& GpsStatus() { return *gpsStatus_; }
  receiver::SystemCheck& SystemCheckPage() { return *systemCheck_; }
  views::DataLog& Log() { return *dataLog_; }
  // Feeds bytes received over `link` to the receive path; the lines logged show within
  // kLogFlushMs.
  void Receive(receiver::Link link, const char* bytes, size_t count);

 private:
  class Adapters;

  // After a GNSS sentence: the GPS status page refreshes.
  void UpdateGpsStatus(const SentenceRecord& record);
  void ShowGpsStatus(const views::GpsStatusChange& change);
  // Lines logged wait for the log view at most kLogFlushMs.
  void ScheduleLogFlush();

  SessionHost& form_;
  std::unique_ptr<link::PortEnumerator> ownPorts_;
  link::PortEnumerator* ports_;
  SystemClock clock_;
  config::ReportServices reportServices_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<views::GpsStatusView> gpsStatus_;
  std::unique_ptr<receiver::SystemCheck> systemCheck_;
  std::unique_ptr<views::DataLog> dataLog_;
  // Last of the parts: it ends first, while the views its lines reach still exist.
  std::unique_ptr<receiver::ReceiverConnection> receiver_;
  link::DeviceMonitor monitor_;
  QSocketNotifier* monitorNotifier_ = nullptr;
  QTimer* resetRequestTimer_ = nullptr;
  QTimer* logFlushTimer_ = nullptr;
};

}  // namespace pelyx::app
