// The monitor's layout without a terminal: every size fits, the station list scrolls
// within what there is, the rows say what the summary holds.
#include "tools/monitor_view.h"

#include <gtest/gtest.h>

#include <string>

namespace pelyx::tools {
namespace {

using receiver::ReceptionSummary;

// A summary of `stations` stations (MMSI 200000001 on, most recently heard first), the
// first of them 12.5 NM away at 95 degrees when `positioned`.
ReceptionSummary Summary(int stations, bool positioned) {
  ReceptionSummary s;
  // Two of the five check rows fail, gpsFix and channelB; the plain line is expected to name
  // exactly these two after "failing:".
  s.check = {{"firmwareVersion", "4.1.12", true},
             {"serialNumber", "PX-1", true},
             {"gpsFix", "Lost", false},
             {"channelA", "40", true},
             {"channelB", "0", false}};
  // Channel A's 40 messages over the 2.0 minutes set below give the 20.0/min the rows show; the
  // types hold no rate, yet type 1's 30 messages are expected as 30 / 2.0 = 15.0/min.
  s.channels = {{'A', 40, 20.0}, {'B', 0, 0.0}};
  s.types = {{1, 30}, {5, 10}};
  // Read in the order checksum, tooLong, incomplete, undecodable, as the expected row shows;
  // together they make the "damaged 6" of the plain line.
  s.damaged = {3, 1, 2, 0};
  s.minutes = 2.0;
  // Sector i spans i*10 to i*10+10 degrees, so sector 9 is 090-100, the one that holds the
  // 95-degree bearing below.
  for (int i = 0; i < receiver::kSectorCount; ++i) {
    s.sectors[static_cast<size_t>(i)].fromDeg = i * 10;
    s.sectors[static_cast<size_t>(i)].toDeg = i * 10 + 10;
  }
  // Expected as "54.3700 N 10.1900 W (argument)": the sign of the longitude turns into the
  // hemisphere letter.
  if (positioned) s.ownPosition = receiver::OwnPosition{{54.37, -10.19}, "argument"};
  for (int i = 0; i < stations; ++i) {
    receiver::StationSummary st;
    st.mmsi = 200000001 + static_cast<uint32_t>(i);
    st.name = "SHIP " + std::to_string(i + 1);
    st.stationClass = 3;
    st.messages = static_cast<uint64_t>(10 + i);
    // Only the last digit cycles, so stations 1 and 11 share a time; the rows are expected to show
    // the time of day alone, e.g. "12:00:00".
    st.lastHeard = "2026-05-01 12:00:0" + std::to_string(i % 10);
    // Only the first station is placed; it is also the heard sector's range and the farthest
    // station.
    if (positioned && i == 0) {
      st.distanceNm = 12.5;
      st.bearingDeg = 95.0;
      s.sectors[9].maxRangeNm = 12.5;
      s.sectors[9].mmsi = st.mmsi;
      s.farthest = receiver::Farthest{st.mmsi, 12.5, 95.0};
    }
    s.stations.push_back(st);
  }
  return s;
}

// 3723 seconds is 1 h 2 min 3 s, which the title and the plain line show as "01:02:03".
MonitorStatus Status() {
  MonitorStatus status;
  status.link = "/dev/ttyUSB0";
  status.receiver = "PX-1, firmware 4.1.12";
  status.seconds = 3723;
  return status;
}

// Each line ends in "\n", so searching for "\n" plus a text finds it only at the start of a row,
// and a text ending in "\n" only at a row's end.
std::string Joined(const MonitorScreen& screen) {
  std::string text;
  for (const ScreenLine& line : screen.lines) text += line.text + "\n";
  return text;
}

TEST(MonitorLayout, EverySizeFitsAndTheLastRowTellsWhereTheListStands) {
  const ReceptionSummary summary = Summary(30, true);
  struct Size {
    int rows;
    int cols;
  };
  // From nothing at all to a tall, narrow 100x30; no size may give more rows than it has or a row
  // wider than its columns.
  for (const Size size : {Size{0, 0}, Size{1, 1}, Size{3, 10}, Size{8, 40}, Size{24, 80},
                          Size{50, 200}, Size{100, 30}}) {
    const MonitorScreen screen = LayoutMonitor(summary, Status(), size.rows, size.cols, 0);
    const std::string where = std::to_string(size.rows) + "x" + std::to_string(size.cols);
    EXPECT_LE(screen.lines.size(), static_cast<size_t>(size.rows)) << where;
    for (const ScreenLine& line : screen.lines) {
      EXPECT_LE(line.text.size(), static_cast<size_t>(size.cols)) << where << ": " << line.text;
    }
    // Only at 24x80 and more is the full screen checked.
    if (size.rows >= 24 && size.cols >= 80) {
      // The whole screen is used, the key help on the last row.
      ASSERT_EQ(screen.lines.size(), static_cast<size_t>(size.rows)) << where;
      EXPECT_NE(screen.lines.back().text.find("q quits"), std::string::npos) << where;
      // rfind at position 0 tests that the last row begins with where the list stands, e.g.
      // "stations 1-12 of 30" when 12 station rows fit.
      EXPECT_EQ(screen.lines.back().text.rfind(
                    "stations 1-" + std::to_string(screen.stationRows) + " of 30", 0),
                0u)
          << where << ": " << screen.lines.back().text;
      EXPECT_GT(screen.stationRows, 0) << where;
    }
  }
}

TEST(MonitorLayout, TheStationListScrollsWithinWhatThereIs) {
  constexpr int kStations = 20;
  const ReceptionSummary summary = Summary(kStations, false);
  // The page, the rows left for stations at 24x80, must be fewer than the 20 stations so there is
  // something to scroll; the furthest scroll is then 20 - page.
  const MonitorScreen full = LayoutMonitor(summary, Status(), 24, 80, 0);
  const int page = full.stationRows;
  ASSERT_GT(page, 2);
  ASSERT_LT(page, kStations);
  EXPECT_EQ(full.maxScroll, kStations - page);
  struct Row {
    int scroll;
    int first;
  };
  // Each pair is a requested scroll and the first station expected: -5 clamps to 0 and anything
  // past 20 - page clamps to it, e.g. with a page of 12 both 9 and 1000 start at index 8.
  for (const Row row : {Row{-5, 0}, Row{0, 0}, Row{1, 1}, Row{kStations - page, kStations - page},
                        Row{kStations - page + 1, kStations - page}, Row{1000, kStations - page}}) {
    const MonitorScreen screen = LayoutMonitor(summary, Status(), 24, 80, row.scroll);
    EXPECT_EQ(screen.firstStation, row.first) << row.scroll;
    const std::string text = Joined(screen);
    // The first station shown and the one before it (scrolled away).
    const std::string first = std::to_string(200000001 + row.first);
    // A station row begins with the MMSI, two blanks and the name; index 0 is MMSI 200000001,
    // "SHIP 1".
    EXPECT_NE(text.find("\n" + first + "  SHIP " + std::to_string(row.first + 1)),
              std::string::npos)
        << row.scroll << "\n"
        << text;
    if (row.first > 0) {
      // 200000000 + first is the MMSI of the station just above the first one shown; once scrolled
      // away it must appear nowhere.
      EXPECT_EQ(text.find(std::to_string(200000000 + row.first)), std::string::npos) << text;
    }
    // The footer counts from one: scrolled to index 3 with a page of 12 it reads "stations 4-15 of
    // 20".
    EXPECT_NE(text.find("stations " + std::to_string(row.first + 1) + "-" +
                        std::to_string(row.first + page) + " of " + std::to_string(kStations)),
              std::string::npos)
        << text;
  }
  // All fit: nothing to scroll.
  const MonitorScreen tall = LayoutMonitor(summary, Status(), 60, 80, 5);
  // With 60 rows all 20 stations fit, so even a requested scroll of 5 leaves the list at its
  // start.
  EXPECT_EQ(tall.maxScroll, 0);
  EXPECT_EQ(tall.firstStation, 0);
  EXPECT_EQ(tall.stationRows, kStations);
}

TEST(MonitorLayout, TheRowsShowTheSummary) {
  const MonitorScreen screen = LayoutMonitor(Summary(2, true), Status(), 30, 120, 0);
  const std::string text = Joined(screen);
  // The SHIP 2 row ends in "\n": an unplaced station shows no distance or bearing after its time.
  for (const char* shown : {
           "pelyx monitor  /dev/ttyUSB0  PX-1, firmware 4.1.12  01:02:03",
           "firmwareVersion 4.1.12 ok",
           "gpsFix Lost FAILED",
           "channelB 0 FAILED",
           "Channels  A 40 (20.0/min)  B 0 (0.0/min)",
           "Types     1: 30 (15.0/min)  5: 10 (5.0/min)",
           "Damaged   checksum 3  tooLong 1  incomplete 2  undecodable 0",
           "own 54.3700 N 10.1900 W (argument)",
           "farthest 200000001 12.5 NM at 095 deg",
           "Sectors   1 of 36 heard, NM:  090-100 12.5",
           "Stations 2, most recently heard first",
           "200000001  SHIP 1                A         10  12:00:00     12.5   95",
           "200000002  SHIP 2                A         11  12:00:01\n",
       }) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  }
  // A failing check colours the check rows.
  EXPECT_EQ(screen.lines[1].style, LineStyle::kFailed);
  // Row 0 is the title row; row 1, checked above, is the first check row.
  EXPECT_EQ(screen.lines[0].style, LineStyle::kTitle);

  const std::string unknown = Joined(LayoutMonitor(Summary(1, false), Status(), 30, 120, 0));
  EXPECT_NE(unknown.find("own position unknown"), std::string::npos) << unknown;
  // Without an own position no sector has a range, so none of the 36 counts as heard and no
  // farthest station is shown.
  EXPECT_NE(unknown.find("0 of 36 heard"), std::string::npos) << unknown;
  EXPECT_EQ(unknown.find("farthest"), std::string::npos) << unknown;
  const std::string none = Joined(LayoutMonitor(Summary(0, false), Status(), 30, 120, 0));
  // With no stations the list shows a notice instead of rows.
  EXPECT_NE(none.find("no station heard yet"), std::string::npos) << none;
}

TEST(MonitorLayout, ThePlainLineSaysItAllOnOneLine) {
  MonitorStatus status = Status();
  struct Row {
    bool positioned;
    bool shared;
    const char* expected;
  };
  // Sharing adds the address with its client and dropped counts, and the farthest station appears
  // only when the summary has one.
  const Row rows[] = {
      {false, false,
       "01:02:03 A 40 20.0/min B 0 0.0/min stations 3 damaged 6 failing: gpsFix channelB"},
      {true, true,
       "01:02:03 A 40 20.0/min B 0 0.0/min stations 3 damaged 6 farthest 200000001 12.5 NM 095 "
       "deg share 127.0.0.1:10110 2 clients 7 dropped failing: gpsFix channelB"},
  };
  for (const Row& row : rows) {
    // An empty shareWhere leaves the share part out, even with client and dropped counts set.
    status.shareWhere = row.shared ? "127.0.0.1:10110" : "";
    status.shareClients = 2;
    status.shareDropped = 7;
    EXPECT_EQ(PlainSummaryLine(Summary(3, row.positioned), status), row.expected);
  }
  // All checks passing gives "checks pass"; an unknown duration and unknown channel rates show as
  // "-/min". The damaged count of 6 still comes from Summary.
  ReceptionSummary passing = Summary(0, false);
  for (receiver::CheckRow& row : passing.check) row.passes = true;
  passing.minutes.reset();
  passing.channels = {{'A', 0, std::nullopt}, {'B', 0, std::nullopt}};
  status.shareWhere = "";
  EXPECT_EQ(PlainSummaryLine(passing, status),
            "01:02:03 A 0 -/min B 0 -/min stations 0 damaged 6 checks pass");
}

TEST(MonitorLayout, ElapsedTimeInHoursMinutesAndSeconds) {
  struct Row {
    double seconds;
    const char* text;
  };
  // A negative time shows as zero, fractions of a second are dropped (59.99 gives 00:00:59), and
  // hours do not wrap: 360061 s is 100:01:01.
  for (const Row row : {Row{-3, "00:00:00"}, Row{0.9, "00:00:00"}, Row{59.99, "00:00:59"},
                        Row{3600, "01:00:00"}, Row{360000 + 61, "100:01:01"}}) {
    EXPECT_EQ(ElapsedText(row.seconds), row.text) << row.seconds;
  }
}

}  // namespace
}  // namespace pelyx::tools
