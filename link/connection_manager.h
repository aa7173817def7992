// The connection manager: owns the two links to the receiver (the serial component for
// the whole run, one TCP client per Wi-Fi connection), opens, identifies, supervises and
// closes them, animates the connection display, and writes every outgoing line.
//
// It knows no toolkit and reads no control. The caller sets the connection settings
// (`ConnectionSettings`) as the user changes them and calls the handlers; the manager
// keeps what the window shows as plain data (`ConnectionDisplay`) and tells the caller
// when it changed, so that the window renders it into its widgets. Its message boxes go
// to the program's one prompt (`UserPrompt`), which returns the user's answer. It asks
// the device configuration for the identification query through `ConnectionDevice`, and
// its timer handlers are plain methods: the window's timers call them, the tests step
// them tick by tick.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/comm.h"
#include "link/ports.h"
#include "link/prompt.h"
#include "link/tcp_client.h"

namespace pelyx::link {

// The identification handshake's state, shared with the device configuration.
enum class TLinkState : int32_t { Idle = 0, Identifying = 1, Identified = 2 };

struct IdentificationState {
  TLinkState LinkState = TLinkState::Idle;
  int32_t TickCount = 0;  // supervision ticks since the attempt (or phase) began
  bool DeviceIdentified = false;
};

// The text the connection status label shows.
enum class LinkStatus { kDisconnect, kConnecting, kConnected };

// The link chosen in the Connection menu (LinkMode).
inline constexpr uint8_t kSerialLink = 0;
inline constexpr uint8_t kWiFiLink = 1;

// The connection settings as the user has set them: the caller sets them (or one field)
// when the user changes a control; the manager never reads a control.
struct ConnectionSettings {
  uint8_t link = kSerialLink;               // the Connection menu: kSerialLink or kWiFiLink
  bool autoMode = false;                    // RadioButtonConnectionModeAuto (else Manual)
  std::string port;                         // the text of cbxComPort: its selected entry or typed
  int baudEntry = 0;                        // the selected entry of cbxBaudRate (kBaudRateItems)
  std::string wifiAddress = "192.168.2.1";  // LabelEditWiFi_TCP_IP
  std::string wifiPort = "3333";            // LabelEditWiFi_Port

  bool operator==(const ConnectionSettings&) const = default;
};

// The message boxes of the connection manager.
enum class ConnectionMessage {
  kNone,
  kNoSerialPortExist,     // warning, OK
  kAutoDetectTimeOut,     // error, OK
  kManualConnectTimeOut,  // error, OK
  kPortOpenError,         // error, OK
  kConnectionChange,      // warning, OK and Cancel
  kForceConnect,          // CheckPortError for `port`: warning, OK and Cancel
  kSerialError,           // the text of an exception the serial component raised: error, OK
};

// One message box: which, and what it is about.
struct ConnectionMessageBox {
  ConnectionMessage message = ConnectionMessage::kNone;
  std::string port;  // kForceConnect: the port the user chose
  std::string text;  // kSerialError: the exception's text
  // kPortOpenError and kNoSerialPortExist: the cause the user can mend (OpenFailureCause)
  // and the errno of the failed open; empty and 0 when none.
  std::string cause;
  int error = 0;

  bool operator==(const ConnectionMessageBox&) const = default;
};

// The texts of the manager's boxes (entries of the message table; English defaults).
struct ConnectionTexts {
  std::string NoSerialPortExist = "All serial ports are occupied or no existing!";
  std::string AutoDetectTimeOut = "Serial port detecting failed!";
  std::string ManualConnectTimeOut = "Serial port connection time out!";
  std::string PortOpenError = "Serial port open error! Please check!";
  std::string ConnectionChangeText = "Device is connected. Do you want to disconnect?";
  std::string CheckPortError =
      "Note! Any force connect this serial port may cause unpredictable mistakes. Continue?";
  std::string WarningCaption = "Warning";
  std::string ErrorCaption = "Error";
};

// A message box as the prompt shows it.
struct PromptBox {
  std::string text;
  std::string caption;
  PromptButtons buttons = PromptButtons::kOk;
  PromptIcon icon = PromptIcon::kNone;
};

// The text, caption, buttons and icon of `box`. A cause the user can mend (a port the
// user may not open) goes on a line before the message; for a failed open the message
// then ends with the platform's error code.
PromptBox BoxOf(const ConnectionMessageBox& box, const ConnectionTexts& texts);

// What the window shows of the connection, as plain data.
struct ConnectionDisplay {
  // LabelConnectionStatus: greyed for kDisconnect, black for kConnecting (red while
  // `statusRed` during the animation), blue for kConnected.
  LinkStatus status = LinkStatus::kDisconnect;
  bool statusRed = false;
  // The frames of ImageConnectToDevice (0 idle, 1 connecting or connected) and of
  // ImageConnectTwoWay (0 idle, 1 started, 2..7 the animation).
  int deviceFrame = 0;
  int arrowsFrame = 0;
  // OpenPort: its caption ("Disconnect" when true, else "Connect") and whether it is down.
  bool disconnectCaption = false;
  bool connectPressed = false;
  // The serial group box, both mode radio buttons and both combo boxes.
  bool serialSettingsEnabled = true;
  // RadioButtonConnectionModeAuto is checked (else Manual).
  bool autoChecked = false;
  // The port list, the baud-rate list, the Auto page's edits and the page shown.
  PortForm ports;
  // LabelEditWiFi_TCP_IP and LabelEditWiFi_Port: their texts and whether they are enabled.
  std::string wifiAddress;
  std::string wifiPort;
  bool wifiEditsEnabled = false;
  // The Connection menu's checked item, whose group box shows.
  uint8_t linkItem = kSerialLink;
  // Timer1 and TimerConnection run (together); `supervisionStarts` counts the times they
  // were started, each start counting its interval anew.
  bool supervisionTimersRunning = false;
  int supervisionStarts = 0;
  // TimerUpdateSysChk runs (it is never stopped again); `systemCheckStarts` counts its
  // starts.
  bool systemCheckTimerRunning = false;
  int systemCheckStarts = 0;
  // The last message box shown, and how many have been shown.
  ConnectionMessageBox message;
  int messagesShown = 0;

  bool operator==(const ConnectionDisplay&) const = default;
};

// What the manager asks of the device configuration.
class ConnectionDevice {
 public:
  virtual ~ConnectionDevice() = default;
  // The handshake step without a line, when an attempt starts.
  virtual void AdvanceIdentification() = 0;
  // Sends the product-information query (value 1, with the static-data capture).
  virtual bool RequestProductInfo() = 0;
  // The static-data capture stops waiting for its listing.
  virtual void ClearStaticCapture() = 0;
};

class ConnectionManager {
 public:
  // The double-clicks on the Wi-Fi box that lock or unlock its edits.
  static constexpr int kWiFiUnlockClicks = 5;
  // The manual identification deadline and the Wi-Fi cut-off, in supervision ticks.
  static constexpr int kManualTickLimit = 20;
  static constexpr int kWiFiTickLimit = 15;

  using ClientFactory = std::function<std::unique_ptr<TTCPIPClientThread>()>;
  // Called for each receive notification of the running Wi-Fi client.
  using ClientDataHandler = std::function<void(TTCPIPClientThread& client)>;
  // Called when what the window shows has changed, at the end of a handler or
  // operation and before a message box.
  using ChangeHandler = std::function<void(const ConnectionDisplay& display)>;
  // The texts of the message boxes, asked for each box (the language may change).
  using TextSource = std::function<ConnectionTexts()>;

  ConnectionManager(TComm& serial, PortEnumerator& ports, ConnectionDevice& device,
                    IdentificationState& state, UserPrompt& prompt, ClientFactory makeClient,
                    ClientDataHandler onClientData);
  ~ConnectionManager();
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  void SetChangeHandler(ChangeHandler handler) { onChange_ = std::move(handler); }
  void SetTextSource(TextSource texts) { texts_ = std::move(texts); }
  // The connected serial port `deviceName` hung up; the link is ended right after, as
  // for the removal of the port.
  std::function<void(const std::string& deviceName)> OnPortHungUp;

  // Start-up: the port lists, the baud-rate list, the Manual page, the idle display.
  void Start();

  // ---- The connection settings ----
  ConnectionSettings Settings() const;
  // All settings at once, as a caller without controls gives them before connecting:
  // the link is taken as chosen without a question, the port as typed into the port
  // list, the mode without a rescan. Nothing changes while a connection is engaged.
  void SetSettings(const ConnectionSettings& settings);
  // The texts of the Wi-Fi edits as the user edits them.
  void SetWiFiAddress(const std::string& text);
  void SetWiFiPort(const std::string& text);

  // ---- What the window shows ----
  const ConnectionDisplay& Display() const { return display_; }

  // ---- Handlers of the window ----
  // A click on the toggle button OpenPort: it moves down (or up), then the link is
  // connected or ended.
  void OpenPortClick();
  void Timer1Timer();
  void TimerConnectionTimer();
  void mnuSerialPortClick() { SelectLinkMode(kSerialLink); }
  void mnuWiFiClick() { SelectLinkMode(kWiFiLink); }
  // A click on a mode radio button; `autoChecked`: Auto is checked now.
  void RadioButtonConnectionModeClick(bool autoChecked);
  // The text of the port list changed by the user (an entry chosen or a name typed).
  void cbxComPortChange(const std::string& text);
  void cbxBaudRateChange(int position);
  void GroupBoxWiFiConnectionModeDblClick();
  // Device-change notices of the serial devices.
  void DevicesChanged();
  void DeviceArrived();
  void DeviceRemoved();
  // The open serial port hung up (the serial component's OnHangUp).
  void PortHungUp();

  // ---- Operations ----
  void ToggleConnection();
  // Ends the connection of the selected link while one is engaged; nothing otherwise (a
  // link the receiver's side has already closed is not opened again).
  void CloseConnection();
  // Connects the selected link again after the receiver restarted, only when nothing is
  // engaged. A manual port the user connected before is not asked about again; with
  // automatic detection the port the receiver was identified on is tried first, then
  // the rotation goes on as usual. True when a connection is engaged afterwards.
  [[nodiscard]] bool Reconnect();
  // Writes to the link selected in the Connection menu; true when all bytes went out.
  [[nodiscard]] bool WriteLine(const char* bytes, size_t length);
  // Selects the port list entry that names `portName`; nothing when absent.
  void SelectPortByName(const std::string& portName);
  void ResetLinkState();
  void OnTcpClosed();
  // Ends the connection while the window closes: the serial port is closed.
  void FormClose();
  // The connect button pressed down or released in code, without its handler.
  void SetConnectPressed(bool down);

  // ---- State ----
  TComm& SerialComm() { return serial_; }
  TTCPIPClientThread* TcpClient() { return tcpClient_.get(); }
  const PortLists& Ports() const { return lists_; }
  PortLists& Ports() { return lists_; }
  uint8_t LinkMode() const { return display_.linkItem; }
  bool AutoMode() const { return display_.autoChecked; }
  bool ConnectPressed() const { return display_.connectPressed; }
  int32_t ConnectEngaged() const { return connectEngaged_; }
  bool AbortRequested() const { return abortRequested_; }
  int32_t TickLimit() const { return tickLimit_; }
  int32_t AnimationFrame() const { return animationFrame_; }
  int32_t BlinkPhase() const { return blinkPhase_; }
  bool WiFiEditsUnlocked() const { return wifiUnlocked_; }
  const AutoDetector& Detector() const { return detector_; }
  // The last failed open of a chosen port, or of the first found port closed to this
  // user when an Auto attempt found no openable port: its errno (0 when none failed) and
  // what it means for the user (OpenFailureCause; empty when nothing is to be added).
  int OpenFailureError() const { return openFailureError_; }
  const std::string& OpenFailureText() const { return openFailureText_; }
  // The serial port the receiver was last identified on; empty before.
  const std::string& IdentifiedPort() const { return identifiedPort_; }

 private:
  void ToggleSerialLink();
  void ToggleWiFiLink();
  void SuperviseStep();
  void ManualWaitStep();
  // Keeps the cause of the first found port that is closed to this user, if any.
  void NoteUnpermittedPort();
  void WiFiSuperviseStep();
  void AnimateLinkStatus();
  void SetWiFiEngaged(bool on);
  void SelectLinkMode(uint8_t mode);
  void CheckCurrentPort();
  // Ends the attempt at the next supervision tick.
  void Fail(ConnectionMessage message);
  // Shows a message box (the display first tells the window how things stand); true
  // when the user answered OK.
  bool Show(ConnectionMessageBox box);
  // Tells the caller when the display changed since it was last told.
  void NotifyChange();
  // Held by each operation of the caller's: the outermost tells the caller of the
  // change when it ends.
  class ChangeScope;
  void ShowLinkStatus(int frame, LinkStatus status);
  void SetSupervisionTimersRunning(bool running);
  // Runs `handler`, showing the text of an exception the serial component raised
  // instead of letting it leave the event loop's handler.
  void Guarded(const std::function<void()>& handler);
  // Frees a client that ended, at a moment none of its own calls is under way.
  void ReleaseEndedClient();

  TComm& serial_;
  CommDetectionPort detectionPort_;
  PortEnumerator& ports_;
  ConnectionDevice& device_;
  IdentificationState& state_;
  ClientFactory makeClient_;
  ClientDataHandler onClientData_;
  UserPrompt& prompt_;
  ChangeHandler onChange_;
  TextSource texts_;
  ConnectionDisplay display_;
  ConnectionDisplay notified_;
  int notifying_ = 0;  // nesting of the caller's operations under way

  PortLists lists_;
  AutoDetector detector_;
  std::unique_ptr<TTCPIPClientThread> tcpClient_;
  std::unique_ptr<TTCPIPClientThread> endedClient_;
  int32_t connectEngaged_ = 0;
  int32_t tickLimit_ = kManualTickLimit;
  bool abortRequested_ = false;
  int32_t animationFrame_ = 0;
  bool rising_ = true;
  int32_t blinkPhase_ = 0;
  int32_t wifiClicks_ = 0;
  bool wifiUnlocked_ = false;
  int openFailureError_ = 0;
  std::string openFailureText_;
  // The manual port of the last serial attempt that went ahead (openable, or confirmed
  // by the user), and whether the attempt being started is the reconnection after a
  // restart.
  std::string confirmedPort_;
  bool reconnecting_ = false;
  std::string identifiedPort_;
};

}  // namespace pelyx::link
