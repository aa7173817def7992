// What `pelyx monitor` shows: the reception summary laid out as lines of text for a
// terminal of a given size, and as one plain line for a pipe or a log. No terminal is
// needed here; the program draws these lines with ncurses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "receiver/reception_summary.h"

namespace pelyx::tools {

// What the monitor knows besides the summary.
struct MonitorStatus {
  std::string link;        // "/dev/ttyUSB0", "127.0.0.1:3333"
  std::string receiver;    // "PX-TEST-0042, firmware 4.1.12"
  double seconds = 0;      // listened since the receiver identified itself
  std::string shareWhere;  // "127.0.0.1:10110"; empty: not sharing
  uint64_t shareClients = 0;
  uint64_t shareDropped = 0;
};

enum class LineStyle { kNormal, kTitle, kHeading, kFailed };

struct ScreenLine {
  std::string text;  // at most the screen's width
  LineStyle style = LineStyle::kNormal;
};

struct MonitorScreen {
  std::vector<ScreenLine> lines;  // at most the screen's height
  int firstStation = 0;           // the scroll position used (clamped)
  int stationRows = 0;            // rows of the station list on screen
  int maxScroll = 0;              // the largest scroll position that shows something new
};

// The screen of `rows` x `cols` characters, the station list scrolled by `scroll` rows
// (clamped to what there is to show).
MonitorScreen LayoutMonitor(const receiver::ReceptionSummary& summary, const MonitorStatus& status,
                            int rows, int cols, int scroll);

// One plain line (without LF): elapsed time, per-channel counts and rates, stations,
// damaged input, the farthest station, the failing checks.
std::string PlainSummaryLine(const receiver::ReceptionSummary& summary,
                             const MonitorStatus& status);

// "01:02:03" for seconds elapsed.
std::string ElapsedText(double seconds);

}  // namespace pelyx::tools
