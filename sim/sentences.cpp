/*
 * Builds the simulator's NMEA sentences: GNSS sentences as formatted text with a checksum
 * appended, and AIS messages as bit fields packed by PayloadEncoder and armoured into six-bit
 * text. Shared helpers format time and degrees-and-minutes coordinates. Other helpers compute the
 * raw speed, course, heading and position units that the AIS messages pack. Every function here
 * builds its result only from its arguments and returns new strings or payloads.
 */
#include "sim/sentences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/receiver_protocol.h"

namespace pelyx::sim {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 127 characters is cut to 127, and a formatting error yields an empty
  // string.
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return {};
  return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

std::string TimeField(const UtcDateTime& t) {
  // Shows hundredths of a second, so 12:05:09.478 gives 120509.47.
  return Format("%02d%02d%02d.%02d", t.hour, t.minute, t.second, t.millisecond / 10);
}

// Degrees and minutes with five decimals, rounded once on the whole value so that
// 59.999996 minutes never shows as 60.
std::string DegreesMinutes(double value, int degreeDigits) {
  // Works in hundred-thousandths of a minute: 52.5 degrees gives 315000000 units, which prints as
  // 5230.00000. The sign is dropped, and callers add the hemisphere letter.
  const int64_t total = std::llround(std::fabs(value) * 60.0 * 100000.0);
  const int64_t degrees = total / 6'000'000;
  const int64_t minutes = total % 6'000'000 / 100000;
  const int64_t fraction = total % 100000;
  return Format("%0*lld%02lld.%05lld", degreeDigits, static_cast<long long>(degrees),
                static_cast<long long>(minutes), static_cast<long long>(fraction));
}

double Wrap360(double degrees) {
  // fmod keeps the sign of its input, so -10 becomes 350.
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}

uint32_t SpeedRaw(double knots) {
  // Converts to tenths of a knot, clamped to 0..1022, so 12.34 knots gives 123.
  const long raw = std::lround(knots * 10.0);
  return static_cast<uint32_t>(std::clamp(raw, 0L, 1022L));
}

uint32_t CourseRaw(double degrees) {
  // Converts to tenths of a degree; the modulo turns a course that rounds to 3600 into 0.
  return static_cast<uint32_t>(std::lround(Wrap360(degrees) * 10.0)) % 3600;
}

uint32_t HeadingRaw(double courseDegrees, double speedKnots) {
  // Rounds the course to whole degrees, so 359.6 rounds to 360 and wraps to 0. A vessel with zero
  // or negative speed gets 511.
  if (speedKnots <= 0.0) return 511;
  return static_cast<uint32_t>(std::lround(Wrap360(courseDegrees))) % 360;
}

PayloadEncoder& PutDimensions(PayloadEncoder& e, const Dimensions& d) {
  // Packs the dimensions in 9, 9, 6 and 6 bits.
  return e.Unsigned(static_cast<uint32_t>(d.toBow), 9)
      .Unsigned(static_cast<uint32_t>(d.toStern), 9)
      .Unsigned(static_cast<uint32_t>(d.toPort), 6)
      .Unsigned(static_cast<uint32_t>(d.toStarboard), 6);
}

PayloadEncoder& Header(PayloadEncoder& e, int type, uint32_t mmsi) {
  // Every AIS payload here starts with the type in 6 bits, a zero 2-bit field and the MMSI in 30
  // bits.
  return e.Unsigned(static_cast<uint32_t>(type), 6).Unsigned(0, 2).Unsigned(mmsi, 30);
}

PayloadEncoder& Coordinates(PayloadEncoder& e, Position p) {
  // Longitude (28 bits) comes before latitude (27 bits).
  return e.Signed(LongitudeRaw(p.longitude), 28).Signed(LatitudeRaw(p.latitude), 27);
}

constexpr uint32_t kGpsDevice = 1;

}  // namespace

// ---- GNSS ---------------------------------------------------------------------

std::string LatitudeFields(double latitude) {
  // Latitude takes two degree digits and longitude three. A negative value gives S or W; zero or
  // positive gives N or E.
  return DegreesMinutes(latitude, 2) + (latitude < 0 ? ",S" : ",N");
}

std::string LongitudeFields(double longitude) {
  return DegreesMinutes(longitude, 3) + (longitude < 0 ? ",W" : ",E");
}

std::string GgaSentence(const GnssFix& fix, int satellitesInUse) {
  // Fix quality is always 1, and satellites in use are written with two digits; the last two
  // fields stay empty.
  return config::WithChecksum("$GPGGA," + TimeField(fix.time) + "," +
                              LatitudeFields(fix.position.latitude) + "," +
                              LongitudeFields(fix.position.longitude) +
                              Format(",1,%02d,%.1f,%.1f,M,%.1f,M,,", satellitesInUse, fix.hdop,
                                     fix.altitude, fix.geoidSeparation));
}

std::string GllSentence(const GnssFix& fix) {
  return config::WithChecksum("$GPGLL," + LatitudeFields(fix.position.latitude) + "," +
                              LongitudeFields(fix.position.longitude) + "," + TimeField(fix.time) +
                              ",A,A");
}

std::string RmcSentence(const GnssFix& fix) {
  const double variation = fix.magneticVariation;
  // Variation is written as its magnitude with E or W taken from its sign, and the date as DDMMYY.
  return config::WithChecksum(
      "$GPRMC," + TimeField(fix.time) + ",A," + LatitudeFields(fix.position.latitude) + "," +
      LongitudeFields(fix.position.longitude) +
      Format(",%.1f,%.1f,%02d%02d%02d,%.1f,%c,A", fix.speedKnots, Wrap360(fix.courseDegrees),
             fix.time.day, fix.time.month, fix.time.year % 100, std::fabs(variation),
             variation < 0 ? 'W' : 'E'));
}

std::string GsaSentence(const GnssFix& fix, const std::vector<Satellite>& satellites) {
  // Lists up to 12 used satellites in configuration order and pads the rest, so there are always
  // 12 id slots; with 7 used, 5 are empty.
  std::string text = "$GPGSA,A,3";
  int written = 0;
  for (const Satellite& s : satellites) {
    if (!s.used || written == 12) continue;
    text += Format(",%02d", s.id);
    ++written;
  }
  for (; written < 12; ++written) text += ",";
  text += Format(",%.1f,%.1f,%.1f", fix.pdop, fix.hdop, fix.vdop);
  return config::WithChecksum(text);
}

std::string VtgSentence(const GnssFix& fix) {
  const double course = Wrap360(fix.courseDegrees);
  // The magnetic course subtracts the east-positive variation from the true course, and km/h is
  // knots times 1.852.
  const double magnetic = Wrap360(course - fix.magneticVariation);
  return config::WithChecksum(Format("$GPVTG,%.1f,T,%.1f,M,%.1f,N,%.1f,K,A", course, magnetic,
                                     fix.speedKnots, fix.speedKnots * 1.852));
}

std::string ZdaSentence(const GnssFix& fix) {
  // The local zone fields are always 00,00.
  return config::WithChecksum(
      "$GPZDA," + TimeField(fix.time) +
      Format(",%02d,%02d,%04d,00,00", fix.time.day, fix.time.month, fix.time.year));
}

std::vector<std::string> GsvSentences(const std::vector<Satellite>& satellites) {
  std::vector<std::string> out;
  // Sends at most 36 satellites, four per sentence. Ten satellites give three sentences with 4, 4
  // and 2 entries; none still gives one sentence with a count of 00.
  const int count = static_cast<int>(std::min<size_t>(satellites.size(), 36));
  const int total = std::max(1, (count + 3) / 4);
  for (int n = 1; n <= total; ++n) {
    std::string text = Format("$GPGSV,%d,%d,%02d", total, n, count);
    for (int i = (n - 1) * 4; i < std::min(count, n * 4); ++i) {
      const Satellite& s = satellites[static_cast<size_t>(i)];
      text += Format(",%02d,%02d,%03d,", s.id, s.elevation, s.azimuth);
      // A negative SNR leaves the field empty.
      if (s.snr >= 0) text += Format("%02d", s.snr);
    }
    out.push_back(config::WithChecksum(text));
  }
  return out;
}

// ---- AIS --------------------------------------------------------------------------

int32_t LongitudeRaw(double longitude) {
  // Degrees times 600000 gives ten-thousandths of a minute, rounded.
  return static_cast<int32_t>(std::lround(longitude * 600000.0));
}

int32_t LatitudeRaw(double latitude) {
  return static_cast<int32_t>(std::lround(latitude * 600000.0));
}

// The caller chooses the message type. Speed, course and heading use the helpers above, so a
// stopped vessel reports speed 0 and heading 511.
ArmouredPayload PositionReport(int type, uint32_t mmsi, int navigationalStatus, Position position,
                               double speedKnots, double courseDegrees, int utcSecond) {
  PayloadEncoder e;
  Header(e, type, mmsi)
      .Unsigned(static_cast<uint32_t>(navigationalStatus), 4)
      .Signed(speedKnots > 0 ? 0 : -128, 8)  // not turning; no information at anchor
      .Unsigned(SpeedRaw(speedKnots), 10)
      .Unsigned(1, 1);
  Coordinates(e, position)
      .Unsigned(CourseRaw(courseDegrees), 12)
      .Unsigned(HeadingRaw(courseDegrees, speedKnots), 9)
      .Unsigned(static_cast<uint32_t>(utcSecond), 6)
      .Unsigned(0, 4)
      .Unsigned(0, 1)
      .Unsigned(0, 1)
      .Unsigned(0, 19);
  return e.Armour();
}

ArmouredPayload BaseStationReport(uint32_t mmsi, const UtcDateTime& time, Position position) {
  PayloadEncoder e;
  // Year takes 14 bits, and the station reports its fixed position.
  Header(e, 4, mmsi)
      .Unsigned(static_cast<uint32_t>(time.year), 14)
      .Unsigned(static_cast<uint32_t>(time.month), 4)
      .Unsigned(static_cast<uint32_t>(time.day), 5)
      .Unsigned(static_cast<uint32_t>(time.hour), 5)
      .Unsigned(static_cast<uint32_t>(time.minute), 6)
      .Unsigned(static_cast<uint32_t>(time.second), 6)
      .Unsigned(1, 1);
  Coordinates(e, position).Unsigned(7, 4).Unsigned(0, 10).Unsigned(0, 1).Unsigned(0, 19);
  return e.Armour();
}

ArmouredPayload StaticVoyageData(const Station& station, const UtcDateTime& eta) {
  PayloadEncoder e;
  // The draught is in tenths of a metre, so 7.4 m gives 74. Call sign, name and destination take
  // 7, 20 and 20 characters.
  Header(e, 5, station.mmsi)
      .Unsigned(0, 2)
      .Unsigned(station.imoNumber, 30)
      .Text(station.callSign, 7)
      .Text(station.name, 20)
      .Unsigned(static_cast<uint32_t>(station.shipType), 8);
  PutDimensions(e, station.dimensions)
      .Unsigned(kGpsDevice, 4)
      .Unsigned(static_cast<uint32_t>(eta.month), 4)
      .Unsigned(static_cast<uint32_t>(eta.day), 5)
      .Unsigned(static_cast<uint32_t>(eta.hour), 5)
      .Unsigned(static_cast<uint32_t>(eta.minute), 6)
      .Unsigned(static_cast<uint32_t>(std::lround(station.draughtMetres * 10.0)), 8)
      .Text(station.destination, 20)
      .Unsigned(0, 1)
      .Unsigned(0, 1);
  return e.Armour();
}

ArmouredPayload ClassBPositionReport(const Station& station, Position position, int utcSecond) {
  PayloadEncoder e;
  // Speed and course come from the station itself; only position and second come from the
  // arguments.
  Header(e, 18, station.mmsi).Unsigned(0, 8).Unsigned(SpeedRaw(station.speedKnots), 10);
  e.Unsigned(0, 1);
  Coordinates(e, position)
      .Unsigned(CourseRaw(station.courseDegrees), 12)
      .Unsigned(HeadingRaw(station.courseDegrees, station.speedKnots), 9)
      .Unsigned(static_cast<uint32_t>(utcSecond), 6)
      .Unsigned(0, 2)
      .Unsigned(1, 1)  // Class B "CS" unit
      .Unsigned(0, 1)  // no display
      .Unsigned(1, 1)  // DSC
      .Unsigned(1, 1)  // whole marine band
      .Unsigned(1, 1)  // accepts message 22
      .Unsigned(0, 1)  // autonomous mode
      .Unsigned(0, 1)  // RAIM
      .Unsigned(1, 1)  // ITDMA communication state follows
      .Unsigned(0b1100000000000000110, 19);
  return e.Armour();
}

ArmouredPayload ExtendedClassBReport(const Station& station, Position position, int utcSecond) {
  PayloadEncoder e;
  // Message 19 extends the Class B position fields with name, type and dimensions.
  Header(e, 19, station.mmsi).Unsigned(0, 8).Unsigned(SpeedRaw(station.speedKnots), 10);
  e.Unsigned(0, 1);
  Coordinates(e, position)
      .Unsigned(CourseRaw(station.courseDegrees), 12)
      .Unsigned(HeadingRaw(station.courseDegrees, station.speedKnots), 9)
      .Unsigned(static_cast<uint32_t>(utcSecond), 6)
      .Unsigned(0, 4)
      .Text(station.name, 20)
      .Unsigned(static_cast<uint32_t>(station.shipType), 8);
  PutDimensions(e, station.dimensions)
      .Unsigned(kGpsDevice, 4)
      .Unsigned(0, 1)
      .Unsigned(0, 1)
      .Unsigned(0, 1)
      .Unsigned(0, 4);
  return e.Armour();
}

ArmouredPayload AidToNavigationReport(const Station& station, Position position, int utcSecond) {
  const std::string name = station.name.substr(0, 20);
  // A name longer than 20 characters puts up to 14 more characters in the extension, so a
  // 25-character name sends 20 plus 5.
  const std::string extension = station.name.size() > 20 ? station.name.substr(20, 14) : "";
  PayloadEncoder e;
  Header(e, 21, station.mmsi)
      .Unsigned(static_cast<uint32_t>(station.shipType), 5)
      .Text(name, 20)
      .Unsigned(1, 1);
  Coordinates(e, position);
  PutDimensions(e, station.dimensions)
      .Unsigned(kGpsDevice, 4)
      .Unsigned(static_cast<uint32_t>(utcSecond), 6)
      .Unsigned(0, 1)  // on position
      .Unsigned(0, 8)
      .Unsigned(0, 1)
      .Unsigned(0, 1)  // a real aid
      .Unsigned(0, 1)
      .Unsigned(0, 1)
      .Text(extension, 14)
      .Unsigned(0, 4);
  return e.Armour();
}

ArmouredPayload StaticDataReportA(const Station& station) {
  PayloadEncoder e;
  // Part 0 carries only the name.
  Header(e, 24, station.mmsi).Unsigned(0, 2).Text(station.name, 20);
  return e.Armour();
}

ArmouredPayload StaticDataReportB(const Station& station) {
  PayloadEncoder e;
  // Part 1 carries type, vendor id, call sign and dimensions, followed by a zero 6-bit field.
  Header(e, 24, station.mmsi)
      .Unsigned(1, 2)
      .Unsigned(static_cast<uint32_t>(station.shipType), 8)
      .Text(station.vendorId, 7)
      .Text(station.callSign, 7);
  PutDimensions(e, station.dimensions).Unsigned(0, 6);
  return e.Armour();
}

}  // namespace pelyx::sim
