// pelyx monitor end to end against the simulated receiver: the full screen in tmux
// (send-keys, capture-pane), the plain lines when piped, the end of the link, and the
// share of the received lines with a loopback client. Every wait is bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/link/loopback_server.h"
#include "tests/tools/run_pelyx.h"
#include "tests/tools/served_receiver.h"

namespace pelyx::tools {
namespace {

using testing::ReadWholeFile;
using testing::ServedReceiver;
using testing::ShellQuoted;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Default bound in milliseconds for every wait in these tests, so a hung monitor fails a test
// instead of stalling it.
constexpr int kWaitMs = 30000;

// The condition is checked before each 50 ms sleep, so it runs at least once even with a zero
// timeout. False is returned only after a failed check at or past the deadline.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Each argument is shell-quoted, so a path or address with spaces stays one word when tmux runs
// the line through the shell.
std::string MonitorCommand(const std::vector<std::string>& args) {
  std::string command = ShellQuoted(PELYX_BINARY) + " monitor";
  for (const std::string& arg : args) command.append(" ").append(ShellQuoted(arg));
  return command;
}

// A tmux server of the test's own (its own socket, no configuration file) with one
// window running `command`, then printing "EXIT=<status>" and staying open.
class Tmux {
 public:
  // Checks that a tmux binary runs at all; the screen tests skip without one.
  static bool Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

  // The socket name joins the process id and a counter, so parallel test processes and successive
  // instances never reach the same tmux server. `echo EXIT=$?` prints the monitor's status, and
  // the sleep keeps the pane open so it can still be captured after the monitor ends.
  Tmux(int cols, int rows, const std::string& command)
      : socket_("pelyx-monitor-test-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter_++)) {
    const std::string script = command + "; echo EXIT=$?; sleep 120";
    // Started() is true only when both commands succeed. With the status line off, the pane gets
    // every one of the requested rows.
    started_ = Run("-f /dev/null new-session -d -s monitor -x " + std::to_string(cols) + " -y " +
                   std::to_string(rows) + " " + ShellQuoted(script)) &&
               Run("set-option -t monitor status off");
  }
  // Killing the server also ends the sleeping shell in the pane.
  ~Tmux() { Run("kill-server"); }

  bool Started() const { return started_; }
  // `keys` is passed unquoted, so tmux reads names such as Down, NPage or C-c as keys, and several
  // words as several keys.
  bool Keys(const std::string& keys) { return Run("send-keys -t monitor " + keys); }
  bool Resize(int cols, int rows) {
    return Run("resize-window -t monitor -x " + std::to_string(cols) + " -y " +
               std::to_string(rows));
  }
  // capture-pane -p prints the visible text of the pane. An empty string comes back when popen
  // fails.
  std::string Capture() const {
    std::string text;
    std::FILE* pipe = ::popen(("tmux -L " + socket_ + " capture-pane -p -t monitor").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
    return text;
  }
  // Waits until the pane shows something that `test` accepts; the last capture in `shown`.
  bool WaitForScreen(const std::function<bool(const std::string&)>& test, std::string& shown,
                     int timeoutMs = kWaitMs) const {
    return WaitFor(
        [&] {
          shown = Capture();
          return test(shown);
        },
        timeoutMs);
  }

 private:
  // All tmux output is discarded; success means exit status 0.
  bool Run(const std::string& arguments) const {
    return std::system(("tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
  }

  static inline int counter_ = 0;
  std::string socket_;
  bool started_ = false;
};

// The station list's position from its last line: "stations FIRST-LAST of TOTAL".
struct ListPosition {
  int first = 0;
  int last = 0;
  int total = 0;
};

// On no match `at` keeps its old value and false is returned, which keeps the wait loops polling.
bool FindListPosition(const std::string& screen, ListPosition& at) {
  static const std::regex pattern(R"(stations (\d+)-(\d+) of (\d+))");
  std::smatch match;
  if (!std::regex_search(screen, match, pattern)) return false;
  at = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
  return true;
}

// pelyx monitor with standard output on a pipe and standard error in a file.
class PipedMonitor {
 public:
  // The words are copied first so that argv can point into them. The child gets stdin from
  // /dev/null, stdout on the pipe and stderr in a file. It exits with 126 when that setup fails
  // and with 127 when execv returns. When pipe() fails, pid_ and out_ stay at -1.
  explicit PipedMonitor(const std::vector<std::string>& args)
      : errFile_(fs::temp_directory_path() / ("pelyx-monitor-err-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(counter_++))) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> words = {PELYX_BINARY, "monitor"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string err = errFile_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 ||
          ::dup2(errFd, 2) < 0) {
        ::_exit(126);
      }
      ::close(out[0]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent closes its copy of the write end above, so reads see end of file once the child's
    // end is closed.
    out_ = out[0];
  }
  // A monitor that Wait has not seen end is killed and reaped, so no child outlives the test. The
  // stderr file is removed in every case.
  ~PipedMonitor() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    fs::remove(errFile_);
  }

  // The next line of standard output (without LF); false at its end or after `timeoutMs`.
  bool ReadLine(std::string& line, int timeoutMs = kWaitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      const size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // SIGINT, the signal Ctrl-C sends from a terminal.
  void Interrupt() { ::kill(pid_, SIGINT); }

  // The exit status once the program has ended (-1 when it did not within `timeoutMs`
  // or did not exit normally).
  int Wait(int timeoutMs = kWaitMs) {
    WaitFor(
        [&] {
          int raw = 0;
          if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
          status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
          return true;
        },
        timeoutMs);
    return status_ == kRunning ? -1 : status_;
  }

  std::string Err() const { return ReadWholeFile(errFile_); }

 private:
  // -2 cannot be an exit code (0 to 255) or the -1 of an abnormal end, so it marks "not yet
  // reaped".
  static constexpr int kRunning = -2;
  static inline int counter_ = 0;
  fs::path errFile_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  int status_ = kRunning;
};

// The serial number gives the screen test a value to look for in the device summary.
sim::ReceiverConfig Receiver() {
  sim::ReceiverConfig config = sim::DefaultReceiverConfig();
  config.device.serialNumber = "PX-MON-0007";
  return config;
}

TEST(PelyxMonitor, TheScreenShowsTheSummaryScrollsFollowsTheSizeAndQuitsWithQ) {
  // Only this and the other screen tests need tmux; the piped tests run without it.
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  ServedReceiver served(Receiver());
  ASSERT_TRUE(served.opened());
  // Short enough that the six stations of the simulated sea do not all fit.
  Tmux tmux(100, 15, MonitorCommand({"--port", served.PtyPath(), "--position", "54.37,10.19"}));
  ASSERT_TRUE(tmux.Started());

  std::string screen;
  ListPosition at;
  ASSERT_TRUE(tmux.WaitForScreen(
      [&](const std::string& s) { return FindListPosition(s, at) && at.total == 6; }, screen))
      << screen;
  for (const char* shown : {"pelyx monitor", "PX-MON-0007", "firmwareVersion", "serialNumber",
                            "channelA", "channelB", "Channels  A ", "/min", "Types",
                            "Damaged   checksum 0", "Sectors", "(argument)", "MMSI", "q quits"}) {
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << " in\n" << screen;
  }
  // One row per station shown, each a station of the simulated sea.
  int shownStations = 0;
  for (const char* mmsi :
       {"219000431", "211004560", "002190100", "211555230", "244670910", "992191234"}) {
    // A station row is one that begins with the MMSI followed by two spaces, so an MMSI appearing
    // elsewhere does not count.
    if (screen.find(std::string("\n") + mmsi + "  ") != std::string::npos) ++shownStations;
  }
  EXPECT_EQ(shownStations, at.last - at.first + 1) << screen;
  EXPECT_EQ(at.first, 1);
  // At least two rows are hidden, so the first two Down presses must each move the list.
  ASSERT_LE(at.last + 2, at.total) << "the list must overflow for this test:\n" << screen;

  // Each key moves the first row shown from `first` to where `move` says, within 1 to
  // the first row of the last page (`lastFirst`); `page` rows are shown.
  struct Step {
    const char* key;
    std::function<int(int first, int page, int lastFirst)> move;
  };
  const Step steps[] = {
      {"Down", [](int f, int, int) { return f + 1; }},
      {"Down", [](int f, int, int) { return f + 1; }},
      {"Up", [](int f, int, int) { return f - 1; }},
      {"End", [](int, int, int last) { return last; }},
      {"Down", [](int f, int, int) { return f + 1; }},
      {"Home", [](int, int, int) { return 1; }},
      {"Up", [](int f, int, int) { return f - 1; }},
      {"NPage", [](int f, int page, int) { return f + page; }},
      {"PPage", [](int f, int page, int) { return f - page; }},
  };
  for (const Step& step : steps) {
    const int before = at.first;
    ASSERT_TRUE(tmux.Keys(step.key));
    int expected = 0;
    EXPECT_TRUE(tmux.WaitForScreen(
        [&](const std::string& s) {
          if (!FindListPosition(s, at)) return false;
          const int page = at.last - at.first + 1;
          const int lastFirst = at.total - page + 1;
          // Page and lastFirst come from each new capture, since the list reports its own extent.
          // `expected` is kept for the failure message.
          expected = std::clamp(step.move(before, page, lastFirst), 1, lastFirst);
          return at.first == expected;
        },
        screen, 5000))
        << step.key << " from row " << before << ": expected row " << expected << " first\n"
        << screen;
  }

  // Taller: every station fits; narrower: the lines are cut to the width.
  ASSERT_TRUE(tmux.Resize(100, 40));
  // At 40 rows every station fits, so the last row shown is the total.
  EXPECT_TRUE(tmux.WaitForScreen(
      [&](const std::string& s) { return FindListPosition(s, at) && at.last == at.total; }, screen,
      5000))
      << screen;
  // The ten leading spaces mark a continuation line, which appears once the items wrap.
  ASSERT_TRUE(tmux.Resize(60, 40));
  EXPECT_TRUE(tmux.WaitForScreen(
      [&](const std::string& s) {
        // The check items flow into more lines at 60 columns.
        return s.find("channelB") != std::string::npos &&
               s.find("firmwareVersion") != std::string::npos &&
               s.find("\n          ") != std::string::npos && FindListPosition(s, at);
      },
      screen, 5000))
      << screen;

  // The shell prints EXIT= only after the monitor has returned.
  ASSERT_TRUE(tmux.Keys("q"));
  EXPECT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) { return s.find("EXIT=") != std::string::npos; }, screen))
      << screen;
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  // The terminal is as it was: the full screen is gone.
  EXPECT_EQ(screen.find("MMSI"), std::string::npos) << screen;
}

TEST(PelyxMonitor, CtrlCEndsTheScreenWithStatus0) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  ServedReceiver served(Receiver());
  ASSERT_TRUE(served.opened());
  Tmux tmux(80, 24, MonitorCommand({"--tcp", served.TcpAddress()}));
  ASSERT_TRUE(tmux.Started());
  std::string screen;
  ASSERT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) { return s.find("Channels  A") != std::string::npos; }, screen))
      << screen;
  // tmux passes C-c to the pane, where the terminal turns it into SIGINT for the monitor. Ending
  // that way must still give status 0.
  ASSERT_TRUE(tmux.Keys("C-c"));
  ASSERT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) { return s.find("EXIT=") != std::string::npos; }, screen))
      << screen;
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Channels"), std::string::npos) << screen;
}

TEST(PelyxMonitor, ATerminalItCannotDriveGetsPlainLines) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  ServedReceiver served(Receiver());
  ASSERT_TRUE(served.opened());
  // With an unknown TERM the monitor falls back to the same plain status lines it writes to a
  // pipe.
  Tmux tmux(120, 24, "TERM=no-such-terminal " + MonitorCommand({"--port", served.PtyPath()}));
  ASSERT_TRUE(tmux.Started());
  std::string screen;
  EXPECT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) {
        return std::regex_search(
            s, std::regex(R"((^|\n)\d\d:\d\d:\d\d A \d+ .* stations \d+ damaged)"));
      },
      screen))
      << screen;
  ASSERT_TRUE(tmux.Keys("C-c"));
  EXPECT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) { return s.find("EXIT=0") != std::string::npos; }, screen))
      << screen;
}

TEST(PelyxMonitor, APortThatHangsUpRestoresTheTerminalAndEndsWithOneLine) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  sim::ReceiverConfig config = Receiver();
  // Makes the simulated receiver end the link on its own, so the monitor meets a hang-up while the
  // full screen is shown.
  config.faults.closeAfter = 5000;
  ServedReceiver served(config);
  ASSERT_TRUE(served.opened());
  Tmux tmux(100, 24, MonitorCommand({"--port", served.PtyPath()}));
  ASSERT_TRUE(tmux.Started());
  std::string screen;
  ASSERT_TRUE(tmux.WaitForScreen(
      [](const std::string& s) { return s.find("EXIT=") != std::string::npos; }, screen))
      << screen;
  // The message must be the last line before EXIT=1, printed after the full screen has been left,
  // so it stays visible.
  EXPECT_NE(screen.find("pelyx monitor: the port " + served.PtyPath() +
                        " hung up: the receiver's device went away\nEXIT=1"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("MMSI"), std::string::npos) << screen;
}

TEST(PelyxMonitor, PipedItPrintsOnePlainLinePerSecondAndCtrlCEndsIt) {
  ServedReceiver served(Receiver());
  ASSERT_TRUE(served.opened());
  PipedMonitor monitor({"--port", served.PtyPath()});
  // One plain line per report: time, then counts and per-minute rates for channels A and B, then
  // stations and damaged counts, then anything else.
  const std::regex plain(
      R"(\d\d:\d\d:\d\d A \d+ [-0-9.]+/min B \d+ [-0-9.]+/min stations \d+ damaged \d+.*)");
  for (int i = 0; i < 3; ++i) {
    std::string line;
    ASSERT_TRUE(monitor.ReadLine(line)) << monitor.Err();
    EXPECT_TRUE(std::regex_match(line, plain)) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << "no terminal codes in a pipe: " << line;
  }
  monitor.Interrupt();
  EXPECT_EQ(monitor.Wait(), 0);
  // An interrupt is a normal end: status 0 and nothing on stderr.
  EXPECT_EQ(monitor.Err(), "");
}

TEST(PelyxMonitor, TheEndOfTheLinkEndsItWithOneLineAndStatus1) {
  sim::ReceiverConfig config = Receiver();
  config.faults.closeAfter = 5000;
  ServedReceiver served(config);
  ASSERT_TRUE(served.opened());
  struct Row {
    std::vector<std::string> link;
    std::string message;
  };
  const Row rows[] = {
      {{"--port", served.PtyPath()},
       "the port " + served.PtyPath() + " hung up: the receiver's device went away"},
      {{"--tcp", served.TcpAddress()},
       "the Wi-Fi bridge at " + served.TcpAddress() + " closed the connection"},
  };
  // The same end is checked over both links: the pty hangs up, or the TCP peer closes.
  for (const Row& row : rows) {
    PipedMonitor monitor(row.link);
    std::string line;
    EXPECT_TRUE(monitor.ReadLine(line)) << "a line before the end: " << monitor.Err();
    // Draining stdout to end of file makes sure the process has finished writing before Wait.
    while (monitor.ReadLine(line)) {
    }
    EXPECT_EQ(monitor.Wait(), 1) << row.message;
    // stderr holds exactly one line, with the program-name prefix.
    EXPECT_EQ(monitor.Err(), "pelyx monitor: " + row.message + "\n");
  }
}

TEST(PelyxMonitor, TheShareServesTheReceivedLinesExactlyWhileMonitoring) {
  ServedReceiver served(Receiver());
  ASSERT_TRUE(served.opened());
  // The port is assumed to stay free until the monitor binds it.
  const int port = link::testing::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  PipedMonitor monitor({"--port", served.PtyPath(), "--share", std::to_string(port)});
  std::string line;
  ASSERT_TRUE(monitor.ReadLine(line)) << monitor.Err();
  // The first status line names the share address and port.
  EXPECT_NE(line.find("share 127.0.0.1:" + std::to_string(port) + " "), std::string::npos) << line;

  link::testing::Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Talk back, as a plotter may: nothing of it may reach the receiver.
  ASSERT_TRUE(link::testing::LoopbackServer::SendAll(client, "$ECAPB,hello receiver*00\r\n"));

  // A few seconds of traffic, in whole lines.
  std::string shared;
  // Reading stops only at 30 or more LFs with the data ending on an LF, so `shared` holds whole
  // lines and can be matched exactly.
  ASSERT_TRUE(WaitFor([&] {
    shared += link::testing::LoopbackServer::Read(client, 1 << 16, 100);
    return std::count(shared.begin(), shared.end(), '\n') >= 30 && shared.back() == '\n';
  })) << shared;
  const std::string written = served.Written();
  // The shared bytes must appear unchanged as one run in what the receiver sent, CR LF included.
  const size_t at = written.find(shared);
  ASSERT_NE(at, std::string::npos) << "not as the receiver sent it:\n" << shared;
  EXPECT_TRUE(at == 0 || written[at - 1] == '\n') << "starts within a line";
  EXPECT_NE(shared.find("!AIVDM"), std::string::npos);
  EXPECT_NE(shared.find("\r\n"), std::string::npos);

  monitor.Interrupt();
  EXPECT_EQ(monitor.Wait(), 0) << monitor.Err();
  // Only the monitor's own commands reached the receiver.
  EXPECT_EQ(served.Counters().ignoredLines, 0);
}

TEST(PelyxMonitor, RefusedArgumentsAndAPortInUseFailAtOnce) {
  // The listening server keeps its port taken, so sharing on it must fail.
  link::testing::LoopbackServer busy;
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Argument errors give status 2 and a failed share bind gives 1. Every row after the first names
  // a link, so the message is about the option under test rather than the missing link.
  const Row rows[] = {
      {{}, 2, "pelyx monitor: give one of --port DEVICE, --auto and --tcp HOST:PORT\n"},
      {{"--tcp", "127.0.0.1:1", "--position", "95,10"},
       2,
       "pelyx monitor: --position: LAT,LON in decimal degrees is needed, not '95,10'\n"},
      {{"--tcp", "127.0.0.1:1", "--share", "host:10110"},
       2,
       "pelyx monitor: --share: the address must be a dotted-decimal IPv4 address: 'host'\n"},
      {{"--tcp", "127.0.0.1:1", "--bogus"}, 2, "pelyx monitor: unknown option '--bogus'\n"},
      {{"--tcp", "127.0.0.1:1", "--share", std::to_string(busy.Port())},
       1,
       "pelyx monitor: cannot share on 127.0.0.1:" + std::to_string(busy.Port()) +
           ": address already in use\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"monitor"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const testing::RunResult r = testing::RunPelyx(args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_EQ(r.err, row.err);
    // Refused runs write nothing to stdout.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace pelyx::tools
