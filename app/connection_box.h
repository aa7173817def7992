// The connection box at the top of the window: the serial link's box (Manual or Auto,
// port and baud rate), the Wi-Fi link's box in the same place, the connection picture
// with its status text, the Connect button and EXIT. It renders what the connection
// manager shows (its ConnectionDisplay); no decisions are made here: the manager
// decides, the widgets show it, and the user's changes go back to the manager through
// the window's handlers.
#pragma once

#include <optional>

#include "app/core/message_texts.h"
#include "app/widgets.h"
#include "link/connection_manager.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pelyx::app {

// The connection manager's box texts from the window's message table.
link::ConnectionTexts ConnectionTextsOf(const MessageTable& texts);

class ConnectionBox final {
 public:
  static constexpr int kHeight = 79;

  // Builds the box across the top of `client` (`width` wide); `texts` give the status
  // and button captions, the lists the connection pictures.
  ConnectionBox(QWidget* client, int width, const MessageTable& texts,
                const TImageList& connectToDevice, const TImageList& connectTwoWay);
  ConnectionBox(const ConnectionBox&) = delete;
  ConnectionBox& operator=(const ConnectionBox&) = delete;

  // Brings the widgets to `display`; what already shows it is left alone (a text the
  // user is typing keeps its cursor).
  void Render(const link::ConnectionDisplay& display);
  // The next Render draws everything anew.
  void Forget() { shown_.reset(); }

  // Frame `frame` of both connection pictures, and the status label showing entry
  // `status` of the message table (greyed for StatusDisconnect, blue for Connected).
  void ShowLinkStatus(int frame, MessageId status);
  // While connecting: frame `frame` of the arrows, "Connecting..." in red or black.
  void ShowConnectingFrame(int frame, bool red);
  // The serial group box, both mode radio buttons and both combo boxes.
  void SetSerialSettingsEnabled(bool enabled);
  // Shows the serial link's box, the Wi-Fi link's box, or neither.
  void ShowLinkBox(bool serial, bool wifi);
  // The connect button's caption := message entry `index` (0 Connect, 1 Disconnect),
  // kept as its tag.
  void SetConnectCaption(int index);
  int OpenPortTag() const;

  QFrame* PanelTop;
  QGroupBox* GroupBoxSerialConnectionMode;
  QRadioButton* RadioButtonConnectionModeManual;
  QRadioButton* RadioButtonConnectionModeAuto;
  TPageControl* PageControlDetectComPortMode;
  QWidget* TabSheetAutoConnectComPort;
  QLabel* LabelAutoComPort;
  QLabel* LabelAutoBaudRate;
  QLineEdit* EditAutoDetectComPort;
  QLineEdit* EditAutoDetectBaudRate;
  QWidget* TabSheetManualDetectComPort;
  QLabel* lblSerialPort;
  QLabel* lblBaudRate;
  QComboBox* cbxComPort;
  QComboBox* cbxBaudRate;
  QGroupBox* GroupBoxWiFiConnectionMode;
  TLabeledEdit* LabelEditWiFi_TCP_IP;
  TLabeledEdit* LabelEditWiFi_Port;
  QFrame* PanelLinkStatus;
  QLabel* ImageConnectToDevice;
  QLabel* ImageConnectTwoWay;
  QLabel* LabelConnectionStatus;
  QPushButton* OpenPort;
  QPushButton* btnExit;

 private:
  void RenderPorts(const link::PortForm& ports);
  void RenderStatus(const link::ConnectionDisplay& display);

  const MessageTable& texts_;
  const TImageList& connectToDevice_;
  const TImageList& connectTwoWay_;
  std::optional<link::ConnectionDisplay> shown_;
};

}  // namespace pelyx::app
