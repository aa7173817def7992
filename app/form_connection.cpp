/*
 * Draws a link::ConnectionDisplay from the connection manager into TForm1's widgets, and builds
 * the manager's ConnectionTexts from the message table. Render splits the work into RenderPorts,
 * RenderStatus and RenderTimers, and keeps the last snapshot it drew in shown_. Each step compares
 * the new display with shown_ or with the widget's current state, and touches a widget only when
 * they differ. On the first call shown_ is empty, so every part is set. Text edits and the port
 * box are changed under a QSignalBlocker, so changes made in code never reach the user's change
 * handlers. shown_ is replaced only at the very end, so every helper still compares against the
 * previous snapshot.
 */
#include "app/form_connection.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "app/main_form.h"

namespace pelyx::app {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The kDisconnect state, and any value the switch does not list, falls through to the
// kMsgStatusDisconnect entry.
MessageId StatusText(link::LinkStatus status) {
  switch (status) {
    case link::LinkStatus::kConnecting:
      return kMsgConnecting;
    case link::LinkStatus::kConnected:
      return kMsgConnected;
    case link::LinkStatus::kDisconnect:
      break;
  }
  return kMsgStatusDisconnect;
}

// Sets the edit only when its text differs, so an edit that already shows the value keeps its
// cursor. Signals are blocked so the textChanged handlers do not take this as the user's input.
void SetEditText(QLineEdit* edit, const std::string& text) {
  const QString value = FromUtf8(text);
  if (edit->text() == value) return;
  QSignalBlocker quiet(edit);
  edit->setText(value);
}

}  // namespace

link::ConnectionTexts ConnectionTextsOf(const MessageTable& texts) {
  link::ConnectionTexts result;
  result.NoSerialPortExist = texts[kMsgNoSerialPortExist];
  result.AutoDetectTimeOut = texts[kMsgAutoDetectTimeOut];
  result.ManualConnectTimeOut = texts[kMsgManualConnectTimeOut];
  result.PortOpenError = texts[kMsgPortOpenError];
  result.ConnectionChangeText = texts[kMsgConnectionChangeText];
  result.CheckPortError = texts[kMsgCheckPortError];
  result.WarningCaption = texts.WarningCaption();
  result.ErrorCaption = texts.ErrorCaption();
  return result;
}

void FormConnection::Render(const link::ConnectionDisplay& display) {
  RenderPorts(display.ports);
  RenderStatus(display);

  form_.OpenPort->setChecked(display.connectPressed);
  // The connect button's tag holds the message index of its caption (0 for Connect, 1 for
  // Disconnect). Comparing the tag with the wanted index therefore tells whether the caption must
  // change. On the first render the caption is always set.
  const int caption = display.disconnectCaption ? kMsgDisconnect : kMsgConnect;
  if (!shown_ || form_.OpenPortTag() != caption) form_.SetConnectCaption(caption);

  QRadioButton* mode = display.autoChecked ? form_.RadioButtonConnectionModeAuto
                                           : form_.RadioButtonConnectionModeManual;
  // The radio button is checked only when it is not already checked, so a button that is already
  // shown checked is not toggled again.
  if (!mode->isChecked()) mode->setChecked(true);
  if (!shown_ || shown_->serialSettingsEnabled != display.serialSettingsEnabled) {
    form_.SetSerialSettingsEnabled(display.serialSettingsEnabled);
  }

  SetEditText(form_.LabelEditWiFi_TCP_IP, display.wifiAddress);
  SetEditText(form_.LabelEditWiFi_Port, display.wifiPort);
  form_.LabelEditWiFi_TCP_IP->setEnabled(display.wifiEditsEnabled);
  form_.LabelEditWiFi_Port->setEnabled(display.wifiEditsEnabled);

  QAction* item = display.linkItem == link::kWiFiLink ? form_.mnuWiFi : form_.mnuSerialPort;
  // The link's menu item is checked again, and the matching box shown, when the item is unchecked,
  // on the first render, or when the manager's link has changed.
  if (!item->isChecked() || !shown_ || shown_->linkItem != display.linkItem) {
    item->setChecked(true);
    form_.ShowConnectionBox();
  }

  RenderTimers(display);
  // The snapshot is stored only after everything is drawn, because RenderStatus and RenderTimers
  // compare against the previous one.
  shown_ = display;
}

// The port list changes in code without raising the user's change handler.
void FormConnection::RenderPorts(const link::PortForm& ports) {
  QComboBox* box = form_.cbxComPort;
  // The items are compared one by one. For example, a box holding COM1, COM3 against a list COM1,
  // COM4 differs at index 1, so the box is rebuilt.
  bool itemsChanged = box->count() != static_cast<int>(ports.portItems.size());
  for (int i = 0; !itemsChanged && i < box->count(); ++i) {
    itemsChanged = box->itemText(i) != FromUtf8(ports.portItems[static_cast<size_t>(i)]);
  }
  {
    QSignalBlocker quiet(box);
    if (itemsChanged) {
      box->clear();
      for (const std::string& item : ports.portItems) box->addItem(FromUtf8(item));
    }
    // The selection is applied again when the list was rebuilt, or when the trimmed shown text
    // differs from portText. An in-range portIndex wins. Otherwise the no-port text clears the
    // selection, and otherwise an editable box gets the text typed in. A non-editable box with an
    // index out of range is left as it is.
    if (itemsChanged || box->currentText().trimmed() != FromUtf8(ports.portText)) {
      if (ports.portIndex >= 0 && ports.portIndex < box->count()) {
        box->setCurrentIndex(ports.portIndex);
      } else if (ports.portText == link::kNoPortText) {
        // Nothing selected: the box shows its "N/A" placeholder.
        box->setCurrentIndex(-1);
        if (box->isEditable()) box->setEditText(QString());
      } else if (box->isEditable()) {
        box->setEditText(FromUtf8(ports.portText));
      }
    }
  }
  // An index outside the baud-rate list is ignored. This change is made outside the signal
  // blocker, so the baud-rate box still emits its change signal.
  if (ports.baudIndex >= 0 && ports.baudIndex < form_.cbxBaudRate->count() &&
      form_.cbxBaudRate->currentIndex() != ports.baudIndex) {
    form_.cbxBaudRate->setCurrentIndex(ports.baudIndex);
  }
  SetEditText(form_.EditAutoDetectComPort, ports.autoPortText);
  SetEditText(form_.EditAutoDetectBaudRate, ports.autoBaudText);
  QWidget* page =
      ports.autoPage ? form_.TabSheetAutoConnectComPort : form_.TabSheetManualDetectComPort;
  if (form_.PageControlDetectComPortMode->currentWidget() != page) {
    form_.PageControlDetectComPortMode->setCurrentWidget(page);
  }
}

void FormConnection::RenderStatus(const link::ConnectionDisplay& display) {
  const bool statusChanged =
      !shown_ || shown_->status != display.status || shown_->deviceFrame != display.deviceFrame;
  if (statusChanged) form_.ShowLinkStatus(display.deviceFrame, StatusText(display.status));
  // The arrows are animated only while connecting, and only when the arrows frame differs from the
  // device frame or the status is red. For example, arrowsFrame 2 with deviceFrame 2 and statusRed
  // false is not animated, so the picture from ShowLinkStatus stays.
  const bool animated = display.arrowsFrame != display.deviceFrame || display.statusRed;
  const bool frameChanged = !shown_ || shown_->arrowsFrame != display.arrowsFrame ||
                            shown_->statusRed != display.statusRed;
  if (display.status == link::LinkStatus::kConnecting && animated &&
      (statusChanged || frameChanged)) {
    form_.ShowConnectingFrame(display.arrowsFrame, display.statusRed);
  }
}

void FormConnection::RenderTimers(const link::ConnectionDisplay& display) {
  // A changed supervisionStarts count restarts both supervision timers even when they are running,
  // which resets their phase. Otherwise a running timer keeps its phase and a stopped timer is
  // started.
  const bool restarted = !shown_ || shown_->supervisionStarts != display.supervisionStarts;
  for (QTimer* timer : {form_.Timer1, form_.TimerConnection}) {
    if (!display.supervisionTimersRunning) {
      timer->stop();
    } else if (restarted || !timer->isActive()) {
      timer->start();
    }
  }
  // The system check timer is started on the first render, on a new start count, or when it has
  // stopped. It is never stopped here.
  if (display.systemCheckTimerRunning &&
      (!shown_ || shown_->systemCheckStarts != display.systemCheckStarts ||
       !form_.TimerUpdateSysChk->isActive())) {
    form_.TimerUpdateSysChk->start();
  }
}

}  // namespace pelyx::app
