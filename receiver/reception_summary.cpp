/*
 * Turns a ReceiverCore's state into a ReceptionSummary: check rows judged by EvaluateSystemCheck,
 * per-channel counts and rates, heard message types, damage counts, and every station with its
 * distance and bearing from the own position. Great-circle helpers give distance and bearing, and
 * each station visited updates its bearing sector and the farthest entry. UtcSpan is a line
 * consumer that reads the intake's result after each line and adds up the span of the GNSS UTC
 * times.
 */
#include "receiver/reception_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "receiver/system_check.h"

namespace pelyx::receiver {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Strips spaces at both ends and one leading '+', which from_chars does not accept. It then
// rejects empty text, trailing characters, NaN, infinity and magnitudes over limit. Example: "
// +52.5 " gives 52.5, while "52.5x" fails because ptr stops before end.
bool ParseDegrees(std::string_view text, double limit, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && std::isfinite(value) && std::fabs(value) <= limit;
}

// A station's reported position, when it has one (91/181 mean not available).
std::optional<GeoPosition> TargetPosition(const ais::AisTarget& t) {
  // The negated comparisons also reject NaN, since every comparison with NaN is false; 91 and 181
  // fall outside the ranges and give nullopt.
  if (!(std::fabs(t.latitude) <= 90.0f) || !(std::fabs(t.longitude) <= 180.0f)) {
    return std::nullopt;
  }
  return GeoPosition{t.latitude, t.longitude};
}

std::string TrimmedName(const char (&name)[21]) {
  // strnlen bounds the read to the 21 characters, so an unterminated name is taken whole. Trailing
  // '@' padding and spaces are dropped: "ALPHA@@@ " becomes "ALPHA".
  std::string text(name, strnlen(name, sizeof name));
  while (!text.empty() && (text.back() == '@' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string StampText(const LocalTime& t) {
  // 32 bytes hold the 19-character stamp; snprintf truncates rather than overruns if a field
  // prints wider.
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// The own ship's position from the receiver's own fix.
std::optional<GeoPosition> GnssPosition(const GnssStore& gnss) {
  // A positionValid of 0 means no fix; the range checks also reject NaN coordinates.
  if (gnss.positionValid == 0 || !(std::fabs(gnss.latitude) <= 90.0f) ||
      !(std::fabs(gnss.longitude) <= 180.0f)) {
    return std::nullopt;
  }
  return GeoPosition{gnss.latitude, gnss.longitude};
}

void AddCheckRows(const ReceiverCore& core, const config::ProductInfo& product,
                  const SummaryInput& input, std::vector<CheckRow>& rows) {
  const GnssStore& gnss = core.Stores().gnss;
  const ais::ReceptionCounters& counters = core.Reception();
  const SystemCheckTexts texts = EvaluateSystemCheck(product, gnss, counters);
  // A row passes exactly when the system check chose the check image for it, so these rows agree
  // with the page.
  auto passes = [&](int row) { return texts.images[static_cast<size_t>(row)] == kImageCheck; };
  rows.push_back({"firmwareVersion", texts.firmwareVersion, passes(kRowFirmware)});
  rows.push_back({"serialNumber", texts.serialNumber, passes(kRowSerial)});
  rows.push_back({"gpsFix", texts.gps, passes(kRowGps)});
  // The NMEA 2000 and Wi-Fi rows appear only with a daughter board, and their values are the
  // status texts passed in, not the check texts.
  if (product.daughterBoard) {
    rows.push_back({"nmea2000", input.nmea2000Status, passes(kRowNmea2k)});
    rows.push_back({"wifi", input.wifiStatus, passes(kRowWiFi)});
  }
  // The page's reception row, per channel: at least one message on each.
  rows.push_back({"channelA", texts.receivedA, counters.channelA > 0});
  rows.push_back({"channelB", texts.receivedB, counters.channelB > 0});
}

}  // namespace

bool ParsePosition(std::string_view text, GeoPosition& position) {
  // Splits at the first comma; a second comma stays in the longitude part, which ParseDegrees
  // rejects as trailing text. position is written only when both halves parse, so a failure leaves
  // it untouched.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  GeoPosition p;
  if (!ParseDegrees(text.substr(0, comma), 90.0, p.latitude) ||
      !ParseDegrees(text.substr(comma + 1), 180.0, p.longitude)) {
    return false;
  }
  position = p;
  return true;
}

double DistanceNm(const GeoPosition& from, const GeoPosition& to) {
  const double lat1 = from.latitude * kRadiansPerDegree;
  const double lat2 = to.latitude * kRadiansPerDegree;
  const double dLat = lat2 - lat1;
  const double dLon = (to.longitude - from.longitude) * kRadiansPerDegree;
  // a is the haversine of the central angle; clamping sqrt(a) to 1 keeps asin in its domain when
  // rounding lifts it slightly above 1 near antipodal points. Example: 0,0 to 0,1 gives an angle
  // of 1 degree, about 60.04 nm.
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(a)));
}

double InitialBearingDeg(const GeoPosition& from, const GeoPosition& to) {
  const double lat1 = from.latitude * kRadiansPerDegree;
  const double lat2 = to.latitude * kRadiansPerDegree;
  const double dLon = (to.longitude - from.longitude) * kRadiansPerDegree;
  const double y = std::sin(dLon) * std::cos(lat2);
  const double x =
      std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  // atan2 returns -180 to 180 degrees, and negatives wrap by adding 360: due west, from 0,0 to
  // 0,-1, gives -90 and then 270.
  double bearing = std::atan2(y, x) / kRadiansPerDegree;
  if (bearing < 0) bearing += 360.0;
  // A bearing a hair below 0 can round up to exactly 360.
  if (bearing >= 360.0) bearing -= 360.0;
  return bearing;
}

uint64_t ReceptionSummary::Messages() const {
  uint64_t sum = 0;
  for (const ChannelCount& c : channels) sum += c.messages;
  return sum;
}

std::vector<std::string> ReceptionSummary::FailedChecks() const {
  std::vector<std::string> failed;
  for (const CheckRow& row : check) {
    if (!row.passes) failed.push_back(row.name);
  }
  return failed;
}

ReceptionSummary Summarize(const ReceiverCore& core, const SummaryInput& input) {
  ReceptionSummary s;
  s.minutes = input.minutes;
  // Without product information a default-constructed ProductInfo is judged, so the check rows are
  // still produced.
  const config::ProductInfo unknown{};
  AddCheckRows(core, input.product != nullptr ? *input.product : unknown, input, s.check);

  const ais::ReceptionCounters& counters = core.Reception();
  for (auto [channel, count] : {std::pair{'A', counters.channelA}, {'B', counters.channelB}}) {
    // Negative counters are clamped to 0 before widening, so a negative int32 never turns into a
    // huge uint64. A rate is given only for positive minutes: 300 messages over 5 minutes gives
    // 60.
    ChannelCount c{channel, static_cast<uint64_t>(std::max<int32_t>(count, 0)), std::nullopt};
    if (input.minutes && *input.minutes > 0) {
      c.perMinute = static_cast<double>(c.messages) / *input.minutes;
    }
    s.channels.push_back(c);
  }
  const ais::AisDecoder& decoder = core.Ais();
  // Types are visited from 1 to 24, so types comes out ascending and holds only nonzero counts.
  for (int type = 1; type <= 24; ++type) {
    if (uint64_t n = decoder.TypeCount(type); n > 0) s.types.push_back({type, n});
  }
  s.damaged = core.Damage();

  // A user-given position wins over the receiver's fix; with neither, ownPosition stays empty and
  // no distances or sectors are filled.
  if (input.position) {
    s.ownPosition = OwnPosition{*input.position, "argument"};
  } else if (auto own = GnssPosition(core.Stores().gnss)) {
    s.ownPosition = OwnPosition{*own, "gnss"};
  }

  for (int i = 0; i < kSectorCount; ++i) {
    // Sector i covers i*10 to (i+1)*10 degrees, so sector 3 is 30 to 40.
    s.sectors[static_cast<size_t>(i)].fromDeg = i * kSectorWidthDeg;
    s.sectors[static_cast<size_t>(i)].toDeg = (i + 1) * kSectorWidthDeg;
  }

  // Slot 0 is the own ship; every other slot in use is a station heard.
  const ais::TargetTable& table = core.Targets();
  // Pairs of heard order and slot; slot 0 is skipped and unused slots (mmsi 0) are left out.
  std::vector<std::pair<uint64_t, int>> order;
  for (int slot = 1; slot < table.count(); ++slot) {
    if (table[slot].mmsi != 0) order.emplace_back(decoder.HeardOrder(slot), slot);
  }
  // Sorting the pairs descending puts the highest heard order first; equal orders fall back to the
  // higher slot.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
  s.stations.reserve(order.size());
  for (const auto& [heard, slot] : order) {
    const ais::AisTarget& t = table[slot];
    StationSummary st;
    st.mmsi = t.mmsi;
    st.name = TrimmedName(t.name);
    st.stationClass = t.stationClass;
    st.messages = static_cast<uint64_t>(t.vdmCount) + t.vdoCount;
    st.lastHeard = StampText(t.lastHeard);
    st.position = TargetPosition(t);
    if (st.position && s.ownPosition) {
      const double distance = DistanceNm(s.ownPosition->position, *st.position);
      const double bearing = InitialBearingDeg(s.ownPosition->position, *st.position);
      st.distanceNm = distance;
      st.bearingDeg = bearing;
      // A bearing in [0, 360) gives an index from 0 to 35, and the clamp holds the edges: 45 gives
      // 4 and 359.9 gives 35.
      const int index =
          std::clamp(static_cast<int>(bearing / kSectorWidthDeg), 0, kSectorCount - 1);
      Sector& sector = s.sectors[static_cast<size_t>(index)];
      // Strictly greater keeps the first station visited at a tied distance, which after the sort
      // is the one heard more recently.
      if (!sector.maxRangeNm || distance > *sector.maxRangeNm) {
        sector.maxRangeNm = distance;
        sector.mmsi = t.mmsi;
      }
      if (!s.farthest || distance > s.farthest->distanceNm) {
        s.farthest = Farthest{t.mmsi, distance, bearing};
      }
    }
    s.stations.push_back(std::move(st));
  }
  return s;
}

// Reads the intake's result for the line that just passed, which is ready because consumers run
// after the intake. Only decoded '$' sentences count; out-of-range fields are skipped, and second
// 60 is allowed.
void UtcSpan::TakeLine(std::string_view /*line*/) {
  const SentenceIntake& intake = core_.Intake();
  if (!intake.LastDecoded() || intake.IntakeRecord().startChar != '$') return;
  const GnssStore& gnss = core_.Stores().gnss;
  if (gnss.utcHour > 23 || gnss.utcMinute > 59 || gnss.utcSecond > 60 || gnss.utcHundredths > 99) {
    return;
  }
  constexpr int kDay = 24 * 3600 * 100;
  constexpr int kLongestStep = 6 * 3600 * 100;
  // The time as hundredths of the day: 12:30:15.50 gives ((12*60+30)*60+15)*100+50 = 4501550.
  const int now =
      ((gnss.utcHour * 60 + gnss.utcMinute) * 60 + gnss.utcSecond) * 100 + gnss.utcHundredths;
  // The first valid time only sets the reference, so there is no span yet.
  if (last_ < 0) {
    last_ = now;
    return;
  }
  int step = now - last_;
  // Across midnight, 23:59:59.00 (8639900) to 00:00:01.00 (100) gives 100-8639900+8640000 = 200
  // hundredths.
  if (step < 0) step += kDay;  // past midnight
  if (step == 0) return;
  // Up to six hours forward is added. From six to eighteen hours only moves the reference.
  // Eighteen hours or more means a time within six hours before the last one, and it is ignored.
  if (step <= kLongestStep) {
    total_ += step;
    moved_ = true;
    last_ = now;
  } else if (step < kDay - kLongestStep) {
    last_ = now;  // a gap in the recording: it goes on from here
  }
  // Otherwise a late or stale time, a little before the last one: nothing changes.
}

std::optional<double> UtcSpan::Minutes() const {
  // moved_ is set only once a forward step was added, so one time or repeats of it give none; a
  // total of 6000 hundredths gives 1.0 minute.
  if (!moved_) return std::nullopt;
  return static_cast<double>(total_) / (100.0 * 60.0);
}

}  // namespace pelyx::receiver
