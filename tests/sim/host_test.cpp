// The simulated receiver end to end over a real pseudo-terminal and over a loopback TCP
// connection. Every wait is bounded.
#include "sim/host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "config/receiver_protocol.h"
#include "sim/receiver.h"
#include "sim_test_support.h"

namespace pelyx::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Upper bound in milliseconds for every blocking step in these tests (reads, writes, waiting for
// the link), so a silent simulator fails a test instead of hanging it.
constexpr int kWaitMs = 5000;

// A receiver and its host, served on a thread of their own.
class Served {
 public:
  // Opens the host before starting its thread; when Open fails the failure is recorded with the
  // error text and no thread starts, so Stop later finds nothing to join. runFor bounds Run so the
  // thread ends even if nothing stops it.
  Served(ReceiverConfig config, HostOptions options, Millis runFor = 30'000)
      : receiver_(std::move(config)), host_(receiver_, std::move(options)) {
    std::string error;
    opened_ = host_.Open(error);
    EXPECT_TRUE(opened_) << error;
    if (opened_) thread_ = std::thread([this, runFor] { host_.Run(runFor); });
  }
  // Joining here matters: destroying a std::thread that is still joinable terminates the program,
  // and the thread uses receiver_ and host_, which are destroyed right after.
  ~Served() { Stop(); }

  // Asks the host to stop, then waits for Run to return. Tests call this before reading receiver
  // counters, so the serving thread no longer touches the receiver. A second call, such as the one
  // from the destructor, skips the join because the thread is no longer joinable.
  void Stop() {
    host_.RequestStop();
    if (thread_.joinable()) thread_.join();
  }
  Host& host() { return host_; }
  const Receiver& receiver() const { return receiver_; }
  bool opened() const { return opened_; }

 private:
  // Declared before host_ so it is constructed first and destroyed last; the constructor hands it
  // to host_ in the initializer list.
  Receiver receiver_;
  Host host_;
  // Left empty, and so not joinable, when Open failed.
  std::thread thread_;
  bool opened_ = false;
};

// Owns one descriptor and closes it when destroyed or reset; copying is deleted so no descriptor
// is closed twice. -1 means no descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes the held descriptor before taking the new one; tests use this to drop and reopen the
  // terminal.
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads until `text` has arrived (true), the other side closed or the wait ran out.
// `received` collects everything read.
bool ReadUntil(int fd, const std::string& text, std::string& received, int waitMs = kWaitMs,
               bool* closed = nullptr) {
  // The deadline is fixed once, so each poll waits only for what is left: with 5000 ms allowed and
  // 1200 ms already gone, poll waits at most 3800 ms.
  const auto deadline = Clock::now() + milliseconds(waitMs);
  if (closed != nullptr) *closed = false;
  // Searches all of `received` each pass, so a match split across two reads is found, and text
  // left over from an earlier call matches without reading again.
  while (received.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A poll timeout or error just loops back; the deadline check above ends the wait.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      if (closed != nullptr) *closed = true;
      return false;
    }
  }
  return true;
}

// On a non-blocking descriptor a write may be partial or fail with EAGAIN; both just loop, so the
// loop continues until every byte is out or kWaitMs has passed.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  const auto deadline = Clock::now() + milliseconds(kWaitMs);
  while (done < text.size() && Clock::now() < deadline) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
  }
  return done == text.size();
}

// Connects while the socket is still blocking and switches it to non-blocking only afterwards, so
// ReadUntil's poll decides how long reads wait. Returns -1 when the connection is refused.
int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// O_NOCTTY keeps the terminal from becoming the test process's controlling terminal; O_NONBLOCK
// matches ReadUntil's handling of EAGAIN.
int OpenDevice(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Seconds of the day of the first GGA in `text` at or after `from`, -1 when none.
int GgaSecondOfDay(const std::string& text, size_t from = 0) {
  // Needs 13 characters from the match: 7 for "$GPGGA," and 6 for hhmmss. For example,
  // "$GPGGA,203015.00,..." gives 20*3600 + 30*60 + 15 = 73815.
  const size_t at = text.find("$GPGGA,", from);
  if (at == std::string::npos || at + 13 > text.size()) return -1;
  const std::string hhmmss = text.substr(at + 7, 6);
  return std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(2, 2)) * 60 +
         std::stoi(hhmmss.substr(4, 2));
}

// The process id and the test name keep the link distinct between tests and between test processes
// running at once.
std::string TempLinkPath() {
  return "/tmp/pelyx-sim-test-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// 700 ms instead of the 5000 ms default, so a restart and its report fit well inside kWaitMs.
ReceiverConfig FastRestart() {
  ReceiverConfig config = DefaultReceiverConfig();
  config.restartTime = 700;
  return config;
}

// The dialogue over one link: identification, the listing, the stream, the baud-rate
// setting with its restart silence and the new rates.
void HoldDialogue(int fd) {
  std::string received;
  // Product-info code with value 1 asks for the full listing, which ends with the static data. An
  // ASSERT failing here returns only from HoldDialogue, not from the calling test.
  ASSERT_TRUE(WriteAll(fd, test::DbgCommand({{config::kDbgProductInfo, 1}})));
  ASSERT_TRUE(ReadUntil(fd, config::StaticDataEndLine(), received)) << received;
  EXPECT_NE(received.find(config::ProductInfoEndLine()), std::string::npos);
  // 38400 is the default device's input rate, before any setting.
  EXPECT_NE(received.find(config::RxBaudRateLine(38400)), std::string::npos);
  received.clear();
  // After the listing the periodic stream resumes.
  ASSERT_TRUE(ReadUntil(fd, "$GPGGA,", received)) << received;

  received.clear();
  // Code 5 sets the input rate to 4800 and code 4 sets the output rate to 9600 (see the baud-rate
  // code table).
  ASSERT_TRUE(
      WriteAll(fd, test::DbgCommand({{config::kDbgNmeaInBaud, 5}, {config::kDbgNmeaOutBaud, 4}})));
  ASSERT_TRUE(ReadUntil(fd, config::SystemRestartLine(), received)) << received;
  // Reuses `received`, so the report line is found whether it came in the same read as the
  // announcement or later.
  ASSERT_TRUE(ReadUntil(fd, config::TxBaudRateLine(9600), received)) << received;
  // Nothing between the announcement and the report that ends the silence.
  const size_t restart = received.find(config::SystemRestartLine());
  // The firmware line must follow the announcement immediately: no stream sentence may slip into
  // the restart silence.
  const std::string firmware = std::string(config::kTextPrefix) + config::kFirmwareMarker;
  EXPECT_EQ(
      received.compare(restart + config::SystemRestartLine().size(), firmware.size(), firmware), 0)
      << received.substr(restart);
  // Searching from the announcement makes sure the 4800 rate comes from the report after the
  // restart.
  EXPECT_NE(received.find(config::RxBaudRateLine(4800), restart), std::string::npos);
}

TEST(Host, PseudoTerminalCarriesTheDialogue) {
  HostOptions options;
  options.pty = true;
  options.ptyLink = TempLinkPath();
  {
    Served served(FastRestart(), options);
    ASSERT_TRUE(served.opened());
    const std::string path = served.host().PtyPath();
    // The host exposes the terminal's own device path, and the link must point straight at it.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    char target[256] = {};
    // readlink writes no terminating zero; the zeroed buffer and the size minus one supply it.
    ASSERT_GT(readlink(options.ptyLink.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), path);

    Fd device(OpenDevice(options.ptyLink));
    ASSERT_GE(device.get(), 0);
    HoldDialogue(device.get());
    // Stops before reading counters so the serving thread is finished with the receiver.
    served.Stop();
    EXPECT_EQ(served.receiver().Counters().restarts, 1);
    EXPECT_EQ(served.receiver().Device().nmeaInBaud, 4800);
  }
  // The closing brace above destroyed Served and with it the host; the link must be gone by then.
  struct stat st {};
  EXPECT_NE(lstat(options.ptyLink.c_str(), &st), 0) << "the link outlived the simulator";
}

TEST(Host, PseudoTerminalDropsWhatNobodyReads) {
  HostOptions options;
  options.pty = true;
  Served served(DefaultReceiverConfig(), options);
  ASSERT_TRUE(served.opened());
  Fd device(OpenDevice(served.host().PtyPath()));
  ASSERT_GE(device.get(), 0);
  std::string received;
  ASSERT_TRUE(ReadUntil(device.get(), "$GPGGA,", received));
  // Reading to the line end makes sure the whole time field is in `received`.
  ASSERT_TRUE(ReadUntil(device.get(), "\r\n", received));
  const int before = GgaSecondOfDay(received);
  // Closes the only reader, then sleeps past at least two one-second bursts.
  device.reset();
  std::this_thread::sleep_for(milliseconds(2500));
  device.reset(OpenDevice(served.host().PtyPath()));
  ASSERT_GE(device.get(), 0);
  received.clear();
  ASSERT_TRUE(ReadUntil(device.get(), "$GPGGA,", received));
  ASSERT_TRUE(ReadUntil(device.get(), "\r\n", received));
  // Two seconds went by unread; the first fix then is new, not left over.
  const int after = GgaSecondOfDay(received);
  // The modulo handles midnight: before 86399 and after 1 give (1 - 86399 + 86400) % 86400 = 2.
  EXPECT_GE((after - before + 86400) % 86400, 2) << received;
}

TEST(Host, TcpServesEachConnection) {
  HostOptions options;
  options.tcp = true;
  Served served(FastRestart(), options);
  ASSERT_TRUE(served.opened());
  ASSERT_GT(served.host().TcpPort(), 0);
  Fd first(ConnectLoopback(served.host().TcpPort()));
  Fd second(ConnectLoopback(served.host().TcpPort()));
  ASSERT_GE(first.get(), 0);
  ASSERT_GE(second.get(), 0);
  std::string onSecond;
  // The second connection already gets the stream before the first one sends anything.
  ASSERT_TRUE(ReadUntil(second.get(), "$GPGGA,", onSecond));
  HoldDialogue(first.get());
  // The receiver has one output: the other connection heard the answers too.
  ASSERT_TRUE(ReadUntil(second.get(), config::TxBaudRateLine(9600), onSecond)) << onSecond;
  EXPECT_NE(onSecond.find(config::ProductInfoEndLine()), std::string::npos);
  served.Stop();
  // Read after Stop, once the serving thread is finished.
  EXPECT_EQ(served.host().ConnectionsAccepted(), 2);
}

TEST(Host, TcpConnectionClosesAfterTheGivenTime) {
  HostOptions options;
  options.tcp = true;
  options.closeAfter = 1500;  // every window holds a whole-second burst
  Served served(DefaultReceiverConfig(), options);
  ASSERT_TRUE(served.opened());
  // A second round fails if the timer ran from host start rather than per connection: that
  // connection would close at once and come in under 1400 ms.
  for (int round = 0; round < 2; ++round) {
    const auto start = Clock::now();
    Fd link(ConnectLoopback(served.host().TcpPort()));
    ASSERT_GE(link.get(), 0);
    std::string received;
    bool closed = false;
    // The text is never sent, so this returns only on a close or on the wait running out.
    EXPECT_FALSE(ReadUntil(link.get(), "never sent", received, kWaitMs, &closed));
    EXPECT_TRUE(closed);
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 1400) << round;
    EXPECT_LT(elapsed, 4000) << round;
    EXPECT_NE(received.find("$GPGGA,"), std::string::npos) << round;
  }
}

// A bridge that drops its connections as the receiver restarts: the announcement
// arrives, then the connection closes; a connection made afterwards is served.
TEST(Host, TcpConnectionClosesRightAfterTheRestartAnnouncement) {
  // Each pass builds a fresh receiver and host, so the two runs share no state.
  for (bool closeOnRestart : {false, true}) {
    SCOPED_TRACE(closeOnRestart ? "closing" : "not closing");
    HostOptions options;
    options.tcp = true;
    options.closeOnRestart = closeOnRestart;
    Served served(FastRestart(), options);
    ASSERT_TRUE(served.opened());
    Fd link(ConnectLoopback(served.host().TcpPort()));
    ASSERT_GE(link.get(), 0);
    std::string received;
    ASSERT_TRUE(ReadUntil(link.get(), "$GPGGA,", received));
    ASSERT_TRUE(WriteAll(
        link.get(), test::DbgCommand({{config::kDbgNmeaInBaud, 5}, {config::kDbgNmeaOutBaud, 4}})));
    received.clear();
    bool closed = false;
    // True only if the report line arrives before any close.
    const bool reported =
        ReadUntil(link.get(), config::TxBaudRateLine(9600), received, kWaitMs, &closed);
    EXPECT_NE(received.find(config::SystemRestartLine()), std::string::npos) << received;
    EXPECT_EQ(closed, closeOnRestart) << received;
    EXPECT_EQ(reported, !closeOnRestart) << received;
    if (closeOnRestart) {
      // The stream ends exactly on the announcement: nothing after it reached the connection
      // before the close.
      EXPECT_EQ(received.substr(received.size() - config::SystemRestartLine().size()),
                config::SystemRestartLine())
          << "the announcement is the last line before the close";
      // After the close, a new connection still receives the report that follows the restart.
      Fd again(ConnectLoopback(served.host().TcpPort()));
      ASSERT_GE(again.get(), 0);
      std::string later;
      EXPECT_TRUE(ReadUntil(again.get(), config::TxBaudRateLine(9600), later)) << later;
    }
  }
}

// A receiver on USB that restarts: its device goes away right after the announcement
// and comes back as a new pseudo-terminal behind the same link, where the receiver
// answers with its new rates.
TEST(Host, PseudoTerminalHangsUpOnRestartAndComesBackBehindItsLink) {
  HostOptions options;
  options.pty = true;
  options.ptyLink = TempLinkPath();
  options.closeOnRestart = true;
  Served served(FastRestart(), options);
  ASSERT_TRUE(served.opened());
  Fd device(OpenDevice(options.ptyLink));
  ASSERT_GE(device.get(), 0);
  std::string received;
  ASSERT_TRUE(ReadUntil(device.get(), "$GPGGA,", received));
  ASSERT_TRUE(WriteAll(
      device.get(), test::DbgCommand({{config::kDbgNmeaInBaud, 5}, {config::kDbgNmeaOutBaud, 4}})));
  bool closed = false;
  // Expected to end because the terminal hung up, not because the text arrived.
  EXPECT_FALSE(ReadUntil(device.get(), "never sent", received, kWaitMs, &closed));
  EXPECT_TRUE(closed) << "the terminal hung up on the restart";
  // Closes this end of the old terminal before looking for the new one.
  device.reset();

  // The link, removed before the hang-up, leads to the new terminal once it is there
  // (which may have the old one's number again).
  const auto deadline = Clock::now() + milliseconds(kWaitMs);
  struct stat st {};
  // Polls every 10 ms for the link to reappear, bounded by kWaitMs.
  while (lstat(options.ptyLink.c_str(), &st) != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_EQ(lstat(options.ptyLink.c_str(), &st), 0) << "no terminal after the restart";
  device.reset(OpenDevice(options.ptyLink));
  ASSERT_GE(device.get(), 0);
  received.clear();
  ASSERT_TRUE(ReadUntil(device.get(), "$GPGGA,", received)) << "streams after the restart";
  // A fresh product-info request on the new terminal; its answer shows that the 4800 input rate
  // set before the restart stayed in effect.
  ASSERT_TRUE(WriteAll(device.get(), test::DbgCommand({{config::kDbgProductInfo, 1}})));
  EXPECT_TRUE(ReadUntil(device.get(), config::TxBaudRateLine(9600), received)) << received;
  EXPECT_NE(received.find(config::RxBaudRateLine(4800)), std::string::npos);
  served.Stop();
  EXPECT_EQ(served.receiver().Counters().restarts, 1);
}

TEST(Host, PseudoTerminalClosesAfterTheGivenTime) {
  HostOptions options;
  options.pty = true;
  options.ptyLink = TempLinkPath();
  // Elapsed time is measured from after the host started, so it runs a little short of 2500; hence
  // the lower bound of 2000.
  options.closeAfter = 2500;  // from switch-on: the bursts at 1 s and 2 s come through
  Served served(DefaultReceiverConfig(), options);
  ASSERT_TRUE(served.opened());
  const auto start = Clock::now();
  Fd device(OpenDevice(options.ptyLink));
  ASSERT_GE(device.get(), 0);
  std::string received;
  bool closed = false;
  EXPECT_FALSE(ReadUntil(device.get(), "never sent", received, kWaitMs, &closed));
  EXPECT_TRUE(closed);
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  EXPECT_GE(elapsed, 2000);
  EXPECT_LT(elapsed, 4500);
  EXPECT_NE(received.find("$GPGGA,"), std::string::npos);
  struct stat st {};
  EXPECT_NE(lstat(options.ptyLink.c_str(), &st), 0) << "the link outlived the device";
}

TEST(Host, PseudoTerminalHangsUpOnTheNthRequest) {
  HostOptions options;
  options.pty = true;
  // The second product-info request makes the terminal hang up.
  options.hangUpOnRequest = 2;
  options.tcp = true;  // keeps the host running once the terminal is gone
  Served served(DefaultReceiverConfig(), options);
  ASSERT_TRUE(served.opened());
  Fd device(OpenDevice(served.host().PtyPath()));
  ASSERT_GE(device.get(), 0);
  const std::string query = test::DbgCommand({{config::kDbgProductInfo, 1}});
  // The first request is answered.
  ASSERT_TRUE(WriteAll(device.get(), query));
  std::string received;
  ASSERT_TRUE(ReadUntil(device.get(), config::ProductInfoEndLine(), received)) << received;
  // The second hangs the terminal up before its answer.
  received.clear();
  ASSERT_TRUE(WriteAll(device.get(), query));
  bool closed = false;
  EXPECT_FALSE(ReadUntil(device.get(), config::ProductInfoEndLine(), received, kWaitMs, &closed));
  EXPECT_TRUE(closed) << "the terminal hung up";
  served.Stop();
  EXPECT_EQ(served.receiver().Counters().productInfoRequests, 2);
  // The receiver counts both answers even though the second never reached the terminal.
  EXPECT_EQ(served.receiver().Counters().answers, 2) << "answered inside, never sent";
}

TEST(Host, RunEndsAfterItsDuration) {
  HostOptions options;
  options.tcp = true;
  Receiver receiver(DefaultReceiverConfig());
  Host host(receiver, options);
  std::string error;
  ASSERT_TRUE(host.Open(error)) << error;
  const auto start = Clock::now();
  // Run is called on this thread and blocks for its full duration; 300 ms must pass, with a
  // generous upper bound.
  host.Run(300);
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 2000);
}

TEST(Host, RefusesAPortInUse) {
  HostOptions options;
  options.tcp = true;
  Receiver receiver(DefaultReceiverConfig());
  Host first(receiver, options);
  std::string error;
  ASSERT_TRUE(first.Open(error)) << error;
  // `first` is still open and holds the port while `second` tries to bind it; both share one
  // receiver, and Run is never called.
  options.tcpPort = first.TcpPort();
  Host second(receiver, options);
  EXPECT_FALSE(second.Open(error));
  // The error names the loopback address that could not be bound.
  EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
}

}  // namespace
}  // namespace pelyx::sim
