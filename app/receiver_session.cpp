#include "app/receiver_session.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/dialogs.h"
#include "app/form_connection.h"
#include "app/main_form.h"
#include "config/receiver_protocol.h"
#include "link/receive.h"
#include "views/paint_satellite_chart.h"
#include "views/snr_chart.h"

namespace pelyx::app {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The receiver's bytes as they came: a byte is the character of the same code, so
// nothing a receiver sends can turn into markup or vanish as invalid text.
QString FromDevice(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The window as the device configuration, the system check and the data log see it.
class ReceiverSession::Adapters final : public config::ConfigPrompt,
                                        public link::UserPrompt,
                                        public config::ConnectionControl,
                                        public link::ConnectionDevice,
                                        public receiver::SystemCheckHost,
                                        public views::LogPrompt,
                                        public views::LogView {
 public:
  Adapters(TForm1& form, ReceiverSession& session) : form_(form), session_(session) {}

  // ---- The device configuration's results on the window's controls ----
  void ShowProductInfoChange(const config::ProductInfoChange& c) {
    if (c.firmwareLabel) form_.lblFirmVer->setText(FromDevice(*c.firmwareLabel));
    if (c.nmeaInItem) SelectItem(form_.cbxBaud_RS232, *c.nmeaInItem);
    if (c.nmeaOutItem) SelectItem(form_.cbxBaud_NMEA, *c.nmeaOutItem);
    if (c.n2kRowShown) {
      for (QWidget* w : {form_.lblChkNMEA2K, form_.ImageChkNMEA2K, form_.lblValNMEA2K}) {
        w->setVisible(*c.n2kRowShown);
      }
    }
    if (c.daughterTabShown) SetTabVisible(form_.TabSheetDaughter, *c.daughterTabShown);
    if (c.wifiRowShown) {
      for (QWidget* w : {form_.lblValWiFI, form_.ImageChkWiFi, form_.lblChkWiFi}) {
        w->setVisible(*c.wifiRowShown);
      }
    }
    if (c.n2kStatus) form_.lblValNMEA2K->setText(FromDevice(*c.n2kStatus));
    if (c.wifiStatus) form_.lblValWiFI->setText(FromDevice(*c.wifiStatus));
    if (c.wifiSsid) form_.LabeledEditExOption_SSID->setText(FromDevice(*c.wifiSsid));
    if (c.wifiSecurityItem) SelectItem(form_.ComboBoxExOption_Security, *c.wifiSecurityItem);
    if (c.wifiPasswordShown) {
      form_.LabeledEditExOption_WifiPassword->setVisible(*c.wifiPasswordShown);
    }
    if (c.wifiPasswordMask) {
      form_.LabeledEditExOption_WifiPassword->setText(FromDevice(*c.wifiPasswordMask));
    }
    if (c.restartAnnounced) ShowWaitProgress(session_.Restart().Progress, true);
    ShowStaticView();
  }
  // Memo1, when the capture's view lines changed.
  void ShowStaticView() {
    config::StaticCapture& capture = session_.Capture();
    if (!capture.ViewChanged) return;
    capture.ViewChanged = false;
    QStringList lines;
    for (int i = 0; i < capture.ViewLineCount; ++i) lines << FromDevice(capture.ViewLines[i]);
    form_.Memo1->setPlainText(lines.join('\n'));
  }
  // The waiting-progress dialog: shown anew (`announced`), its bar moved, or hidden.
  void ShowWaitProgress(const config::WaitProgress& progress, bool announced) {
    TfrmWaitingProgress* wait = form_.frmWaitingProgress;
    if (wait == nullptr) return;
    if (announced) wait->SetMaximum(progress.maximum);
    wait->SetPosition(progress.position);
    if (!progress.shown) {
      wait->HideProgress();
    } else if (announced) {
      wait->ShowProgress(&form_);
    }
  }
  static void SelectItem(QComboBox* box, int index) {
    box->setCurrentIndex(index < box->count() ? index : -1);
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
  void ShowSystemCheck(const receiver::SystemCheckTexts& texts) override {
    form_.lblValFwVer->setText(FromDevice(texts.firmwareVersion));
    form_.lblValProdSN->setText(FromDevice(texts.serialNumber));
    form_.lblValGps->setText(FromUtf8(texts.gps));
    form_.lblValRxCntA->setText(FromUtf8(texts.receivedA));
    form_.lblValRxCntB->setText(FromUtf8(texts.receivedB));
    QLabel* const images[receiver::kSystemCheckRows] = {form_.ImageChkFwVer, form_.ImageChkProdSN,
                                                        form_.ImageChkWiFi,  form_.ImageChkNMEA2K,
                                                        form_.ImageChkGps,   form_.ImageChkRx};
    for (int row = 0; row < receiver::kSystemCheckRows; ++row) {
      images[row]->setPixmap(form_.ImageListSysChk.Picture(texts.images[row]));
    }
  }
  void ClearDaughterBoardTexts() override {
    form_.lblValWiFI->clear();
    form_.lblValNMEA2K->clear();
  }
  void RequestProductInfo(int32_t value, bool captureStatic) override {
    config::RequestProductInfo(value, captureStatic, config::CommandSource::kUser,
                               session_.Stores(), session_.Capture(), *this);
    ShowStaticView();
  }
  void AdvanceRestartWait() override {
    if (config::AdvanceRestartWait(session_.Restart(), *this)) {
      ShowWaitProgress(session_.Restart().Progress, false);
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
  void AppendLines(std::string_view lines) override {
    form_.MemoDataLog->AppendLines(FromDevice(lines));
  }

 private:
  TForm1& form_;
  ReceiverSession& session_;
};

ReceiverSession::ReceiverSession(TForm1& form, link::PortEnumerator* ports)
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
      std::make_unique<receiver::SystemCheck>(product_, Stores().gnss, Reception(), *adapters_);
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
  logFlushTimer_ = new QTimer(&form);
  logFlushTimer_->setObjectName("TimerLogFlush");
  logFlushTimer_->setSingleShot(true);
  logFlushTimer_->setInterval(kLogFlushMs);
  QObject::connect(logFlushTimer_, &QTimer::timeout, &form, [this] { dataLog_->Flush(); });
  resetRequestTimer_ = new QTimer(&form);
  resetRequestTimer_->setObjectName("TimerResetRequest");
  resetRequestTimer_->setSingleShot(true);
  resetRequestTimer_->setInterval(receiver::SystemCheck::kResetRequestDelayMs);
  QObject::connect(resetRequestTimer_, &QTimer::timeout, &form,
                   [this] { systemCheck_->FireResetRequest(); });
}

ReceiverSession::~ReceiverSession() {
  form_.SerialComm->OnRxChar = nullptr;
}

void ReceiverSession::Start() {
  connection_->Start();
  systemCheck_->UpdateCheckImages();
  if (monitor_.Valid()) {
    monitorNotifier_ = new QSocketNotifier(monitor_.Fd(), QSocketNotifier::Read, &form_);
    QObject::connect(monitorNotifier_, &QSocketNotifier::activated, &form_,
                     [this] { OnDeviceNotices(); });
  }
}

// ---- Receiving ------------------------------------------------------------------------

void ReceiverSession::Receive(receiver::Link link, const char* bytes, size_t count) {
  core_->Receive(link, bytes, count);
  // The lines logged reach the log view in one append: those of this notification and
  // of any others within the next kLogFlushMs. A receiver at full rate notifies some
  // hundred times a second; laying the view out that often would cost far more than the
  // rest of the receive path.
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
  if (change.texts) {
    const views::GpsStatusTexts& t = gpsStatus_->Texts();
    const std::pair<TLabeledEdit*, const std::string*> fields[] = {
        {form_.lblEdtGpsUtcDate, &t.utcDate},  {form_.lblEdtGpsUtcTime, &t.utcTime},
        {form_.lblEdtGpsLat, &t.latitude},     {form_.lblEdtGpsLon, &t.longitude},
        {form_.lblEdtGpsSOG, &t.sog},          {form_.lblEdtGpsCOG, &t.cog},
        {form_.lblEdtGpsFixMode, &t.fixMode},  {form_.lblEdtGpsNoSV_InView, &t.inView},
        {form_.lblEdtGpsNoSV_InUse, &t.inUse}, {form_.lblEdtHdop, &t.hdop},
    };
    for (const auto& [edit, text] : fields) {
      const QString value = FromUtf8(*text);
      if (edit->text() != value) edit->setText(value);
    }
  }
  if (change.satellites) {
    form_.Chart1->SetBars(gpsStatus_->Bars());
    form_.SatelliteMap->ShowMarkers(gpsStatus_->Sky());
  }
}

// ---- Handlers --------------------------------------------------------------------------

void ReceiverSession::ReadDeviceClick() {
  config::ReadDevice(Stores(), *capture_, report_, *adapters_);
  adapters_->ShowStaticView();
}

void ReceiverSession::ConfigDeviceClick() {
  // The command of the configuration page shown; of the pages offered only BAUD RATE
  // has one.
  if (form_.PageControlConf->currentWidget() == form_.TabSheetBaudRate) {
    const config::BaudRateSend sent = config::SendBaudRateCommand(
        config::BaudRateOfItem(form_.cbxBaud_RS232->currentIndex()),
        config::BaudRateOfItem(form_.cbxBaud_NMEA->currentIndex()), Stores(), *adapters_);
    if (sent != config::BaudRateSend::kNoSelection) form_.spbBaudRate->setDown(false);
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
    QStringList lines;
    for (const std::string& line : report_.Record) lines << FromDevice(line);
    form_.MemoRecord->setPlainText(lines.join('\n'));
  }
}

void ReceiverSession::btnSaveLogClick() {
  views::StdLogFiles files;
  views::SaveLog(form_.MemoDataLog->LogBytes(), *adapters_, files);
}

void ReceiverSession::btnClearLogClick() {
  if (views::ConfirmClearLog(*adapters_) == views::ClearResult::kCleared) {
    form_.MemoDataLog->clear();
  }
}

void ReceiverSession::btnSendCommandClick() {
  const std::string text = form_.LabeledEditCommandText->text().toLatin1().toStdString();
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
