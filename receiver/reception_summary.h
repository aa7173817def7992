// The reception summary: what a receiver has heard, from where and how well, for an
// installer checking antenna and cable. Built from the receive path (ReceiverCore), the
// product information and the system check's own rules; `pelyx check`, `pelyx monitor`
// and `pelyx decode --summary` print it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/product_info.h"
#include "receiver/receiver_core.h"

namespace pelyx::receiver {

// Mean radius of the earth in nautical miles; distances are great circles on it.
inline constexpr double kEarthRadiusNm = 3440.065;
inline constexpr int kSectorCount = 36;
inline constexpr int kSectorWidthDeg = 10;

struct GeoPosition {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
};

// "LAT,LON" in decimal degrees (latitude -90..90, longitude -180..180); false for
// anything else.
[[nodiscard]] bool ParsePosition(std::string_view text, GeoPosition& position);

// Great-circle distance in nautical miles (haversine on kEarthRadiusNm).
[[nodiscard]] double DistanceNm(const GeoPosition& from, const GeoPosition& to);
// Initial true bearing from `from` to `to`, 0 (inclusive) to 360 (exclusive).
[[nodiscard]] double InitialBearingDeg(const GeoPosition& from, const GeoPosition& to);

// One row of the system check, judged as the window's SYSTEM CHECK page judges it.
struct CheckRow {
  std::string name;   // "firmwareVersion", "serialNumber", "gpsFix", "nmea2000", "wifi",
                      // "channelA", "channelB"
  std::string value;  // what the page shows ("---------" unknown; "Fixed"/"Lost"; a count)
  bool passes = false;
};

// Complete AIS messages of one channel letter, counted as the reception counters count
// them (VDO not; every channel but 'A' on 'B').
struct ChannelCount {
  char channel = 'A';
  uint64_t messages = 0;
  std::optional<double> perMinute;  // messages / minutes covered; none when unknown
};

struct MessageTypeCount {
  int type = 0;  // 1 to 24
  uint64_t messages = 0;
};

struct OwnPosition {
  GeoPosition position;
  std::string source;  // "gnss" (the receiver's own fix) or "argument" (--position)
};

// One station heard (never the own ship).
struct StationSummary {
  uint32_t mmsi = 0;
  std::string name;       // as received, trailing '@' and spaces removed
  int stationClass = 5;   // the target table's class: 0 base station, 1 SAR aircraft,
                          // 2 aid to navigation, 3 Class A, 4 Class B, 5 not yet known
  uint64_t messages = 0;  // messages of the station (VDM and VDO)
  std::string lastHeard;  // local time of the last message, "YYYY-MM-DD hh:mm:ss"
  std::optional<GeoPosition> position;  // when the station reported one
  std::optional<double> distanceNm;     // when both it and the own ship have a position
  std::optional<double> bearingDeg;     // initial true bearing from the own ship, 0..360
};

// Bearings fromDeg (inclusive) to toDeg (exclusive) from the own ship.
struct Sector {
  int fromDeg = 0;
  int toDeg = 0;
  std::optional<double> maxRangeNm;  // the farthest station in it; none when none heard
  std::optional<uint32_t> mmsi;
};

struct Farthest {
  uint32_t mmsi = 0;
  double distanceNm = 0;
  double bearingDeg = 0;
};

struct ReceptionSummary {
  std::vector<CheckRow> check;                 // in the page's order
  std::vector<ChannelCount> channels;          // 'A' then 'B', always both
  std::vector<MessageTypeCount> types;         // types heard, ascending
  DamageCounts damaged;                        // see DamageCounts
  std::optional<OwnPosition> ownPosition;      // none when neither source knows it
  std::vector<StationSummary> stations;        // most recently heard first; stationCount =
                                               // stations.size()
  std::array<Sector, kSectorCount> sectors{};  // 0-10, 10-20, ... 350-360
  std::optional<Farthest> farthest;            // none when no station has a distance
  std::optional<double> minutes;               // the time the counts cover, when known
  uint64_t Messages() const;                   // sum over the channels

  // The names of the check rows that fail.
  std::vector<std::string> FailedChecks() const;
};

// What the summary is computed from.
struct SummaryInput {
  // The product information; nullptr when none is known (a recording without it).
  const config::ProductInfo* product = nullptr;
  // The minutes the reception counts cover (listening time, or the span of a
  // recording's own time stamps); none when unknown, and then no rates.
  std::optional<double> minutes;
  // The own position given by the user; wins over the receiver's own fix.
  std::optional<GeoPosition> position;
  // The NMEA 2000 and Wi-Fi status texts the receiver last reported (the values of those
  // rows).
  std::string nmea2000Status;
  std::string wifiStatus;
};

[[nodiscard]] ReceptionSummary Summarize(const ReceiverCore& core, const SummaryInput& input);

// The span of the UTC times in the GNSS sentences a receive path has taken, for the rate
// of a recording: add it to the core as a line consumer. Steps forward of up to six hours
// add up (across midnight too); a time up to six hours before the last one (late or
// stale) is passed over; a longer gap starts a new stretch without adding to the span.
class UtcSpan final : public LineConsumer {
 public:
  explicit UtcSpan(const ReceiverCore& core) : core_(core) {}
  void TakeLine(std::string_view line) override;
  // Minutes from the first to the last time seen; none before two distinct times.
  std::optional<double> Minutes() const;

 private:
  const ReceiverCore& core_;
  int last_ = -1;      // seconds of the day of the last time seen, in hundredths
  int64_t total_ = 0;  // hundredths covered
  bool moved_ = false;
};

}  // namespace pelyx::receiver
