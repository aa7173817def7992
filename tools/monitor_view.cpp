/*
 * Turns a ReceptionSummary and a MonitorStatus into text without touching a terminal.
 * LayoutMonitor builds labelled sections, then a scrollable station list, for a screen of given
 * rows and columns; it cuts each line to the width and tags it with a LineStyle. Per-section
 * helpers make short item strings, and Flow packs them under a label padded to ten columns.
 * LayoutMonitor also returns the clamped scroll position, the visible station rows and the largest
 * scroll, which Screen::Draw stores back, so the scroll stays in range between calls.
 * PlainSummaryLine packs the main counts into one line.
 */
#include "tools/monitor_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pelyx::tools {

namespace {

using receiver::ReceptionSummary;

// Every label is padded or cut to this width so the items line up, and continuation lines are
// indented by it.
constexpr size_t kLabelWidth = 10;  // "Channels  "

// snprintf cuts any longer result to the 159 characters that fit the buffer.
std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Counts bytes; a non-positive cols never reaches here from LayoutMonitor, which returns first.
std::string Fit(std::string text, int cols) {
  if (text.size() > static_cast<size_t>(std::max(cols, 0))) text.resize(static_cast<size_t>(cols));
  return text;
}

// The class number of the target table as a word.
const char* ClassName(int stationClass) {
  // Codes 0 to 4 have words; any other value shows "?".
  switch (stationClass) {
    case 0:
      return "base";
    case 1:
      return "SAR";
    case 2:
      return "AtoN";
    case 3:
      return "A";
    case 4:
      return "B";
    default:
      return "?";
  }
}

// No rate shows "-/min"; 12.34 shows "12.3/min".
std::string Rate(const std::optional<double>& perMinute) {
  return perMinute ? Format("%.1f/min", *perMinute) : std::string("-/min");
}

// `items` after a label, packed into lines of `cols` characters; continuation lines
// are indented under the first item.
void Flow(std::vector<ScreenLine>& lines, const std::string& label,
          const std::vector<std::string>& items, int cols, LineStyle style = LineStyle::kNormal) {
  std::string line = label;
  line.resize(kLabelWidth, ' ');
  size_t onLine = 0;
  for (const std::string& item : items) {
    // The width includes the two-space separator. For example, with cols 40, a 36-character line
    // and a 5-character item give 36+2+5=43 > 40, so the item wraps.
    const size_t width = line.size() + (onLine > 0 ? 2 : 0) + item.size();
    // The first item of a line never wraps, so an item wider than the screen stands alone and Fit
    // cuts it.
    if (onLine > 0 && width > static_cast<size_t>(cols)) {
      lines.push_back({Fit(line, cols), style});
      line.assign(kLabelWidth, ' ');
      onLine = 0;
    }
    if (onLine > 0) line += "  ";
    line += item;
    ++onLine;
  }
  // At least one line is always pushed, even for no items: the bare label.
  lines.push_back({Fit(line, cols), style});
}

std::vector<std::string> CheckItems(const ReceptionSummary& s, bool& allPass) {
  std::vector<std::string> items;
  // With no check rows, allPass stays true and the Check row keeps the normal style.
  allPass = true;
  for (const receiver::CheckRow& row : s.check) {
    items.push_back(row.name + " " + row.value + (row.passes ? " ok" : " FAILED"));
    allPass = allPass && row.passes;
  }
  return items;
}

std::vector<std::string> ChannelItems(const ReceptionSummary& s) {
  std::vector<std::string> items;
  for (const receiver::ChannelCount& c : s.channels) {
    items.push_back(Format("%c %llu (%s)", c.channel, static_cast<unsigned long long>(c.messages),
                           Rate(c.perMinute).c_str()));
  }
  return items;
}

std::vector<std::string> TypeItems(const ReceptionSummary& s) {
  std::vector<std::string> items;
  for (const receiver::MessageTypeCount& t : s.types) {
    std::string item = Format("%d: %llu", t.type, static_cast<unsigned long long>(t.messages));
    // The rate appears only when the minutes are known and positive, which also avoids dividing by
    // zero. For example, 30 messages over 2.5 minutes give " (12.0/min)".
    if (s.minutes && *s.minutes > 0) {
      item += Format(" (%.1f/min)", static_cast<double>(t.messages) / *s.minutes);
    }
    items.push_back(item);
  }
  // Keeps the Types row from showing only its label.
  if (items.empty()) items.push_back("none yet");
  return items;
}

std::vector<std::string> DamageItems(const ReceptionSummary& s) {
  const auto n = [](uint64_t v) { return static_cast<unsigned long long>(v); };
  return {Format("checksum %llu", n(s.damaged.checksum)),
          Format("tooLong %llu", n(s.damaged.tooLong)),
          Format("incomplete %llu", n(s.damaged.incomplete)),
          Format("undecodable %llu", n(s.damaged.undecodable))};
}

std::string PositionText(const receiver::GeoPosition& p) {
  // The sign becomes the hemisphere letter: -33.86, 151.2 gives "33.8600 S 151.2000 E".
  return Format("%.4f %c %.4f %c", std::fabs(p.latitude), p.latitude < 0 ? 'S' : 'N',
                std::fabs(p.longitude), p.longitude < 0 ? 'W' : 'E');
}

std::vector<std::string> RangeItems(const ReceptionSummary& s) {
  std::vector<std::string> items;
  // Without an own position, the farthest station is not listed either.
  if (!s.ownPosition) return {"own position unknown (--position LAT,LON gives it)"};
  items.push_back("own " + PositionText(s.ownPosition->position) + " (" + s.ownPosition->source +
                  ")");
  if (s.farthest) {
    // The MMSI is padded to nine digits and the bearing to three whole degrees, so 5 degrees shows
    // "005".
    items.push_back(Format("farthest %09u %.1f NM at %03.0f deg", s.farthest->mmsi,
                           s.farthest->distanceNm, s.farthest->bearingDeg));
  }
  return items;
}

// Heard sectors only, "020-030 4.1": 36 columns of mostly nothing would say less.
std::vector<std::string> SectorItems(const ReceptionSummary& s) {
  std::vector<std::string> items;
  for (const receiver::Sector& sector : s.sectors) {
    if (!sector.maxRangeNm) continue;
    items.push_back(Format("%03d-%03d %.1f", sector.fromDeg, sector.toDeg, *sector.maxRangeNm));
  }
  // The count header is inserted after the loop, so items.size() counts only the heard sectors.
  items.insert(items.begin(), Format("%zu of %d heard, NM:", items.size(), receiver::kSectorCount));
  return items;
}

std::string StationRow(const receiver::StationSummary& st) {
  // Drops the first 11 characters: "2024-01-01 12:30:05" would leave "12:30:05".
  const std::string time = st.lastHeard.size() > 11 ? st.lastHeard.substr(11) : st.lastHeard;
  std::string row = Format("%09u  %-20.20s  %-4s  %6llu  %-8s", st.mmsi, st.name.c_str(),
                           ClassName(st.stationClass), static_cast<unsigned long long>(st.messages),
                           time.c_str());
  // The distance and bearing columns appear only when both are known.
  if (st.distanceNm && st.bearingDeg) {
    row += Format("  %7.1f  %3.0f", *st.distanceNm, *st.bearingDeg);
  }
  return row;
}

}  // namespace

std::string ElapsedText(double seconds) {
  // Negative time shows as zero, and fractions are dropped: 3723.9 gives "01:02:03". Hours do not
  // wrap, so 100 hours gives "100:00:00".
  const long total = std::max(0L, static_cast<long>(seconds));
  return Format("%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
}

MonitorScreen LayoutMonitor(const ReceptionSummary& s, const MonitorStatus& status, int rows,
                            int cols, int scroll) {
  MonitorScreen screen;
  std::vector<ScreenLine>& lines = screen.lines;
  // A non-positive size gives no lines and zero scroll values.
  if (rows <= 0 || cols <= 0) return screen;

  std::string title = "pelyx monitor  " + status.link;
  if (!status.receiver.empty()) title += "  " + status.receiver;
  title += "  " + ElapsedText(status.seconds);
  lines.push_back({Fit(title, cols), LineStyle::kTitle});
  bool allPass = true;
  const std::vector<std::string> checks = CheckItems(s, allPass);
  // One failing check colours the whole Check row.
  Flow(lines, "Check", checks, cols, allPass ? LineStyle::kNormal : LineStyle::kFailed);
  Flow(lines, "Channels", ChannelItems(s), cols);
  Flow(lines, "Types", TypeItems(s), cols);
  Flow(lines, "Damaged", DamageItems(s), cols);
  Flow(lines, "Range", RangeItems(s), cols);
  Flow(lines, "Sectors", SectorItems(s), cols);
  if (!status.shareWhere.empty()) {
    Flow(lines, "Share",
         {status.shareWhere,
          Format("%llu clients", static_cast<unsigned long long>(status.shareClients)),
          Format("%llu lines dropped", static_cast<unsigned long long>(status.shareDropped))},
         cols);
  }

  // The station list takes the rows left: a heading, the column titles, the stations
  // and a last line that tells where the list stands and which keys there are.
  const int stationCount = static_cast<int>(s.stations.size());
  const int fixed = static_cast<int>(lines.size());
  // Three rows are kept back for the heading, the column titles and the footer. For example, 24
  // rows with 9 fixed lines leave 12 list rows; with 30 stations, stationRows is 12 and maxScroll
  // is 18.
  const int listRows = std::max(0, rows - fixed - 3);
  screen.stationRows = std::min(listRows, stationCount);
  screen.maxScroll = std::max(0, stationCount - listRows);
  screen.firstStation = std::clamp(scroll, 0, screen.maxScroll);
  // With fewer than three rows left, the whole station section is left out.
  if (rows - fixed >= 3) {
    lines.push_back({Fit(Format("Stations %d, most recently heard first", stationCount), cols),
                     LineStyle::kHeading});
    lines.push_back(
        {Fit("MMSI       Name                  Cls   Msgs    Heard     Dist NM  Brg", cols),
         LineStyle::kHeading});
    for (int i = 0; i < screen.stationRows; ++i) {
      lines.push_back(
          {Fit(StationRow(s.stations[static_cast<size_t>(screen.firstStation + i)]), cols),
           LineStyle::kNormal});
    }
    while (static_cast<int>(lines.size()) < rows - 1) lines.push_back({});
    // "stations 13-24 of 30" when scrolled by 12. When the list has no rows but stations exist,
    // only the total is shown.
    const std::string where = stationCount == 0 ? std::string("no station heard yet")
                              : screen.stationRows == 0
                                  ? Format("%d stations", stationCount)
                                  : Format("stations %d-%d of %d", screen.firstStation + 1,
                                           screen.firstStation + screen.stationRows, stationCount);
    lines.push_back(
        {Fit(where + "   Up/Down PgUp/PgDn Home/End scroll   q quits", cols), LineStyle::kTitle});
  }
  // Cuts the lines to the height when the fixed sections alone outgrow the screen.
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(rows));
  return screen;
}

std::string PlainSummaryLine(const ReceptionSummary& s, const MonitorStatus& status) {
  std::string line = ElapsedText(status.seconds);
  for (const receiver::ChannelCount& c : s.channels) {
    line += Format(" %c %llu %s", c.channel, static_cast<unsigned long long>(c.messages),
                   Rate(c.perMinute).c_str());
  }
  line += Format(" stations %zu", s.stations.size());
  // The four damage counts are summed into one number.
  const uint64_t damaged =
      s.damaged.checksum + s.damaged.tooLong + s.damaged.incomplete + s.damaged.undecodable;
  line += Format(" damaged %llu", static_cast<unsigned long long>(damaged));
  if (s.farthest) {
    line += Format(" farthest %09u %.1f NM %03.0f deg", s.farthest->mmsi, s.farthest->distanceNm,
                   s.farthest->bearingDeg);
  }
  if (!status.shareWhere.empty()) {
    line += Format(" share %s %llu clients %llu dropped", status.shareWhere.c_str(),
                   static_cast<unsigned long long>(status.shareClients),
                   static_cast<unsigned long long>(status.shareDropped));
  }
  // When checks fail, their names are appended after "failing:".
  const std::vector<std::string> failed = s.FailedChecks();
  if (failed.empty()) {
    line += " checks pass";
  } else {
    line += " failing:";
    for (const std::string& name : failed) line += " " + name;
  }
  return line;
}

}  // namespace pelyx::tools
