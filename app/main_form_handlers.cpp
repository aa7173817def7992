// The window's handlers: the connection display, the controls and timers wired to the
// receiver session, the page tabs it draws, resizing, the exit and the services the
// session asks of it.
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "app/configuration_page.h"
#include "app/connection_box.h"
#include "app/data_log_page.h"
#include "app/dialogs.h"
#include "app/gps_status_page.h"
#include "app/main_form.h"
#include "app/qt_ui_dispatcher.h"
#include "app/qt_user_prompt.h"
#include "app/receiver_session.h"
#include "app/system_check_page.h"
#include "config/commands.h"
#include "link/comm.h"

namespace pelyx::app {

// ---- Connection display -------------------------------------------------------------

void TForm1::ShowConnectionBox() {
  // Hands over both check marks of the Connection menu, not just the chosen link, and leaves it to
  // the box to decide which group box to show.
  connectionBox_->ShowLinkBox(mnuSerialPort->isChecked(), mnuWiFi->isChecked());
}

void TForm1::ShowLinkStatus(int frame, MessageId status) {
  connectionBox_->ShowLinkStatus(frame, status);
}

void TForm1::ShowConnectingFrame(int frame, bool red) {
  connectionBox_->ShowConnectingFrame(frame, red);
}

void TForm1::SetSerialSettingsEnabled(bool enabled) {
  connectionBox_->SetSerialSettingsEnabled(enabled);
}

void TForm1::ResetLinkState() {
  // The manager is reset first, so the Display() read further down already holds the idle state.
  Connection().ResetLinkState();
  // Whatever the widgets were made to show, they show the idle state now.
  connectionBox_->Forget();
  // Cleared so that the RenderConnection below treats this display as the first one. It checks the
  // menu item again, shows the box anew and restarts any running supervision timer even when its
  // start count has not changed.
  shownConnection_.reset();
  RenderConnection(Connection().Display());
}

void TForm1::RenderConnection(const link::ConnectionDisplay& display) {
  connectionBox_->Render(display);
  // Any link item other than kWiFiLink maps to the Serial Port menu item.
  QAction* item = display.linkItem == link::kWiFiLink ? mnuWiFi : mnuSerialPort;
  // The menu and the box are touched only when the item lost its check, when nothing was shown
  // before, or when the link changed. A repeated display of the same link leaves them as they are.
  if (!item->isChecked() || !shownConnection_ || shownConnection_->linkItem != display.linkItem) {
    item->setChecked(true);
    ShowConnectionBox();
  }
  // Must run before shownConnection_ is replaced, because the timers compare the new start counts
  // with the ones shown last.
  RenderConnectionTimers(display);
  shownConnection_ = display;
}

void TForm1::RenderConnectionTimers(const link::ConnectionDisplay& display) {
  // A changed start count counts as a restart. For example, 3 shown and 4 now: both timers get
  // start() again, and QTimer::start on an active timer begins a fresh interval.
  const bool restarted =
      !shownConnection_ || shownConnection_->supervisionStarts != display.supervisionStarts;
  for (QTimer* timer : {Timer1, TimerConnection}) {
    // When supervision is off, both timers stop whatever their state. Otherwise an unchanged count
    // only starts a timer that is idle.
    if (!display.supervisionTimersRunning) {
      timer->stop();
    } else if (restarted || !timer->isActive()) {
      timer->start();
    }
  }
  // Here the system check timer is only ever started, under the same rules as above. When
  // systemCheckTimerRunning is false, this function leaves it as it is.
  if (display.systemCheckTimerRunning &&
      (!shownConnection_ || shownConnection_->systemCheckStarts != display.systemCheckStarts ||
       !TimerUpdateSysChk->isActive())) {
    TimerUpdateSysChk->start();
  }
}

link::ConnectionManager& TForm1::Connection() {
  return session_->Connection();
}

// The controls and timers to the code behind them.
void TForm1::ConnectHandlers() {
  // The lambdas below call into the session and the manager that session_ owns. Passing `this` as
  // the context object ends each connection together with the window.
  ReceiverSession& session = *session_;
  link::ConnectionManager& manager = session.Connection();
  connect(OpenPort, &QPushButton::clicked, this, [&manager] { manager.OpenPortClick(); });
  connect(Timer1, &QTimer::timeout, this, [&manager] { manager.Timer1Timer(); });
  connect(TimerConnection, &QTimer::timeout, this, [&manager] { manager.TimerConnectionTimer(); });
  connect(TimerUpdateSysChk, &QTimer::timeout, this,
          [&session] { session.TimerUpdateSysChkTimer(); });
  connect(Timer2, &QTimer::timeout, this, [&session] { session.Timer2Timer(); });
  // The Connection menu's items are checked by the manager alone: a click first puts
  // the check back where it was, then asks the manager.
  auto linkItem = [this, &manager](void (link::ConnectionManager::*click)()) {
    return [this, &manager, click] {
      (manager.LinkMode() == 1 ? mnuWiFi : mnuSerialPort)->setChecked(true);
      (manager.*click)();
    };
  };
  connect(mnuSerialPort, &QAction::triggered, this,
          linkItem(&link::ConnectionManager::mnuSerialPortClick));
  connect(mnuWiFi, &QAction::triggered, this, linkItem(&link::ConnectionManager::mnuWiFiClick));
  // Both radio buttons share one handler that reports only whether Auto is now checked.
  for (QRadioButton* mode : {RadioButtonConnectionModeAuto, RadioButtonConnectionModeManual}) {
    connect(mode, &QRadioButton::clicked, this, [this, &manager] {
      manager.RadioButtonConnectionModeClick(RadioButtonConnectionModeAuto->isChecked());
    });
  }
  // The port name reaches the manager without surrounding spaces.
  connect(cbxComPort, &QComboBox::currentTextChanged, this, [&manager](const QString& text) {
    manager.cbxComPortChange(text.trimmed().toStdString());
  });
  connect(LabelEditWiFi_TCP_IP, &QLineEdit::textChanged, this,
          [&manager](const QString& text) { manager.SetWiFiAddress(text.toStdString()); });
  connect(LabelEditWiFi_Port, &QLineEdit::textChanged, this,
          [&manager](const QString& text) { manager.SetWiFiPort(text.toStdString()); });
  // Uses activated, which fires on the user's choice only. An index set from code therefore does
  // not call cbxBaudRateChange.
  connect(cbxBaudRate, qOverload<int>(&QComboBox::activated), this,
          [&manager](int index) { manager.cbxBaudRateChange(index); });
  // A group box has no double-click signal, so eventFilter below catches the double click instead.
  GroupBoxWiFiConnectionMode->installEventFilter(this);
  connect(SpeedButtonReload, &QToolButton::clicked, this,
          [&session] { session.ReadDeviceClick(); });
  // The debug view's button and the bottom bar's Reload both trigger a read of the device.
  connect(configuration_->spbDbgViewCmd, &QToolButton::clicked, this,
          [&session] { session.ReadDeviceClick(); });
  connect(SpeedButtonSetting, &QToolButton::clicked, this,
          [&session] { session.ConfigDeviceClick(); });
  connect(systemCheck_->SpeedButtonClearCheck, &QToolButton::clicked, this,
          [&session] { session.SpeedButtonClearCheckClick(); });
  connect(cbxEnableLog, &QCheckBox::toggled, this,
          [&session](bool on) { session.Log().SetLoggingEnabled(on); });
  // toggled fires only on a change, so the session is given the check box's starting state here.
  session.Log().SetLoggingEnabled(cbxEnableLog->isChecked());
  connect(btnSaveLog, &QPushButton::clicked, this, [&session] { session.btnSaveLogClick(); });
  connect(dataLog_->btnClearLog, &QPushButton::clicked, this,
          [&session] { session.btnClearLogClick(); });
  connect(btnSendCommand, &QPushButton::clicked, this,
          [&session] { session.btnSendCommandClick(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBoxWiFiConnectionMode && event->type() == QEvent::MouseButtonDblClick) {
    Connection().GroupBoxWiFiConnectionModeDblClick();
    // Returning true consumes the double click, so the group box never sees it.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::SetConnectCaption(int index) {
  connectionBox_->SetConnectCaption(index);
}

int TForm1::OpenPortTag() const {
  return connectionBox_->OpenPortTag();
}

// ---- Handlers -----------------------------------------------------------------------

void TForm1::PageControlMainChange(int index) {
  // Page 0 is Configuration. The Setting and Reload buttons are shown only while it is the current
  // page.
  const bool configuration = index == 0;
  SpeedButtonSetting->setVisible(configuration);
  SpeedButtonReload->setVisible(configuration);
}

void TForm1::FormResize() {
  gpsStatus_->PlaceSatelliteCaption();
  if (const QScreen* screen = this->screen()) {
    // On every resize the window's top edge goes back to kTopMargin below the screen's top, while
    // x stays the same. For example, a screen whose geometry starts at y 0 puts the window at y
    // 40.
    move(x(), screen->geometry().top() + kTopMargin);
  }
}

void TForm1::mnuAboutClick() {
  // Nothing happens until AttachDialogs has supplied an About dialog.
  if (frmAbout == nullptr) return;
  frmAbout->show();
  frmAbout->raise();
  frmAbout->activateWindow();
}

void TForm1::PageControlMainDrawTab(QPainter& painter, int index, const QRect& rect, bool active) {
  painter.fillRect(rect, kCream);
  painter.setPen(active ? QColor(90, 110, 140) : QColor(150, 170, 195));
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  QFont font = painter.font();
  font.setPixelSize(15);
  font.setBold(active);
  painter.setFont(font);
  painter.setPen(active ? QColor(10, 40, 90) : QColor(70, 80, 100));
  painter.setClipRect(rect);
  // Active tab text is drawn 8 by 6 pixels in, inactive tab text 5 by 2. The clip rectangle keeps
  // long captions inside their tab.
  const QPoint origin = rect.topLeft() + (active ? QPoint(8, 6) : QPoint(5, 2));
  painter.drawText(QRect(origin, rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                   PageControlMain->tabText(index));
}

void TForm1::PageControlDiagnosisDrawTab(QPainter& painter, int index, const QRect& rect,
                                         bool active) {
  painter.fillRect(rect, kCream);
  painter.setPen(QColor(150, 160, 175));
  // Only the top, left and right edges are drawn, which leaves the tab open at the bottom.
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.drawLine(rect.topRight(), rect.bottomRight());
  QFont font = painter.font();
  font.setBold(active);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setClipRect(rect);
  const QPoint origin = rect.topLeft() + QPoint(8, 2);
  painter.drawText(QRect(origin, rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                   PageControlDiagnosis->tabText(index));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the change from minimized to not minimized runs FormResize. Other state changes go
    // through resizeEvent.
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
      FormResize();  // restored from the task bar
    }
  }
}

// ---- Exit ---------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event) {
  // Set once the user has answered OK, so a later close event is accepted without asking again.
  if (closing_) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Set before FormClose, so a close event that arrives while it runs is accepted at once.
  closing_ = true;
  FormClose();
  event->accept();
}

bool TForm1::FormCloseQuery() {
  return Prompt().Message(MessageTexts[kMsgQueryExit], MessageTexts[kMsgExitCaption],
                          PromptButtons::kOkCancel, PromptIcon::kNone) == PromptAnswer::kOk;
}

void TForm1::FormClose() {
  CloseSerialPort();
  // A failed write is only reported to the user; the window still closes.
  if (!WriteSettings()) {
    Prompt().Message(UnableToWriteText(SettingsFile), MessageTexts.ErrorCaption(),
                     PromptButtons::kOk, PromptIcon::kError);
  }
  // The casts give the initializer list a single element type. Any dialog that was never attached
  // is skipped.
  for (QWidget* dialog : {static_cast<QWidget*>(frmAbout), static_cast<QWidget*>(frmAgreement),
                          static_cast<QWidget*>(frmWaitingProgress)}) {
    if (dialog) dialog->hide();
  }
}

// ---- Services -----------------------------------------------------------------------

void TForm1::SetUserPrompt(UserPrompt* prompt) {
  // A null prompt selects the window's own QtUserPrompt, which is created on first need and reused
  // after that.
  if (prompt) {
    prompt_ = prompt;
  } else {
    if (!ownPrompt_) ownPrompt_ = std::make_unique<QtUserPrompt>(this);
    prompt_ = ownPrompt_.get();
  }
}

link::UiDispatcher& TForm1::Dispatcher() {
  return *dispatcher_;
}

void TForm1::ShowWaitProgress(const config::WaitProgress& progress, bool announced) {
  TfrmWaitingProgress* wait = frmWaitingProgress;
  if (wait == nullptr) return;
  // The maximum is set only on an announced update, while the position is set on every update.
  if (announced) wait->SetMaximum(progress.maximum);
  wait->SetPosition(progress.position);
  // An update that is not shown hides the progress. A shown but unannounced update only moves the
  // position of a progress already on screen.
  if (!progress.shown) {
    wait->HideProgress();
  } else if (announced) {
    wait->ShowProgress(this);
  }
}

}  // namespace pelyx::app
