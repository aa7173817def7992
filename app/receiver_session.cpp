/*
 * Builds the receiver connection and connects its notices to the window through SessionHost.
 * Display, product and wait changes go to the window's pages, and each receive notice schedules a
 * batched log flush. The Adapters class bridges the prompt, system-check and log interfaces to the
 * window's current prompt and pages, so the connection, system check and data log never see the
 * window itself. Two single-shot timers, parented to the window, pace the log flush and the system
 * check's reset request. Start must come after the window's widgets exist; from then on,
 * device-change notices from the monitor's socket reach the connection manager.
 */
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
namespace pelyx::app {

// The window as the receiver connection, the system check and the data log see it: its
// boxes and the pages their results go to.
class ReceiverSession::Adapters final : public config::ConfigPrompt,
                                        public link::UserPrompt,
                                        public receiver::SystemCheckHost,
                                        public views::LogPrompt,
                                        public views::LogView {
 public:
  // Keeps references only, so the window and the session must outlive the adapters; the session
  // owns them through adapters_.
  Adapters(SessionHost& form, ReceiverSession& session) : form_(form), session_(session) {}

  // ---- The device configuration's results on the window's pages ----
  void ShowProductInfoChange(const config::ProductInfoChange& c) {
    // The same change goes to both the configuration page and the system-check page.
    form_.ConfigPage().ShowProductInfo(c);
    form_.SystemCheck().ShowProductInfo(c);
  }
  // The VIEW page, when the capture's view lines changed.
  void ShowStaticView(const config::StaticCapture& capture) {
    // Only the first ViewLineCount entries are copied; entries beyond that count are ignored.
    std::vector<std::string> lines;
    for (int i = 0; i < capture.ViewLineCount; ++i) lines.emplace_back(capture.ViewLines[i]);
    form_.ConfigPage().ShowStaticView(lines);
  }

  // ---- ConfigPrompt, UserPrompt and LogPrompt: the window's boxes, whichever prompt
  // the window has now ----
  PromptAnswer Message(std::string_view text, std::string_view caption, PromptButtons buttons,
                       PromptIcon icon) override {
    // Asks form_.Prompt() on each call instead of storing it, so whichever prompt the window has
    // at that moment answers.
    return form_.Prompt().Message(text, caption, buttons, icon);
  }
  std::optional<std::string> SaveFileName(std::string_view filter,
                                          std::string_view defaultExtension,
                                          std::string_view proposedName) override {
    // Starts from the report save-dialog setup and replaces only the filter, the default extension
    // and the proposed name.
    SaveFileDialogSetup dialog = kSaveRptFileDialog;
    dialog.filter = filter;
    dialog.defaultExtension = defaultExtension;
    dialog.proposedName = proposedName;
    return form_.Prompt().SaveFileName(dialog);
  }
  std::optional<std::string> SaveFileName(const SaveFileDialogSetup& dialog) override {
    return form_.Prompt().SaveFileName(dialog);
  }

  // ---- SystemCheckHost ----
  void ShowSystemCheck(const receiver::SystemCheckTexts& texts) override {
    form_.SystemCheck().Show(texts);
  }
  void ClearDaughterBoardTexts() override { form_.SystemCheck().ClearDaughterBoardTexts(); }
  // The system check reaches the receiver through the session, not directly, so the request goes
  // through the connection's own state.
  void RequestProductInfo(int32_t value, bool captureStatic) override {
    session_.Receiver().RequestProductInfo(value, captureStatic);
  }
  void AdvanceRestartWait() override { session_.Receiver().AdvanceRestartWait(); }

  // ---- LogPrompt ----
  std::optional<std::string> SaveFileName(const views::LogFileDialog& dialog) override {
    // The log dialog gives no proposed name, so the one in kSaveLogFileDialog stays.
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

// Without a given enumerator, the session owns a sysfs one and ports_ points at it. adapters_ is
// built in the initializer list because the receiver connection takes it as a reference. The
// notice lambdas capture this or the form, so they must not fire after either ends.
ReceiverSession::ReceiverSession(SessionHost& form, link::PortEnumerator* ports)
    : form_(form), ports_(ports), adapters_(std::make_unique<Adapters>(form, *this)) {
  if (ports_ == nullptr) {
    ownPorts_ = std::make_unique<link::SysfsPortEnumerator>();
    ports_ = ownPorts_.get();
  }
  receiver_ = std::make_unique<receiver::ReceiverConnection>(form.Dispatcher(), *ports_, *adapters_,
                                                             clock_);
  receiver::ConnectionNotices notices;
  notices.displayChanged = [&form](const link::ConnectionDisplay& display) {
    form.RenderConnection(display);
  };
  notices.productInfoChanged = [this](const config::ProductInfoChange& change) {
    adapters_->ShowProductInfoChange(change);
  };
  notices.staticViewChanged = [this](const config::StaticCapture& capture) {
    adapters_->ShowStaticView(capture);
  };
  notices.waitProgressChanged = [&form](const config::WaitProgress& progress, bool announced) {
    form.ShowWaitProgress(progress, announced);
  };
  notices.received = [this](receiver::Link) { ScheduleLogFlush(); };
  receiver_->SetNotices(std::move(notices));
  receiver_->SetTextSource([&form] { return ConnectionTextsOf(form.MessageTexts); });
  Core().SetGpsStatusHook([this](const SentenceRecord& record) { UpdateGpsStatus(record); });
  gpsStatus_ = std::make_unique<views::GpsStatusView>();
  systemCheck_ =
      std::make_unique<receiver::SystemCheck>(Product(), Stores().gnss, Reception(), *adapters_);
  dataLog_ = std::make_unique<views::DataLog>(*adapters_);
  // Every completed line goes to the data log first (when logging is on).
  Core().SetLineLog(dataLog_.get());

  // Timer2Timer passes these services to the report code: the session's clock and an opener that
  // hands the file to the desktop's default application for its type.
  reportServices_.clock = &clock_;
  reportServices_.openInTextEditor = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  // Both timers and their connections have the window as parent and context object, so the window
  // deletes them and no slot runs once the window is gone.
  logFlushTimer_ = new QTimer(&form.Owner());
  logFlushTimer_->setObjectName("TimerLogFlush");
  logFlushTimer_->setSingleShot(true);
  logFlushTimer_->setInterval(kLogFlushMs);
  QObject::connect(logFlushTimer_, &QTimer::timeout, &form.Owner(), [this] { dataLog_->Flush(); });
  resetRequestTimer_ = new QTimer(&form.Owner());
  resetRequestTimer_->setObjectName("TimerResetRequest");
  resetRequestTimer_->setSingleShot(true);
  resetRequestTimer_->setInterval(receiver::SystemCheck::kResetRequestDelayMs);
  QObject::connect(resetRequestTimer_, &QTimer::timeout, &form.Owner(),
                   [this] { systemCheck_->FireResetRequest(); });
}

// Members end in reverse declaration order: the monitor first, then receiver_, then the data log,
// system check and GPS status views, and the adapters last.
ReceiverSession::~ReceiverSession() = default;

void ReceiverSession::Start() {
  // The connection starts before the first image update, so the system check reads a started
  // connection.
  receiver_->Start();
  systemCheck_->UpdateCheckImages();
  // When the monitor has no valid descriptor, no notifier is made and the session receives no
  // device-change notices.
  if (monitor_.Valid()) {
    monitorNotifier_ = new QSocketNotifier(monitor_.Fd(), QSocketNotifier::Read, &form_.Owner());
    QObject::connect(monitorNotifier_, &QSocketNotifier::activated, &form_.Owner(),
                     [this] { OnDeviceNotices(); });
  }
}

// ---- Receiving ------------------------------------------------------------------------

void ReceiverSession::Receive(receiver::Link link, const char* bytes, size_t count) {
  // Wraps the caller's buffer without copying it; the bytes need only last for this call.
  receiver_->Receive(link, std::string_view(bytes, count));
}

void ReceiverSession::ScheduleLogFlush() {
  // The lines logged reach the log view in one append: those of this notification and
  // of any others within the next kLogFlushMs. A receiver at full rate notifies some
  // hundred times a second; each append lays out and draws the view, which costs far more
  // than the rest of the receive path, so the view takes a batch some 12 times a second.
  if (dataLog_->PendingLines() > 0 && !logFlushTimer_->isActive()) logFlushTimer_->start();
}

void ReceiverSession::UpdateGpsStatus(const SentenceRecord& record) {
  // The language index is passed again on every sentence, so the status texts follow a language
  // change at the next sentence.
  gpsStatus_->SetLanguageIndex(form_.LanguageIndex);
  ShowGpsStatus(gpsStatus_->UpdateGpsStatus(Stores().gnss, record));
}

void ReceiverSession::ShowGpsStatus(const views::GpsStatusChange& change) {
  // Only the parts the view marks as changed are drawn again.
  if (change.texts) form_.GpsStatus().ShowTexts(*gpsStatus_);
  if (change.satellites) form_.GpsStatus().ShowSatellites(*gpsStatus_);
}

// ---- Handlers --------------------------------------------------------------------------

void ReceiverSession::ReadDeviceClick() {
  receiver_->ReadDevice();
}

void ReceiverSession::ConfigDeviceClick() {
  // The command of the configuration page shown; of the pages offered only BAUD RATE
  // has one.
  ConfigurationPage& page = form_.ConfigPage();
  if (page.BaudRatePageShown()) {
    const config::BaudRateSend sent = receiver_->SendBaudRateCommand(
        config::BaudRateOfItem(page.NmeaInItem()), config::BaudRateOfItem(page.NmeaOutItem()));
    // The page's button is released for every result except kNoSelection, so with no baud rate
    // chosen the button stays down.
    if (sent != config::BaudRateSend::kNoSelection) page.ReleaseBaudRateButton();
  }
}

void ReceiverSession::TimerUpdateSysChkTimer() {
  systemCheck_->Tick();
}

void ReceiverSession::SpeedButtonClearCheckClick() {
  systemCheck_->Reset();
  // The reset request waits kResetRequestDelayMs after the reset and is made only when the check
  // reports one pending.
  if (systemCheck_->ResetPending()) resetRequestTimer_->start();
}

void ReceiverSession::Timer2Timer() {
  const config::ReportOutcome outcome = receiver_->Timer2Timer(*adapters_, reportServices_);
  // The record is shown for every outcome except not-due and declined.
  if (outcome != config::ReportOutcome::kNotDue && outcome != config::ReportOutcome::kDeclined) {
    form_.ConfigPage().ShowRecord(Report().Record);
  }
}

void ReceiverSession::btnSaveLogClick() {
  views::StdLogFiles files;
  views::SaveLog(form_.DataLog().LogBytes(), *adapters_, files);
}

void ReceiverSession::btnClearLogClick() {
  // The log is cleared only when the prompt answers with a confirmed clear.
  if (views::ConfirmClearLog(*adapters_) == views::ClearResult::kCleared) {
    form_.DataLog().ClearLog();
  }
}

void ReceiverSession::btnSendCommandClick() {
  const std::string text = form_.DataLog().CommandText();
  // The writer lambda passes pointer and length from the view, so the line needs no terminating
  // null; its return value is the write's result.
  views::SendCommand(
      text,
      [this](std::string_view line) { return receiver_->WriteLine(line.data(), line.size()); },
      *adapters_);
}

void ReceiverSession::OnDeviceNotices() {
  // Takes every notice waiting on the socket and maps each change kind to one call on the
  // connection manager.
  for (const link::DeviceNotice& notice : monitor_.ReadNotices()) {
    switch (notice.change) {
      case link::DeviceChange::kArrival:
        Connection().DeviceArrived();
        break;
      case link::DeviceChange::kRemoval:
        Connection().DeviceRemoved();
        break;
      case link::DeviceChange::kNodesChanged:
        Connection().DevicesChanged();
        break;
    }
  }
}

}  // namespace pelyx::app
