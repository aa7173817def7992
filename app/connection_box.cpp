/*
 * Builds the connection bar across the top of the window and keeps its widgets in step with each
 * link::ConnectionDisplay the manager produces. The constructor creates the widgets once as
 * children of PanelTop and its boxes, with fixed pixel geometry. Render compares the new display
 * with the last one kept in shown_ and writes only what differs, so text the user is typing keeps
 * its cursor and code-made changes do not reach the user's change handlers. RenderPorts and
 * RenderStatus split that work, and the Show and Set methods are the widget writers it calls.
 * Clearing shown_ makes the next Render redraw everything.
 */
#include "app/connection_box.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace pelyx::app {

namespace {

// Passes the string's explicit size, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// kDisconnect, and any value outside the three cases, falls through to kMsgStatusDisconnect, so
// every status yields a message id.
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

// Skipping an unchanged value keeps the user's cursor and selection, because setText would reset
// them. The blocker keeps a change made in code from reaching textChanged handlers as if the user
// had typed it.
void SetEditText(QLineEdit* edit, const std::string& text) {
  const QString value = FromUtf8(text);
  if (edit->text() == value) return;
  QSignalBlocker quiet(edit);
  edit->setText(value);
}

// Greyed texts on the sky-blue bar: a dark slate grey, plainly greyed beside the black
// of the enabled texts and still readable on the blue and on the greyed boxes.
void SetDisabledTextColours(QWidget* bar) {
  // Only the Disabled colour group is changed. Child widgets that do not set their own palette
  // inherit it, so every greyed label, edit and button on the bar uses the slate grey.
  QPalette palette = bar->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, kDisabledOnSkyBlue);
  }
  bar->setPalette(palette);
}

}  // namespace

// texts_ and both image lists are held by reference, so the caller must keep them alive for as
// long as the box exists.
ConnectionBox::ConnectionBox(QWidget* client, int width, const MessageTable& texts,
                             const TImageList& connectToDevice, const TImageList& connectTwoWay)
    : texts_(texts), connectToDevice_(connectToDevice), connectTwoWay_(connectTwoWay) {
  PanelTop = new QFrame(client);
  PanelTop->setObjectName("PanelTop");
  PanelTop->setGeometry(0, 0, width, kHeight);
  SetDisabledTextColours(PanelTop);

  // The serial link's box.
  GroupBoxSerialConnectionMode = new QGroupBox("Serial Port and Baud Rate Setting", PanelTop);
  GroupBoxSerialConnectionMode->setObjectName("GroupBoxSerialConnectionMode");
  GroupBoxSerialConnectionMode->setGeometry(6, 2, 330, 74);
  RadioButtonConnectionModeManual = new QRadioButton("Manual", GroupBoxSerialConnectionMode);
  RadioButtonConnectionModeManual->setObjectName("RadioButtonConnectionModeManual");
  RadioButtonConnectionModeManual->setGeometry(10, 22, 74, 20);
  // Both radio buttons have the group box as their parent, so Qt's auto-exclusivity makes them one
  // group. Manual starts checked until the first Render picks the mode.
  RadioButtonConnectionModeManual->setChecked(true);
  RadioButtonConnectionModeAuto = new QRadioButton("Auto", GroupBoxSerialConnectionMode);
  RadioButtonConnectionModeAuto->setObjectName("RadioButtonConnectionModeAuto");
  RadioButtonConnectionModeAuto->setGeometry(10, 46, 74, 20);

  PageControlDetectComPortMode = new TPageControl(GroupBoxSerialConnectionMode);
  PageControlDetectComPortMode->setObjectName("PageControlDetectComPortMode");
  PageControlDetectComPortMode->setDocumentMode(true);
  PageControlDetectComPortMode->setGeometry(88, 17, 238, 54);
  TabSheetAutoConnectComPort = new QWidget;
  TabSheetAutoConnectComPort->setObjectName("TabSheetAutoConnectComPort");
  // The Auto sheet is added first and Manual second. RenderPorts selects a page by its widget
  // pointer, not by its index.
  PageControlDetectComPortMode->addTab(TabSheetAutoConnectComPort, "Auto");
  TabSheetManualDetectComPort = new QWidget;
  TabSheetManualDetectComPort->setObjectName("TabSheetManualDetectComPort");
  PageControlDetectComPortMode->addTab(TabSheetManualDetectComPort, "Manual");
  for (QWidget* sheet : {TabSheetAutoConnectComPort, TabSheetManualDetectComPort}) {
    FillBackground(sheet, GroupBoxSerialConnectionMode->palette().color(QPalette::Window));
    sheet->setAutoFillBackground(false);
  }

  LabelAutoComPort = NewLabel("LabelAutoComPort", "Serial Port", TabSheetAutoConnectComPort);
  LabelAutoComPort->setGeometry(0, 3, 78, 22);
  EditAutoDetectComPort = new QLineEdit(TabSheetAutoConnectComPort);
  EditAutoDetectComPort->setObjectName("EditAutoDetectComPort");
  EditAutoDetectComPort->setGeometry(80, 3, 154, 22);
  // The auto-detected port and rate are shown here only. They are written only through SetEditText
  // in RenderPorts.
  EditAutoDetectComPort->setReadOnly(true);
  LabelAutoBaudRate = NewLabel("LabelAutoBaudRate", "Baud Rate", TabSheetAutoConnectComPort);
  LabelAutoBaudRate->setGeometry(0, 29, 78, 22);
  EditAutoDetectBaudRate = new QLineEdit(TabSheetAutoConnectComPort);
  EditAutoDetectBaudRate->setObjectName("EditAutoDetectBaudRate");
  EditAutoDetectBaudRate->setGeometry(80, 29, 154, 22);
  EditAutoDetectBaudRate->setReadOnly(true);

  lblSerialPort = NewLabel("lblSerialPort", "Serial Port", TabSheetManualDetectComPort);
  lblSerialPort->setGeometry(0, 3, 78, 22);
  // The port list starts empty. RenderPorts fills it from the manager's portItems.
  cbxComPort = NewCombo("cbxComPort", {}, TabSheetManualDetectComPort);
  cbxComPort->setGeometry(80, 3, 154, 22);
  cbxComPort->setPlaceholderText("N/A");
  // A device path can be typed: an adapter under another name, a multiplexer's terminal.
  cbxComPort->setEditable(true);
  // With NoInsert, a typed path is not added to the list. The items therefore stay equal to
  // portItems, and RenderPorts' item comparison does not treat the user's entry as a list change.
  cbxComPort->setInsertPolicy(QComboBox::NoInsert);
  // An editable combo shows its line edit's placeholder, so "N/A" is set there as well as on the
  // combo.
  cbxComPort->lineEdit()->setPlaceholderText("N/A");
  lblBaudRate = NewLabel("lblBaudRate", "Baud Rate", TabSheetManualDetectComPort);
  lblBaudRate->setGeometry(0, 29, 78, 22);
  // The baud box also starts empty. RenderPorts applies baudIndex only when it lies within the
  // item count, so a display index is ignored while there are no items.
  cbxBaudRate = NewCombo("cbxBaudRate", {}, TabSheetManualDetectComPort);
  cbxBaudRate->setGeometry(80, 29, 154, 22);

  // The Wi-Fi link's box, in the same place, hidden until Wi-Fi is chosen.
  GroupBoxWiFiConnectionMode = new QGroupBox("Wi-Fi Setting", PanelTop);
  GroupBoxWiFiConnectionMode->setObjectName("GroupBoxWiFiConnectionMode");
  // Both boxes share one geometry, so ShowLinkBox swaps one for the other in the same place.
  GroupBoxWiFiConnectionMode->setGeometry(GroupBoxSerialConnectionMode->geometry());
  LabelEditWiFi_TCP_IP =
      new TLabeledEdit("LabelEditWiFi_TCP_IP", "IP Address/Name", GroupBoxWiFiConnectionMode,
                       TLabeledEdit::LabelPosition::kLeft);
  LabelEditWiFi_TCP_IP->setGeometry(124, 20, 196, 22);
  LabelEditWiFi_TCP_IP->setText("192.168.2.1");
  LabelEditWiFi_TCP_IP->setMaxLength(19);
  LabelEditWiFi_TCP_IP->setEnabled(false);
  LabelEditWiFi_Port = new TLabeledEdit("LabelEditWiFi_Port", "Port", GroupBoxWiFiConnectionMode,
                                        TLabeledEdit::LabelPosition::kLeft);
  LabelEditWiFi_Port->setGeometry(124, 46, 80, 22);
  LabelEditWiFi_Port->setText("3333");
  LabelEditWiFi_Port->setMaxLength(5);
  // The validator checks only the characters. Empty text and any run of up to five digits pass.
  LabelEditWiFi_Port->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), LabelEditWiFi_Port));
  // Both Wi-Fi edits start disabled until a Render applies wifiEditsEnabled.
  LabelEditWiFi_Port->setEnabled(false);
  GroupBoxWiFiConnectionMode->hide();

  // The connection display on a cream card.
  PanelLinkStatus = new QFrame(PanelTop);
  PanelLinkStatus->setObjectName("PanelLinkStatus");
  PanelLinkStatus->setGeometry(342, 6, 128, 68);
  PanelLinkStatus->setFrameShape(QFrame::StyledPanel);
  PanelLinkStatus->setFrameShadow(QFrame::Sunken);
  FillBackground(PanelLinkStatus, kCream);
  ImageConnectToDevice = NewImage("ImageConnectToDevice", PanelLinkStatus, 120, 32);
  ImageConnectToDevice->move(4, 5);
  ImageConnectTwoWay = NewImage("ImageConnectTwoWay", PanelLinkStatus, 32, 32);
  // The arrows picture (32 wide at x = 4 + 44 = 48) lies inside the device picture (120 wide from
  // x = 4). raise() keeps the arrows drawn on top.
  ImageConnectTwoWay->move(4 + 44, 5);
  ImageConnectTwoWay->raise();
  LabelConnectionStatus = NewLabel("LabelConnectionStatus", "Disconnect", PanelLinkStatus);
  LabelConnectionStatus->setGeometry(2, 40, 124, 24);
  LabelConnectionStatus->setAlignment(Qt::AlignCenter);
  QFont bold = LabelConnectionStatus->font();
  bold.setBold(true);
  LabelConnectionStatus->setFont(bold);
  // The label starts greyed, which matches what ShowLinkStatus sets for the disconnected status.
  LabelConnectionStatus->setEnabled(false);

  OpenPort = NewButton("OpenPort", "Connect", PanelTop);
  OpenPort->setGeometry(478, 13, 120, 54);
  OpenPort->setCheckable(true);
  // The "tag" property records which caption message the button shows. OpenPortTag reads it back
  // so Render can skip rewriting an unchanged caption.
  OpenPort->setProperty("tag", 0);
  QFont large = OpenPort->font();
  large.setBold(true);
  large.setPixelSize(14);
  OpenPort->setFont(large);

  btnExit = NewButton("btnExit", "EXIT", PanelTop);
  // Right-aligned with the same 6-pixel margin the serial box has on the left. With width 800, x =
  // 800 - 6 - 110 = 684.
  btnExit->setGeometry(width - 6 - 110, 13, 110, 54);
  btnExit->setFont(large);
}

// Collects, in one struct, the six messages and the warning and error captions that the connection
// manager shows in its prompts.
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

// The order matters. Both helpers and the checks below compare against shown_, the previous
// display, so shown_ must be replaced only at the end; replacing it earlier would make every
// comparison see no change.
void ConnectionBox::Render(const link::ConnectionDisplay& display) {
  RenderPorts(display.ports);
  RenderStatus(display);

  OpenPort->setChecked(display.connectPressed);
  const int caption = display.disconnectCaption ? kMsgDisconnect : kMsgConnect;
  // The caption is rewritten on the first render or when the stored tag differs from the wanted
  // id. For example, disconnectCaption true while the tag holds kMsgConnect leads to
  // SetConnectCaption(kMsgDisconnect).
  if (!shown_ || OpenPortTag() != caption) SetConnectCaption(caption);

  QRadioButton* mode =
      display.autoChecked ? RadioButtonConnectionModeAuto : RadioButtonConnectionModeManual;
  // Checking one radio button unchecks the other through auto-exclusivity, so only the button that
  // should be on is written.
  if (!mode->isChecked()) mode->setChecked(true);
  // Compared with the previous display rather than with the widgets, so the enabled state is
  // written only when the manager changes it or after Forget.
  if (!shown_ || shown_->serialSettingsEnabled != display.serialSettingsEnabled) {
    SetSerialSettingsEnabled(display.serialSettingsEnabled);
  }

  // SetEditText leaves an unchanged address or port alone, so the user's typing in these edits is
  // not disturbed on each render.
  SetEditText(LabelEditWiFi_TCP_IP, display.wifiAddress);
  SetEditText(LabelEditWiFi_Port, display.wifiPort);
  LabelEditWiFi_TCP_IP->setEnabled(display.wifiEditsEnabled);
  LabelEditWiFi_Port->setEnabled(display.wifiEditsEnabled);

  shown_ = display;
}

// The port list changes in code without raising the user's change handler.
void ConnectionBox::RenderPorts(const link::PortForm& ports) {
  // Lists match only if the counts are equal and each item matches in order. For box
  // {"COM1","COM2"} and portItems {"COM1","COM3"}, the loop stops at i = 1 and the list is
  // rebuilt.
  QComboBox* box = cbxComPort;
  bool itemsChanged = box->count() != static_cast<int>(ports.portItems.size());
  for (int i = 0; !itemsChanged && i < box->count(); ++i) {
    itemsChanged = box->itemText(i) != FromUtf8(ports.portItems[static_cast<size_t>(i)]);
  }
  {
    // The blocker covers clear, addItem and the selection writes, so the port box's change
    // handlers do not see these code changes as user picks.
    QSignalBlocker quiet(box);
    if (itemsChanged) {
      box->clear();
      for (const std::string& item : ports.portItems) box->addItem(FromUtf8(item));
    }
    // The selection is rewritten when the list was rebuilt, because clear dropped it, or when the
    // shown text, trimmed, differs from portText.
    if (itemsChanged || box->currentText().trimmed() != FromUtf8(ports.portText)) {
      // An in-range index wins. Next comes kNoPortText, which means an empty selection. Otherwise
      // portText is typed into the edit: for example, portIndex -1 with a device path shows that
      // path.
      if (ports.portIndex >= 0 && ports.portIndex < box->count()) {
        box->setCurrentIndex(ports.portIndex);
      } else if (ports.portText == link::kNoPortText) {
        // Nothing selected: the box shows its "N/A" placeholder.
        box->setCurrentIndex(-1);
        // Clearing the edit text matters too. An editable box would otherwise keep the old text
        // and hide its placeholder.
        if (box->isEditable()) box->setEditText(QString());
      } else if (box->isEditable()) {
        box->setEditText(FromUtf8(ports.portText));
      }
    }
  }
  // These writes run outside the blocker. They happen only when the index is in range and differs
  // from the current one.
  if (ports.baudIndex >= 0 && ports.baudIndex < cbxBaudRate->count() &&
      cbxBaudRate->currentIndex() != ports.baudIndex) {
    cbxBaudRate->setCurrentIndex(ports.baudIndex);
  }
  SetEditText(EditAutoDetectComPort, ports.autoPortText);
  SetEditText(EditAutoDetectBaudRate, ports.autoBaudText);
  QWidget* page = ports.autoPage ? TabSheetAutoConnectComPort : TabSheetManualDetectComPort;
  if (PageControlDetectComPortMode->currentWidget() != page) {
    PageControlDetectComPortMode->setCurrentWidget(page);
  }
}

// A full redraw of both pictures and the label happens on the first render or when the status or
// deviceFrame changes. The connecting overlay is then drawn after it, so it overrides the arrows
// picture and the label colour that ShowLinkStatus just set.
void ConnectionBox::RenderStatus(const link::ConnectionDisplay& display) {
  const bool statusChanged =
      !shown_ || shown_->status != display.status || shown_->deviceFrame != display.deviceFrame;
  if (statusChanged) ShowLinkStatus(display.deviceFrame, StatusText(display.status));
  // The overlay is needed when the arrows frame differs from the device frame or the text must be
  // red. For example, deviceFrame 2 with arrowsFrame 3 is animated, while equal frames and no red
  // are not.
  const bool animated = display.arrowsFrame != display.deviceFrame || display.statusRed;
  const bool frameChanged = !shown_ || shown_->arrowsFrame != display.arrowsFrame ||
                            shown_->statusRed != display.statusRed;
  if (display.status == link::LinkStatus::kConnecting && animated &&
      (statusChanged || frameChanged)) {
    ShowConnectingFrame(display.arrowsFrame, display.statusRed);
  }
}

// Both pictures show the same frame index. Ids other than the three statuses change only the
// pictures and the text, leaving colour and enabled state as they were.
void ConnectionBox::ShowLinkStatus(int frame, MessageId status) {
  ImageConnectToDevice->setPixmap(OnCream(connectToDevice_.Picture(frame)));
  ImageConnectTwoWay->setPixmap(OnCream(connectTwoWay_.Picture(frame)));
  if (status == kMsgStatusDisconnect) {
    SetTextColour(LabelConnectionStatus, Qt::black);
    // Disabled, the label takes the slate grey that SetDisabledTextColours gave the bar's palette,
    // not the black set above.
    LabelConnectionStatus->setEnabled(false);
  } else if (status == kMsgConnecting) {
    LabelConnectionStatus->setEnabled(true);
    SetTextColour(LabelConnectionStatus, Qt::black);
  } else if (status == kMsgConnected) {
    LabelConnectionStatus->setEnabled(true);
    SetTextColour(LabelConnectionStatus, Qt::blue);
  }
  LabelConnectionStatus->setText(QString::fromStdString(texts_[status]));
}

// Only the arrows picture and the label change here. The device picture stays as ShowLinkStatus
// drew it.
void ConnectionBox::ShowConnectingFrame(int frame, bool red) {
  ImageConnectTwoWay->setPixmap(OnCream(connectTwoWay_.Picture(frame)));
  SetTextColour(LabelConnectionStatus, red ? Qt::red : Qt::black);
  LabelConnectionStatus->setText(QString::fromStdString(texts_[kMsgConnecting]));
}

// In Qt, disabling the group box also greys every child, including the auto page's labels and
// edits, which are not in this list. Each listed control's own flag is set as well.
void ConnectionBox::SetSerialSettingsEnabled(bool enabled) {
  for (QWidget* control : {static_cast<QWidget*>(GroupBoxSerialConnectionMode),
                           static_cast<QWidget*>(RadioButtonConnectionModeAuto),
                           static_cast<QWidget*>(RadioButtonConnectionModeManual),
                           static_cast<QWidget*>(cbxComPort), static_cast<QWidget*>(cbxBaudRate)}) {
    control->setEnabled(enabled);
  }
}

// Both boxes are hidden first, so at most one shows. Serial wins when both flags are true, and
// neither flag leaves the area empty.
void ConnectionBox::ShowLinkBox(bool serial, bool wifi) {
  GroupBoxSerialConnectionMode->hide();
  GroupBoxWiFiConnectionMode->hide();
  if (serial) {
    GroupBoxSerialConnectionMode->show();
  } else if (wifi) {
    GroupBoxWiFiConnectionMode->show();
  }
}

void ConnectionBox::SetConnectCaption(int index) {
  // Any index other than kMsgDisconnect is treated as Connect, so the tag always holds one of
  // those two ids.
  const int tag = index == kMsgDisconnect ? kMsgDisconnect : kMsgConnect;
  OpenPort->setProperty("tag", tag);
  OpenPort->setText(QString::fromStdString(texts_[tag]));
}

int ConnectionBox::OpenPortTag() const {
  return OpenPort->property("tag").toInt();
}

}  // namespace pelyx::app
