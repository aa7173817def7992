/*
 * Renders a ReceptionSummary in two forms: AppendSummary writes it as one nested JSON value
 * through a JsonWriter, and PrintSummaryText writes a plain-text report to a stdio stream. Both
 * cover the same sections: system check, channels, message types, damaged counts, own position,
 * stations, sectors and farthest station. The JSON puts the time span last, while the text shows
 * it in the channel heading. An unknown value becomes JSON null, or a key left out, in one form,
 * and "-", "none" or "unknown" in the other. The two functions share no state and can be called in
 * any order.
 */
#include "tools/summary_output.h"

#include <string>

namespace pelyx::tools {

namespace {

// Decimal places passed to JsonWriter::Decimal; latitude and longitude get six, which the header
// does not list.
constexpr int kDistanceDecimals = 3;
constexpr int kBearingDecimals = 2;
constexpr int kRateDecimals = 2;
constexpr int kDegreeDecimals = 6;

// Writes the value with the given decimals, or null when it is empty, so the key written just
// before always receives a value.
void OptionalDecimal(JsonWriter& json, const std::optional<double>& value, int decimals) {
  if (value) {
    json.Decimal(*value, decimals);
  } else {
    json.Null();
  }
}

// Label for the numeric station class in the text report; any code outside 0 to 4 prints as
// "unknown".
const char* ClassName(int stationClass) {
  switch (stationClass) {
    case 0:
      return "base station";
    case 1:
      return "SAR aircraft";
    case 2:
      return "aid to navigation";
    case 3:
      return "Class A";
    case 4:
      return "Class B";
    default:
      return "unknown";
  }
}

// Text-report formatting: "-" for an empty value, else fixed-point with the given decimals, e.g.
// 12.345 gives "12.3" with 1 and "12" with 0.
std::string Fixed(const std::optional<double>& value, int decimals) {
  if (!value) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

}  // namespace

// Emits exactly one JSON value, {"summary": {...}}, so the caller must place it where the writer
// accepts a value; every Begin call below has its End in the same branch.
void AppendSummary(JsonWriter& json, const receiver::ReceptionSummary& s) {
  json.BeginObject();
  json.Key("summary");
  json.BeginObject();

  json.Key("check");
  json.BeginObject();
  // Each row becomes a key named by the row, holding its value text and pass flag; two rows with
  // the same name would produce duplicate keys.
  for (const receiver::CheckRow& row : s.check) {
    json.Key(row.name);
    json.BeginObject();
    json.Key("value");
    json.String(row.value);
    json.Key("passes");
    json.Bool(row.passes);
    json.EndObject();
  }
  json.EndObject();

  json.Key("channels");
  json.BeginObject();
  for (const receiver::ChannelCount& c : s.channels) {
    // The channel is a single char, so a one-character view over it serves as the key, e.g.
    // channel 'A' gives key "A".
    json.Key(std::string_view(&c.channel, 1));
    json.BeginObject();
    json.Key("messages");
    json.Uint(c.messages);
    json.Key("perMinute");
    OptionalDecimal(json, c.perMinute, kRateDecimals);
    json.EndObject();
  }
  json.EndObject();

  json.Key("types");
  json.BeginObject();
  for (const receiver::MessageTypeCount& t : s.types) {
    // JSON keys are strings, so the numeric type is written as its decimal text, e.g. type 5
    // becomes "5".
    json.Key(std::to_string(t.type));
    json.Uint(t.messages);
  }
  json.EndObject();

  json.Key("damaged");
  json.BeginObject();
  json.Key("checksum");
  json.Uint(s.damaged.checksum);
  json.Key("tooLong");
  json.Uint(s.damaged.tooLong);
  json.Key("incomplete");
  json.Uint(s.damaged.incomplete);
  json.Key("undecodable");
  json.Uint(s.damaged.undecodable);
  json.EndObject();

  // The key is always present and holds either an object with coordinates and source, or null.
  json.Key("ownPosition");
  if (s.ownPosition) {
    json.BeginObject();
    json.Key("latitude");
    json.Decimal(s.ownPosition->position.latitude, kDegreeDecimals);
    json.Key("longitude");
    json.Decimal(s.ownPosition->position.longitude, kDegreeDecimals);
    json.Key("source");
    json.String(s.ownPosition->source);
    json.EndObject();
  } else {
    json.Null();
  }

  json.Key("stationCount");
  // Equals the length of the stations array written next.
  json.Uint(s.stations.size());
  json.Key("stations");
  json.BeginArray();
  for (const receiver::StationSummary& st : s.stations) {
    json.BeginObject();
    json.Key("mmsi");
    json.Uint(st.mmsi);
    json.Key("name");
    json.String(st.name);
    json.Key("class");
    json.Int(st.stationClass);
    json.Key("messages");
    json.Uint(st.messages);
    json.Key("lastHeard");
    json.String(st.lastHeard);
    // Distance and bearing are written only when both are known; otherwise both keys are left out
    // rather than set to null, unlike the optional values elsewhere.
    if (st.distanceNm && st.bearingDeg) {
      json.Key("distanceNm");
      json.Decimal(*st.distanceNm, kDistanceDecimals);
      json.Key("bearingDeg");
      json.Decimal(*st.bearingDeg, kBearingDecimals);
    }
    json.EndObject();
  }
  json.EndArray();

  json.Key("sectors");
  json.BeginArray();
  for (const receiver::Sector& sector : s.sectors) {
    json.BeginObject();
    json.Key("fromDeg");
    json.Int(sector.fromDeg);
    json.Key("toDeg");
    json.Int(sector.toDeg);
    json.Key("maxRangeNm");
    OptionalDecimal(json, sector.maxRangeNm, kDistanceDecimals);
    json.Key("mmsi");
    if (sector.mmsi) {
      json.Uint(*sector.mmsi);
    } else {
      json.Null();
    }
    json.EndObject();
  }
  json.EndArray();

  json.Key("farthest");
  if (s.farthest) {
    json.BeginObject();
    json.Key("mmsi");
    json.Uint(s.farthest->mmsi);
    json.Key("distanceNm");
    json.Decimal(s.farthest->distanceNm, kDistanceDecimals);
    json.Key("bearingDeg");
    json.Decimal(s.farthest->bearingDeg, kBearingDecimals);
    json.EndObject();
  } else {
    json.Null();
  }

  json.Key("minutes");
  OptionalDecimal(json, s.minutes, kRateDecimals);

  // Closes the inner summary object, then the outer wrapper opened at the start.
  json.EndObject();
  json.EndObject();
}

void PrintSummaryText(std::FILE* out, const receiver::ReceptionSummary& s) {
  std::fputs("System check\n", out);
  for (const receiver::CheckRow& row : s.check) {
    std::fprintf(out, "  %-16s %-4s %s\n", row.name.c_str(), row.passes ? "ok" : "FAIL",
                 row.value.c_str());
  }
  // The span has one decimal, e.g. 12.345 minutes prints as "over 12.3 min", or "over - min" when
  // unknown.
  std::fprintf(out, "Channels (over %s min)\n", Fixed(s.minutes, 1).c_str());
  for (const receiver::ChannelCount& c : s.channels) {
    std::fprintf(out, "  %c  %llu messages, %s per minute\n", c.channel,
                 static_cast<unsigned long long>(c.messages), Fixed(c.perMinute, 1).c_str());
  }
  std::fputs("Message types\n", out);
  // An empty type list still prints a line, so the section is never blank.
  if (s.types.empty()) std::fputs("  none\n", out);
  for (const receiver::MessageTypeCount& t : s.types) {
    std::fprintf(out, "  type %-3d %llu\n", t.type, static_cast<unsigned long long>(t.messages));
  }
  std::fprintf(out, "Damaged: checksum %llu, too long %llu, incomplete %llu, undecodable %llu\n",
               static_cast<unsigned long long>(s.damaged.checksum),
               static_cast<unsigned long long>(s.damaged.tooLong),
               static_cast<unsigned long long>(s.damaged.incomplete),
               static_cast<unsigned long long>(s.damaged.undecodable));
  if (s.ownPosition) {
    std::fprintf(out, "Own position: %.6f, %.6f (%s)\n", s.ownPosition->position.latitude,
                 s.ownPosition->position.longitude, s.ownPosition->source.c_str());
  } else {
    std::fputs("Own position: unknown (--position LAT,LON gives it)\n", out);
  }
  std::fprintf(out, "Stations: %zu (most recently heard first)\n", s.stations.size());
  for (const receiver::StationSummary& st : s.stations) {
    // MMSIs are zero-padded to nine digits (2111 prints as 000002111), counts are cast to unsigned
    // long long to match %llu, and the bearing is rounded to whole degrees.
    std::fprintf(out, "  %09u  %-20s %-17s %6llu msgs  %s  %s NM  %s deg\n", st.mmsi,
                 st.name.c_str(), ClassName(st.stationClass),
                 static_cast<unsigned long long>(st.messages), st.lastHeard.c_str(),
                 Fixed(st.distanceNm, 1).c_str(), Fixed(st.bearingDeg, 0).c_str());
  }
  std::fputs("Farthest per sector (NM)\n", out);
  // Counts printed sectors, so "none" appears when every sector lacks a range.
  int shown = 0;
  for (const receiver::Sector& sector : s.sectors) {
    // Sectors without a range are skipped rather than printed with placeholders.
    if (!sector.maxRangeNm) continue;
    std::fprintf(out, "  %3d-%3d  %8.1f  %09u\n", sector.fromDeg, sector.toDeg, *sector.maxRangeNm,
                 *sector.mmsi);
    ++shown;
  }
  if (shown == 0) std::fputs("  none\n", out);
  if (s.farthest) {
    std::fprintf(out, "Farthest: %09u at %.1f NM, %.0f deg\n", s.farthest->mmsi,
                 s.farthest->distanceNm, s.farthest->bearingDeg);
  } else {
    std::fputs("Farthest: none\n", out);
  }
}

}  // namespace pelyx::tools
