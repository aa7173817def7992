#include "app/receiver_session.h"

#include <QDesktopServices>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/configuration_page.h"
#include "app/connection_box.h"
#include "app/data_log_page.h"
#include "app/gps_status_page.h"
#include "app/session_host.h"
#include "app/system_check_page.h"
#include "config/receiver_protocol.h"
#include "link/comm.h"
#include "link/receive.h"
#include "link/tcp_client.h"

namespace pelyx::app {

// The window as the device configuration, the system check and the data log see it.
class ReceiverSession::Adapters final : public config::ConfigPrompt,
                                        public link::UserPrompt,
                                        public config::ConnectionControl,
                                        public link::ConnectionDevice,
                                        public views::SystemCheckHost,
                                        public views::LogPrompt,
                                        public views::LogView {
 public:
  Adapters(SessionHost& form, ReceiverSession& session) : form_(form), session_(session) {}

  // ---- The device configuration's results on the window's pages ----
  void ShowProductInfoChange(const config::ProductInfoChange& c) {
    form_.ConfigPage().ShowProductInfo(c);
    form_.SystemCheck().ShowProductInfo(c);
    if (c.restartAnnounced) form_.ShowWaitProgress(session_.Restart().Progress, true);
    ShowStaticView();
  }
  // The VIEW page, when the capture's view lines changed.
  void ShowStaticView() {
    config::StaticCapture& capture = session_.Capture();
    if (!capture.ViewChanged) return;
    capture.ViewChanged = false;
    std::vector<std::string> lines;
    for (int i = 0; i < capture.ViewLineCount; ++i) lines.emplace_back(capture.ViewLines[i]);
    form_.ConfigPage().ShowStaticView(lines);
  }

  // ---- ConfigPrompt, UserPrompt and LogPrompt: the window's boxes, whichever prompt
  // the window has now ----
  PromptAnswer Message(std::string_view text, std::string_view caption, PromptButtons buttons,
                       PromptIcon icon) override {
    return form_.Prompt().Message(text, caption, buttons, icon);
  }
  std::optional<std::string> SaveFileName(std::string_view filter,
                                          std::string_view defaultExtension,
                                          std::string_view proposedName) override {
    SaveFileDialogSetup dialog = kSaveRptFileDialog;
    dialog.filter = filter;
    dialog.defaultExtension = defaultExtension;
    dialog.proposedName = proposedName;
    return form_.Prompt().SaveFileName(dialog);
  }
  std::optional<std::string> SaveFileName(const SaveFileDialogSetup& dialog) override {
    return form_.Prompt().SaveFileName(dialog);
  }

  // ---- ConnectionControl ----
  bool WriteLine(const char* bytes, size_t length) override {
    return session_.Connection().WriteLine(bytes, length);
  }
  bool AutoDetecting() const override { return session_.Connection().AutoMode(); }
  bool IsEngaged() const override { return session_.Connection().ConnectEngaged() == 1; }
  void ToggleConnection() override { session_.Connection().ToggleConnection(); }
  void CloseLink() override { session_.Connection().CloseConnection(); }
  bool ReconnectLink() override {
    const bool engaged = session_.Connection().Reconnect();
    if (engaged) session_.Connection().SetConnectPressed(true);
    return engaged;
  }
  void SelectPortByName(std::string_view portName) override {
    session_.Connection().SelectPortByName(std::string(portName));
  }
  std::string RestartPortName() const override {
    const link::PortForm& ports = session_.Connection().Display().ports;
    return config::PortToRestart(ports.portText, ports.portItems, ports.portIndex);
  }
  void ShowPortOpenError() override {
    form_.Prompt().Message(form_.MessageTexts[kMsgPortOpenError], form_.MessageTexts.ErrorCaption(),
                           PromptButtons::kOk, PromptIcon::kError);
  }

  // ---- ConnectionDevice ----
  void AdvanceIdentification() override {
    config::AdvanceIdentification(std::nullopt, IsEngaged(), form_.Identification,
                                  session_.Capture());
  }
  bool RequestProductInfo() override {
    const bool sent = config::RequestProductInfo(config::kProductInfoFull, true,
                                                 config::CommandSource::kDetection,
                                                 session_.Stores(), session_.Capture(), *this);
    ShowStaticView();
    return sent;
  }
  void ClearStaticCapture() override { session_.Capture().StaticCaptureArmed = false; }

  // ---- SystemCheckHost ----
  void ShowSystemCheck(const views::SystemCheckTexts& texts) override {
    form_.SystemCheck().Show(texts);
  }
  void ClearDaughterBoardTexts() override { form_.SystemCheck().ClearDaughterBoardTexts(); }
  void RequestProductInfo(int32_t value, bool captureStatic) override {
    config::RequestProductInfo(value, captureStatic, config::CommandSource::kUser,
                               session_.Stores(), session_.Capture(), *this);
    ShowStaticView();
  }
  void AdvanceRestartWait() override {
    if (config::AdvanceRestartWait(session_.Restart(), *this)) {
      form_.ShowWaitProgress(session_.Restart().Progress, false);
    }
  }

  // ---- LogPrompt ----
  std::optional<std::string> SaveFileName(const views::LogFileDialog& dialog) override {
    SaveFileDialogSetup setup = kSaveLogFileDialog;
    setup.filter = dialog.filter;
    setup.defaultExtension = dialog.defaultExtension;
    return form_.Prompt().SaveFileName(setup);
  }

  // ---- LogView ----
  void AppendLines(std::string_view lines) override { form_.DataLog().AppendLines(lines); }

 private:
  SessionHost& form_;
  ReceiverSession& session_;
};

ReceiverSession::ReceiverSession(SessionHost& form, link::PortEnumerator* ports)
    : form_(form),
      ports_(ports),
      core_(std::make_unique<receiver::ReceiverCore>(clock_)),
      capture_(std::make_unique<config::StaticCapture>()),
      adapters_(std::make_unique<Adapters>(form, *this)) {
  if (ports_ == nullptr) {
    ownPorts_ = std::make_unique<link::SysfsPortEnumerator>();
    ports_ = ownPorts_.get();
  }
  core_->SetGpsStatusHook([this](const SentenceRecord& record) { UpdateGpsStatus(record); });
  deviceLines_ = std::make_unique<config::DeviceLineHandler>(
      product_, form.Identification, *capture_, restart_, *adapters_,
      [this](const config::ProductInfoChange& change) {
        adapters_->ShowProductInfoChange(change);
      });
  connection_ = std::make_unique<link::ConnectionManager>(
      *form.SerialComm, *ports_, *adapters_, form.Identification, *adapters_,
      [&form] { return std::make_unique<link::TTCPIPClientThread>(form.Dispatcher()); },
      [this](link::TTCPIPClientThread& client) { OnTcpDataReceived(client); });
  connection_->SetChangeHandler(
      [&form](const link::ConnectionDisplay& display) { form.RenderConnection(display); });
  connection_->SetTextSource([&form] { return ConnectionTextsOf(form.MessageTexts); });
  gpsStatus_ = std::make_unique<views::GpsStatusView>();
  systemCheck_ =
      std::make_unique<views::SystemCheck>(product_, Stores().gnss, Reception(), *adapters_);
  dataLog_ = std::make_unique<views::DataLog>(*adapters_);

  // Every completed line: the data log first (when logging is on), then the sentence
  // intake, then the identification handshake and the product information.
  core_->SetLineLog(dataLog_.get());
  core_->AddLineConsumer(deviceLines_.get());
  form.SerialComm->OnRxChar = [this](link::TThreadComm&, uint32_t count) {
    OnSerialDataReceived(count);
  };

  reportServices_.clock = &clock_;
  reportServices_.openInTextEditor = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  logFlushTimer_ = new QTimer(&form.Owner());
  logFlushTimer_->setObjectName("TimerLogFlush");
  logFlushTimer_->setSingleShot(true);
  logFlushTimer_->setInterval(kLogFlushMs);
  QObject::connect(logFlushTimer_, &QTimer::timeout, &form.Owner(), [this] { dataLog_->Flush(); });
  resetRequestTimer_ = new QTimer(&form.Owner());
  resetRequestTimer_->setObjectName("TimerResetRequest");
  resetRequestTimer_->setSingleShot(true);
  resetRequestTimer_->setInterval(views::SystemCheck::kResetRequestDelayMs);
  QObject::connect(resetRequestTimer_, &QTimer::timeout, &form.Owner(),
                   [this] { systemCheck_->FireResetRequest(); });
}

ReceiverSession::~ReceiverSession() {
  form_.SerialComm->OnRxChar = nullptr;
}

void ReceiverSession::Start() {
  connection_->Start();
  systemCheck_->UpdateCheckImages();
  if (monitor_.Valid()) {
    monitorNotifier_ = new QSocketNotifier(monitor_.Fd(), QSocketNotifier::Read, &form_.Owner());
    QObject::connect(monitorNotifier_, &QSocketNotifier::activated, &form_.Owner(),
                     [this] { OnDeviceNotices(); });
  }
}

// ---- Receiving ------------------------------------------------------------------------

void ReceiverSession::Receive(receiver::Link link, const char* bytes, size_t count) {
  core_->Receive(link, bytes, count);
  // The lines logged reach the log view in one append: those of this notification and
  // of any others within the next kLogFlushMs. A receiver at full rate notifies some
  // hundred times a second; each append lays out and draws the view, which costs far more
  // than the rest of the receive path, so the view takes a batch some 16 times a second.
  if (dataLog_->PendingLines() > 0 && !logFlushTimer_->isActive()) logFlushTimer_->start();
}

void ReceiverSession::OnSerialDataReceived(uint32_t count) {
  link::ReadAnnounced(*form_.SerialComm, count, [this](const char* bytes, size_t n) {
    Receive(receiver::Link::kSerial, bytes, n);
  });
}

void ReceiverSession::OnTcpDataReceived(link::TTCPIPClientThread& client) {
  link::ReadNotified(
      client, [this](const char* bytes, size_t n) { Receive(receiver::Link::kWifi, bytes, n); });
}

void ReceiverSession::UpdateGpsStatus(const SentenceRecord& record) {
  gpsStatus_->SetLanguageIndex(form_.LanguageIndex);
  ShowGpsStatus(gpsStatus_->UpdateGpsStatus(Stores().gnss, record));
}

void ReceiverSession::ShowGpsStatus(const views::GpsStatusChange& change) {
  if (change.texts) form_.GpsStatus().ShowTexts(*gpsStatus_);
  if (change.satellites) form_.GpsStatus().ShowSatellites(*gpsStatus_);
}

// ---- Handlers --------------------------------------------------------------------------

void ReceiverSession::ReadDeviceClick() {
  config::ReadDevice(Stores(), *capture_, report_, *adapters_);
  adapters_->ShowStaticView();
}

void ReceiverSession::ConfigDeviceClick() {
  // The command of the configuration page shown; of the pages offered only BAUD RATE
  // has one.
  ConfigurationPage& page = form_.ConfigPage();
  if (page.BaudRatePageShown()) {
    const config::BaudRateSend sent = config::SendBaudRateCommand(
        config::BaudRateOfItem(page.NmeaInItem()), config::BaudRateOfItem(page.NmeaOutItem()),
        Stores(), *adapters_);
    if (sent != config::BaudRateSend::kNoSelection) page.ReleaseBaudRateButton();
  }
}

void ReceiverSession::TimerUpdateSysChkTimer() {
  systemCheck_->Tick();
}

void ReceiverSession::SpeedButtonClearCheckClick() {
  systemCheck_->Reset();
  if (systemCheck_->ResetPending()) resetRequestTimer_->start();
}

void ReceiverSession::Timer2Timer() {
  const config::ReportOutcome outcome =
      config::Timer2Timer(report_, product_, *adapters_, reportServices_);
  if (outcome != config::ReportOutcome::kNotDue && outcome != config::ReportOutcome::kDeclined) {
    form_.ConfigPage().ShowRecord(report_.Record);
  }
}

void ReceiverSession::btnSaveLogClick() {
  views::StdLogFiles files;
  views::SaveLog(form_.DataLog().LogBytes(), *adapters_, files);
}

void ReceiverSession::btnClearLogClick() {
  if (views::ConfirmClearLog(*adapters_) == views::ClearResult::kCleared) {
    form_.DataLog().ClearLog();
  }
}

void ReceiverSession::btnSendCommandClick() {
  const std::string text = form_.DataLog().CommandText();
  views::SendCommand(
      text,
      [this](std::string_view line) { return connection_->WriteLine(line.data(), line.size()); },
      *adapters_);
}

void ReceiverSession::OnDeviceNotices() {
  for (const link::DeviceNotice& notice : monitor_.ReadNotices()) {
    switch (notice.change) {
      case link::DeviceChange::kArrival:
        connection_->DeviceArrived();
        break;
      case link::DeviceChange::kRemoval:
        connection_->DeviceRemoved();
        break;
      case link::DeviceChange::kNodesChanged:
        connection_->DevicesChanged();
        break;
    }
  }
}

}  // namespace pelyx::app
