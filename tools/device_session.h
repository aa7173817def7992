// A connection to the receiver without a window, on the same receiver connection as the
// window: the command line gives the connection settings, the manager's display tells
// how the connection stands, and the window's timers are run by a loop of its own on the
// calling thread.
//
// The calling thread is the user-interface thread: every handler, timer and line
// handler runs there, inside the calls below. Message boxes become failures (the first
// one's text is kept in Error()); the force-connect question is answered OK, as by a
// user who named the port on the command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/clock.h"
#include "codec/intake.h"
#include "config/product_info.h"
#include "link/connection_manager.h"
#include "link/ports.h"
#include "link/prompt.h"
#include "link/ui_dispatcher.h"
#include "receiver/receiver_connection.h"

namespace pelyx::tools {

// Which link a session connects through.
struct LinkTarget {
  enum class Kind { kPort, kAuto, kTcp };
  Kind kind = Kind::kPort;
  std::string port;     // kPort: the port name ("ttyUSB0", "pts/3"), its device under /dev
  std::string address;  // kTcp: dotted-decimal IPv4 address
  std::string tcpPort;  // kTcp: the port number as text
  std::string named;    // kPort: the device as named (a link may lead elsewhere later)
};

// The receiver's link as named on the command line: "--port DEVICE", "--auto" or
// "--tcp HOST:PORT". DEVICE is a path (symbolic links are followed; a device under /dev
// becomes its port name, any other path is kept to be opened as it is) or a port name.
// False with a message in `error` for anything else.
bool ParseLinkTarget(LinkTarget::Kind kind, std::string_view value, LinkTarget& target,
                     std::string& error);

class DeviceSession final : private link::UserPrompt {
 public:
  // The periods of the supervision timer, the connection display's timer, the
  // system-check timer and the report timer.
  static constexpr std::chrono::milliseconds kTimer1Period{1000};
  static constexpr std::chrono::milliseconds kTimerConnectionPeriod{200};
  static constexpr std::chrono::milliseconds kSystemCheckPeriod{1000};
  static constexpr std::chrono::milliseconds kReportTimerPeriod{1000};
  // The longest wait for the receiver's restart announcement after a new setting.
  static constexpr std::chrono::milliseconds kRestartAnnounceWait{10000};
  // How often the product information is asked for again when the answer lacked the
  // firmware version or the serial number, and the longest wait for each answer.
  static constexpr int kProductInfoRetries = 2;
  static constexpr std::chrono::milliseconds kProductInfoRetryWait{5000};

  explicit DeviceSession(link::PortEnumerator& ports);
  ~DeviceSession() override;
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Connects and waits until the receiver has identified itself (the end line of its
  // product information has been handled) and the connection display shows it
  // connected, within the connection manager's deadlines. When the answer lacked the
  // firmware version or the serial number (a line lost to noise), asks again, at most
  // kProductInfoRetries times. False on a failure.
  bool Connect(const LinkTarget& target);

  // Config Device on the BAUD RATE page with `nmeaIn` and `nmeaOut` (38400, 9600 or
  // 4800), then the restart wait through the receiver's restart and the new connection
  // after it; true once the receiver has identified itself again, completely, and
  // reported exactly these rates. When no restart announcement comes within
  // kRestartAnnounceWait (it may have been lost), the link is connected anew all the
  // same and the rates are read back. The product information is that of the new
  // connection.
  bool SetBaudRates(int32_t nmeaIn, int32_t nmeaOut);

  // Read Device, then, when the window's report delay has passed, the configuration
  // report of the product information as it stands, written to `path` with CR LF line
  // ends (replacing a file there). True when written completely.
  bool SaveReport(const std::string& path);

  // Listens on the connection that stands for `duration`, running the timers as the
  // window does; true when it still stands at the end. False (with Error()) when the
  // port hung up, the bridge closed or the connection otherwise ended meanwhile.
  bool Listen(std::chrono::milliseconds duration);

  // Ends the connection; nothing when none.
  void Close();

  // The current attempt's connection is up and the receiver identified.
  bool IsConnected() const;
  const config::ProductInfo& Info() const { return connection_->Product(); }
  // The receive path of the connection: stores, stations, counters, damage.
  const receiver::ReceiverCore& Core() const { return connection_->Core(); }
  // The NMEA 2000 and Wi-Fi status texts the receiver last reported (empty: none).
  const std::string& Nmea2000Status() const { return n2kStatus_; }
  const std::string& WifiStatus() const { return wifiStatus_; }
  // The first failure's text (a message box, an exception, a deadline); empty while
  // nothing failed.
  const std::string& Error() const { return error_; }
  // What the window shows without ending the attempt (an automatically tried port that
  // would not open).
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // The last line written to the receiver, CR LF included.
  const std::string& LastCommand() const { return connection_->LastLineWritten(); }

  // Every byte received over either link, as it came, before the line assembly.
  void SetByteTap(receiver::ReceiverCore::ByteTap tap) {
    connection_->Core().SetByteTap(std::move(tap));
  }

 private:
  using Clock = std::chrono::steady_clock;

  // ---- link::UserPrompt: the connection's boxes become failures or warnings; a
  // question is answered OK, as by a user who named the port on the command line ----
  link::PromptAnswer Message(std::string_view text, std::string_view caption,
                             link::PromptButtons buttons, link::PromptIcon icon) override;
  // The report is written to the file named on the command line: no dialog is shown.
  std::optional<std::string> SaveFileName(const link::SaveFileDialogSetup&) override {
    return std::nullopt;
  }

  link::ConnectionManager& Manager() { return connection_->Connection(); }
  const link::ConnectionManager& Manager() const { return connection_->Connection(); }

  // Runs the event loop and the timers until `done` holds (true), a failure (false) or
  // `limit` has passed (false, with `timeoutText` as the failure).
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                const std::string& timeoutText);
  void RunTimers(Clock::time_point now);
  void Fail(const std::string& text);
  // Fails when the current attempt has ended without the receiver identified.
  void CheckAttemptEnded();
  // Fails at once when the Wi-Fi bridge refused the connection or cannot be reached.
  void CheckConnectFailed();
  // Asks for the product information again until the firmware version and the serial
  // number are known, at most kProductInfoRetries times; false (failed) when they stay
  // unknown.
  bool CompleteProductInfo();
  // Waits for the receiver to identify itself on the connection after its restart.
  bool AwaitReconnection(int identifiedBefore);
  std::string LinkText() const;
  // Makes `port` the port list's text and the serial component's device.
  void SelectTargetPort(const std::string& port);
  // Before the restart wait connects again: the port named on the command line is
  // followed anew (a receiver on USB may come back as another device).
  void BeforeReconnect();
  // What the window would render of the manager's display: the status, the timers.
  void OnDisplay(const link::ConnectionDisplay& display);
  // The box the manager shows now: a failure, a warning, or a question answered OK.
  void OnMessage(const link::ConnectionMessageBox& box);
  void NotePortHungUp(const std::string& deviceName);

  link::EventQueueDispatcher ui_;
  // The local time of the stations heard and of the report.
  SystemClock localClock_;
  std::unique_ptr<receiver::ReceiverConnection> connection_;
  // Counts the end lines of the receiver's product-information answers.
  class AnswerCounter final : public LineConsumer {
   public:
    void TakeLine(std::string_view line) override;
    int Count() const { return count_; }

   private:
    int count_ = 0;
  };
  AnswerCounter answers_;

  LinkTarget target_;
  link::LinkStatus status_ = link::LinkStatus::kDisconnect;

  // The timers.
  bool supervisionRunning_ = false;
  int supervisionStarts_ = 0;
  bool systemCheckRunning_ = false;
  Clock::time_point nextTimer1_{};
  Clock::time_point nextTimerConnection_{};
  Clock::time_point nextSystemCheck_{};
  int identifications_ = 0;  // times the connection display turned to connected
  int messagesHandled_ = 0;  // the manager's boxes already taken

  std::string error_;
  std::string n2kStatus_;
  std::string wifiStatus_;
  std::vector<std::string> warnings_;
  // From the baud-rate command until the connection after the restart: the receiver's
  // device may go away meanwhile.
  bool restartExpected_ = false;
};

}  // namespace pelyx::tools
