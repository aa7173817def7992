#include "tools/monitor.h"

#include <curses.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/line_share.h"
#include "receiver/reception_summary.h"
#include "tools/command_options.h"
#include "tools/device_session.h"
#include "tools/monitor_view.h"

// ncurses keeps what a failed newterm() set up for the terminal (a terminal it cannot
// drive ends the screen before it starts): the leak checker of a sanitizer build is told
// that this block is the library's own, so the program's exit status stays its own.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo.so\nleak:libncurses.so\nleak:libncursesw.so\n";
}
#endif

namespace pelyx::tools {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr milliseconds kRefresh{1000};
// How long the loop runs the session between looks at the keyboard.
constexpr milliseconds kKeyPoll{50};

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
  stopRequested = 1;
}

struct MonitorOptions {
  std::optional<LinkTarget> link;
  std::optional<receiver::GeoPosition> position;
  std::optional<link::ShareAddress> share;
};

bool ParseMonitorOptions(std::span<const char* const> args, MonitorOptions& options,
                         std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    OptionRead read = ReadLinkOption(args, i, options.link, error);
    if (read == OptionRead::kOther) read = ReadPositionOption(args, i, options.position, error);
    if (read == OptionRead::kRefused) return false;
    if (read == OptionRead::kRead) continue;
    const std::string_view arg = args[i];
    if (arg != "--share") {
      error = UnknownOption(arg);
      return false;
    }
    std::string_view text;
    if (!OptionValue(args, i, text, error)) return false;
    link::ShareAddress where;
    if (!link::ParseShareAddress(text, where, error)) return false;
    options.share = where;
  }
  return LinkGiven(options.link, error);
}

// What the link is called on screen.
std::string LinkName(const LinkTarget& target) {
  switch (target.kind) {
    case LinkTarget::Kind::kPort:
      return target.named;
    case LinkTarget::Kind::kAuto:
      return "auto";
    case LinkTarget::Kind::kTcp:
      return target.address + ":" + target.tcpPort;
  }
  return "";
}

// The full-screen view: ncurses while the object lives.
class Screen {
 public:
  // Nothing when the terminal cannot be driven (an unknown TERM): plain lines then.
  static std::unique_ptr<Screen> Open(std::FILE* out) {
    SCREEN* screen = newterm(nullptr, out, stdin);
    if (screen == nullptr) return nullptr;
    return std::unique_ptr<Screen>(new Screen(screen));
  }
  ~Screen() {
    endwin();
    delscreen(screen_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Handles the keys waiting; false when the user quits.
  bool Keys(bool& redraw) {
    for (int key = getch(); key != ERR; key = getch()) {
      const int page = std::max(1, stationRows_);
      switch (key) {
        case 'q':
        case 'Q':
          return false;
        case KEY_UP:
          --scroll_;
          break;
        case KEY_DOWN:
          ++scroll_;
          break;
        case KEY_PPAGE:
          scroll_ -= page;
          break;
        case KEY_NPAGE:
          scroll_ += page;
          break;
        case KEY_HOME:
          scroll_ = 0;
          break;
        case KEY_END:
          scroll_ = maxScroll_;
          break;
        case KEY_RESIZE:
          break;
        default:
          continue;
      }
      scroll_ = std::clamp(scroll_, 0, maxScroll_);
      redraw = true;
    }
    return true;
  }

  void Draw(const receiver::ReceptionSummary& summary, const MonitorStatus& status) {
    int rows = 0;
    int cols = 0;
    getmaxyx(stdscr, rows, cols);
    const MonitorScreen screen = LayoutMonitor(summary, status, rows, cols, scroll_);
    scroll_ = screen.firstStation;
    maxScroll_ = screen.maxScroll;
    stationRows_ = screen.stationRows;
    erase();
    for (size_t y = 0; y < screen.lines.size(); ++y) {
      const ScreenLine& line = screen.lines[y];
      const attr_t attr = line.style == LineStyle::kTitle     ? A_REVERSE
                          : line.style == LineStyle::kHeading ? A_BOLD
                          : line.style == LineStyle::kFailed && has_colors()
                              ? static_cast<attr_t>(COLOR_PAIR(1))
                              : A_NORMAL;
      if (attr != A_NORMAL) attron(attr);
      mvaddnstr(static_cast<int>(y), 0, line.text.c_str(), cols);
      if (line.style == LineStyle::kTitle) {
        // The bar spans the width.
        for (int x = static_cast<int>(line.text.size()); x < cols; ++x)
          mvaddch(static_cast<int>(y), x, ' ');
      }
      if (attr != A_NORMAL) attroff(attr);
    }
    refresh();
  }

 private:
  explicit Screen(SCREEN* screen) : screen_(screen) {
    set_term(screen_);
    cbreak();  // keys at once; Ctrl+C still interrupts
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    curs_set(0);
    if (has_colors()) {
      start_color();
      use_default_colors();
      init_pair(1, COLOR_RED, -1);
    }
  }

  SCREEN* screen_;
  int scroll_ = 0;
  int maxScroll_ = 0;
  int stationRows_ = 0;
};

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait ends at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int RunMonitor(std::span<const char* const> args, link::PortEnumerator& ports, std::FILE* out,
               std::FILE* err) {
  MonitorOptions options;
  std::string error;
  if (!ParseMonitorOptions(args, options, error)) {
    std::fprintf(err, "pelyx monitor: %s\n", error.c_str());
    return kRefused;
  }
  // The share listens before the receiver is connected: a port in use fails at once.
  std::unique_ptr<link::LineShare> share;
  if (options.share) {
    share = std::make_unique<link::LineShare>();
    if (!share->Listen(*options.share, error)) {
      std::fprintf(err, "pelyx monitor: %s\n", error.c_str());
      return kFailed;
    }
  }
  DeviceSession session(ports);
  if (share) {
    session.SetByteTap([&share](receiver::Link, std::string_view bytes) { share->Feed(bytes); });
  }
  // The counts cover everything the link delivered, from its opening.
  const Clock::time_point started = Clock::now();
  if (!session.Connect(*options.link)) {
    std::fprintf(err, "pelyx monitor: %s\n", session.Error().c_str());
    return kFailed;
  }

  // From here on q, Ctrl+C and the end of the terminal end the monitor in order; before,
  // Ctrl+C ends the program as in the other commands.
  stopRequested = 0;
  InstallStopHandlers();
  MonitorStatus status;
  status.link = LinkName(*options.link);
  status.receiver =
      std::string(session.Info().serialNumber) + ", firmware " + session.Info().firmwareVersion;
  if (share) status.shareWhere = share->Where();
  auto summarize = [&] {
    status.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (share) {
      status.shareClients = share->ClientCount();
      status.shareDropped = share->DroppedLines();
    }
    receiver::SummaryInput input;
    input.product = &session.Info();
    input.minutes = status.seconds / 60.0;
    input.position = options.position;
    input.nmea2000Status = session.Nmea2000Status();
    input.wifiStatus = session.WifiStatus();
    return receiver::Summarize(session.Core(), input);
  };

  std::unique_ptr<Screen> screen;
  if (::isatty(::fileno(out)) == 1) screen = Screen::Open(out);
  Clock::time_point nextRefresh = Clock::now();
  bool linkEnded = false;
  while (stopRequested == 0) {
    bool redraw = false;
    if (screen && !screen->Keys(redraw)) break;
    const Clock::time_point now = Clock::now();
    if (now >= nextRefresh || redraw) {
      const receiver::ReceptionSummary summary = summarize();
      if (screen) {
        screen->Draw(summary, status);
      } else {
        std::fprintf(out, "%s\n", PlainSummaryLine(summary, status).c_str());
        std::fflush(out);
      }
      if (now >= nextRefresh) {
        nextRefresh += kRefresh;
        if (nextRefresh <= now) nextRefresh = now + kRefresh;
      }
    }
    // Short spans: a key, Ctrl+C and the next refresh are seen at once.
    const milliseconds untilRefresh =
        std::chrono::duration_cast<milliseconds>(nextRefresh - Clock::now()) + milliseconds(1);
    if (!session.Listen(std::clamp(untilRefresh, milliseconds(1), kKeyPoll))) {
      linkEnded = true;
      break;
    }
  }
  screen.reset();  // the terminal as it was, before anything is printed
  if (linkEnded) {
    std::fprintf(err, "pelyx monitor: %s\n", session.Error().c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace pelyx::tools
