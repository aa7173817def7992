// The reception summary of a composed scene: stations placed at known bearings and
// distances from a known own position (by the destination-point formula, worked out
// here), their messages encoded by the simulated receiver's six-bit encoder and fed
// through the receive path as bytes.
#include "receiver/reception_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "config/product_info.h"
#include "sim/encoder.h"
#include "sim/sentences.h"
#include "sim/world.h"
#include "tests/support/destination.h"
#include "tests/support/sentence_builder.h"

namespace pelyx::receiver {
namespace {

using test_support::Sentence;

// Every station is heard at this fixed time, so each lastHeard formats to the same text and the
// stations' order comes only from the order they were heard.
constexpr LocalTime kNow{2026, 12, 13, 9, 30, 0};
constexpr double kRadiusNm = test_support::kEarthRadiusNm;
// The own position and the centre for every placed station, given in decimal degrees.
constexpr sim::Position kOwn{59.25, 10.5};

// Converts between sim::Position and the test-support LatLon, so scene stations are placed with
// the same destination-point formula the summary is checked against.
sim::Position Destination(sim::Position from, double bearingDeg, double distanceNm) {
  const test_support::LatLon to =
      test_support::Destination({from.latitude, from.longitude}, bearingDeg, distanceNm);
  return {to.latitude, to.longitude};
}

enum class Kind { kClassA, kClassB, kBase, kAid, kNoPosition };

// One station of the scene: kind chooses the message sent, reports is how many position reports
// are sent, and channel is the channel every message from it goes out on.
struct Placed {
  Kind kind;
  uint32_t mmsi;
  const char* name;  // as sent, '@' and blanks included
  double bearingDeg;
  double distanceNm;
  char channel;
  int reports;
};

// Fed in this order; the last one is heard last.
const Placed kScene[] = {
    {Kind::kClassA, 211000001, "NORTHBOUND@@@", 5, 12, 'A', 1},
    {Kind::kClassA, 211000002, "", 95, 30, 'B', 3},
    {Kind::kClassB, 211000003, "SEAGULL  ", 184.5, 8, 'A', 2},
    {Kind::kBase, 2110004, "", 275, 45, 'B', 1},
    {Kind::kAid, 992110005, "NORTH CARDINAL", 355, 3, 'A', 1},
    {Kind::kClassA, 211000006, "", 8, 20, 'B', 1},
    {Kind::kNoPosition, 211000007, "", 0, 0, 'A', 1},
};

// Fills only the fields the encoders are given here; every other field stays zero-initialised.
sim::Station StationOf(const Placed& p, sim::Position at) {
  sim::Station s{};
  s.mmsi = p.mmsi;
  s.name = p.name;
  s.start = at;
  s.shipType = 1;
  return s;
}

// Encapsulate may split a long payload into several sentences. They are joined into one byte run
// so a multipart message arrives whole.
std::string Vdm(const sim::ArmouredPayload& payload, char channel) {
  sim::Encapsulation how;
  how.channel = channel;
  how.sequenceId = 1;
  std::string text;
  for (const std::string& s : sim::Encapsulate(payload, how)) text += s;
  return text;
}

// Every sentence of the scene, in the order heard.
std::string SceneTraffic() {
  std::string bytes;
  for (const Placed& p : kScene) {
    const sim::Position at = Destination(kOwn, p.bearingDeg, p.distanceNm);
    const sim::Station station = StationOf(p, at);
    // Each repetition is a separate message, so a station's message count is its report count plus
    // any static message sent after the loop.
    for (int i = 0; i < p.reports; ++i) {
      switch (p.kind) {
        case Kind::kClassA:
          bytes += Vdm(sim::PositionReport(1, p.mmsi, 0, at, 10, 90, 0), p.channel);
          break;
        case Kind::kClassB:
          bytes += Vdm(sim::ClassBPositionReport(station, at, 0), p.channel);
          break;
        case Kind::kBase:
          bytes += Vdm(sim::BaseStationReport(p.mmsi, {2026, 12, 13, 9, 30, 0, 0}, at), p.channel);
          break;
        case Kind::kAid:
          bytes += Vdm(sim::AidToNavigationReport(station, at, 0), p.channel);
          break;
        case Kind::kNoPosition:
          // Longitude 181 and latitude 91: not available.
          bytes += Vdm(sim::PositionReport(1, p.mmsi, 0, {91, 181}, 0, 0, 0), p.channel);
          break;
      }
    }
    // Only class A stations with a name send a type 5 static message, and only class B stations
    // send a part A static report. These extras show up in the message and type counts below.
    if (p.kind == Kind::kClassA && p.name[0] != '\0') {
      bytes += Vdm(sim::StaticVoyageData(station, {2026, 12, 14, 6, 0, 0, 0}), p.channel);
    }
    if (p.kind == Kind::kClassB) bytes += Vdm(sim::StaticDataReportA(station), p.channel);
  }
  return bytes;
}

class ReceptionSummaryTest : public ::testing::Test {
 protected:
  FixedClock clock{kNow};
  ReceiverCore core{clock};
};

TEST_F(ReceptionSummaryTest, TheComposedSceneGivesItsStationsDistancesBearingsAndSectors) {
  // The whole scene arrives as one serial byte run.
  core.Receive(Link::kSerial, SceneTraffic());
  SummaryInput input;
  input.position = GeoPosition{kOwn.latitude, kOwn.longitude};
  input.minutes = 2.0;
  const ReceptionSummary s = Summarize(core, input);

  ASSERT_TRUE(s.ownPosition);
  // The source is "argument" because an explicit position was given in the input.
  EXPECT_EQ(s.ownPosition->source, "argument");
  ASSERT_EQ(s.stations.size(), std::size(kScene));
  // Most recently heard first: the scene reversed.
  for (size_t i = 0; i < std::size(kScene); ++i) {
    // Every station has the same lastHeard, so the most-recent-first order is the reverse of the
    // order they were heard.
    const Placed& p = kScene[std::size(kScene) - 1 - i];
    const StationSummary& st = s.stations[i];
    SCOPED_TRACE(p.mmsi);
    EXPECT_EQ(st.mmsi, p.mmsi);
    EXPECT_EQ(st.lastHeard, "2026-12-13 09:30:00");
    // The class code the summary is expected to give each kind of station; the first class A
    // station and the no-position station both expect 3.
    const int expectedClass = p.kind == Kind::kClassB ? 4
                              : p.kind == Kind::kBase ? 0
                              : p.kind == Kind::kAid  ? 2
                                                      : 3;
    EXPECT_EQ(st.stationClass, expectedClass);
    const bool withStatic =
        (p.kind == Kind::kClassA && p.name[0] != '\0') || p.kind == Kind::kClassB;
    // For example, station 211000003 sends 2 class B reports plus 1 static report, for 3 messages.
    EXPECT_EQ(st.messages, static_cast<uint64_t>(p.reports + (withStatic ? 1 : 0)));
    if (p.kind == Kind::kNoPosition) {
      EXPECT_FALSE(st.distanceNm);
      EXPECT_FALSE(st.bearingDeg);
      continue;
    }
    ASSERT_TRUE(st.distanceNm && st.bearingDeg);
    // Distance and bearing are recomputed from the position received, so they match the placement
    // to within 0.01 nm and 0.05 degrees.
    EXPECT_NEAR(*st.distanceNm, p.distanceNm, 0.01);
    EXPECT_NEAR(*st.bearingDeg, p.bearingDeg, 0.05);
  }
  // Trailing '@' and blanks are not part of a name.
  EXPECT_EQ(s.stations[6].name, "NORTHBOUND");
  EXPECT_EQ(s.stations[4].name, "SEAGULL");
  EXPECT_EQ(s.stations[2].name, "NORTH CARDINAL");

  // Sector by sector: the farthest station in it, or nothing.
  struct Expected {
    int sector;
    double rangeNm;
    uint32_t mmsi;
  };
  // Sectors are 10 degrees wide, so bearings 5, 95, 184.5, 275 and 355 fall in sectors 0, 9, 18,
  // 27 and 35. Stations 211000001 (12 nm) and 211000006 (20 nm) are both in sector 0, and the
  // farther one, at 20 nm, wins.
  const Expected expected[] = {{0, 20, 211000006},
                               {9, 30, 211000002},
                               {18, 8, 211000003},
                               {27, 45, 2110004},
                               {35, 3, 992110005}};
  for (int i = 0; i < kSectorCount; ++i) {
    const Sector& sector = s.sectors[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(sector.fromDeg, 10 * i);
    EXPECT_EQ(sector.toDeg, 10 * i + 10);
    const Expected* e = nullptr;
    // Picks the expected entry for this sector, if there is one; sectors with no entry must be
    // empty.
    for (const Expected& x : expected) e = x.sector == i ? &x : e;
    if (e == nullptr) {
      EXPECT_FALSE(sector.maxRangeNm);
      EXPECT_FALSE(sector.mmsi);
    } else {
      ASSERT_TRUE(sector.maxRangeNm && sector.mmsi);
      EXPECT_NEAR(*sector.maxRangeNm, e->rangeNm, 0.01);
      EXPECT_EQ(*sector.mmsi, e->mmsi);
    }
  }
  ASSERT_TRUE(s.farthest);
  // The base station at 45 nm is the farthest station in the scene.
  EXPECT_EQ(s.farthest->mmsi, 2110004u);
  EXPECT_NEAR(s.farthest->distanceNm, 45, 0.01);
  EXPECT_NEAR(s.farthest->bearingDeg, 275, 0.05);

  // Channels and types as the reception counters count them.
  ASSERT_EQ(s.channels.size(), 2u);
  EXPECT_EQ(s.channels[0].channel, 'A');
  EXPECT_EQ(s.channels[0].messages,
            1u + 1 + 2 + 1 + 1 + 1);  // 001 + static, 003 x2 + 24A, 005, 007
  // Channel B carries station 211000002's three reports, the base station report and station
  // 211000006's one report.
  EXPECT_EQ(s.channels[1].messages, 3u + 1 + 1);
  ASSERT_TRUE(s.channels[0].perMinute);
  // 7 messages on A over the given 2 minutes is 3.5 per minute.
  EXPECT_DOUBLE_EQ(*s.channels[0].perMinute, 7 / 2.0);
  // Type 1 has 6 messages: 1 + 3 + 1 from the three class A stations plus 1 from the no-position
  // report. Types 4, 5, 21 and 24 have one each and type 18 has two, for 12 in all.
  const std::vector<std::pair<int, uint64_t>> types = {{1, 6},  {4, 1},  {5, 1},
                                                       {18, 2}, {21, 1}, {24, 1}};
  ASSERT_EQ(s.types.size(), types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(s.types[i].type, types[i].first);
    EXPECT_EQ(s.types[i].messages, types[i].second);
  }
  EXPECT_EQ(s.damaged, DamageCounts{});
  EXPECT_EQ(s.Messages(), 12u);
}

TEST_F(ReceptionSummaryTest, AnUnknownOwnPositionGivesStationsWithoutDistancesAndNullSectors) {
  core.Receive(Link::kSerial, SceneTraffic());
  // With no position and no span in minutes, distances, sectors, farthest station and rates are
  // all left empty.
  const ReceptionSummary s = Summarize(core, {});
  EXPECT_FALSE(s.ownPosition);
  EXPECT_EQ(s.stations.size(), std::size(kScene));
  for (const StationSummary& st : s.stations) {
    EXPECT_FALSE(st.distanceNm);
    EXPECT_FALSE(st.bearingDeg);
  }
  for (const Sector& sector : s.sectors) {
    EXPECT_FALSE(sector.maxRangeNm);
    EXPECT_FALSE(sector.mmsi);
  }
  EXPECT_FALSE(s.farthest);
  EXPECT_FALSE(s.channels[0].perMinute);
}

TEST_F(ReceptionSummaryTest, TheReceiversOwnFixIsTheCentreUnlessAPositionIsGiven) {
  sim::GnssFix fix{};
  fix.time = {2026, 12, 13, 9, 30, 0, 0};
  fix.position = kOwn;
  fix.hdop = 1;
  // The GGA comes first, so the receiver has its own fix before the scene is decoded and the
  // summary uses it as the centre.
  core.Receive(Link::kSerial, sim::GgaSentence(fix, 8) + SceneTraffic());
  ReceptionSummary s = Summarize(core, {});
  ASSERT_TRUE(s.ownPosition);
  EXPECT_EQ(s.ownPosition->source, "gnss");
  EXPECT_NEAR(s.ownPosition->position.latitude, kOwn.latitude, 1e-4);
  ASSERT_TRUE(s.farthest);
  EXPECT_NEAR(s.farthest->distanceNm, 45, 0.05);

  SummaryInput elsewhere;
  elsewhere.position = GeoPosition{-33.9, 18.4};
  // An explicit position takes precedence over the GNSS fix. Seen from the southern hemisphere,
  // every station is more than 5000 nm away.
  s = Summarize(core, elsewhere);
  EXPECT_EQ(s.ownPosition->source, "argument");
  EXPECT_NEAR(s.ownPosition->position.latitude, -33.9, 1e-9);
  ASSERT_TRUE(s.farthest);
  EXPECT_GT(s.farthest->distanceNm, 5000);
}

TEST_F(ReceptionSummaryTest, DamagedInputIsCountedWhereItIsDropped) {
  const std::string good = Vdm(sim::PositionReport(1, 211000001, 0, kOwn, 0, 0, 0), 'A');
  std::string bad = good;
  // Replaces the first character after the sentence tag, which the checksum covers, so the stored
  // checksum no longer matches.
  bad[good.find(',') + 1] = '2';  // the checksum no longer matches
  sim::PayloadEncoder type5;
  // 424 bits gives a type 5 message long enough to need two sentences.
  type5.Unsigned(5, 6).Unsigned(0, 2).Unsigned(211000009, 30);
  while (type5.BitCount() < 424) type5.Unsigned(0, 1);
  sim::Encapsulation how;
  how.sequenceId = 3;
  const std::vector<std::string> twoParts = sim::Encapsulate(type5.Armour(), how);
  ASSERT_EQ(twoParts.size(), 2u);
  struct Row {
    const char* what;
    std::string bytes;
    DamageCounts expected;
  };
  // Each row must add exactly one count to one category. A first part followed by a $ sentence, a
  // repeated first part, or a second part with no first part each count as one incomplete message,
  // and a complete two-part message counts nothing.
  const Row rows[] = {
      {"a wrong checksum", bad, {.checksum = 1}},
      {"no checksum at all", "$GPHDT,274.07,T\r\n", {.checksum = 1}},
      {"a line over 82 characters", std::string(83, 'x') + "\r\n", {.tooLong = 1}},
      {"the first part, then a $ sentence",
       twoParts[0] + Sentence("$GPHDT,274.07,T"),
       {.incomplete = 1}},
      {"the first part twice", twoParts[0] + twoParts[0] + twoParts[1], {.incomplete = 1}},
      {"a lone second part, then another message", twoParts[1] + good, {.incomplete = 1}},
      {"a character outside the armour", Sentence("!AIVDM,1,1,,A,1X,0"), {.undecodable = 1}},
      {"message type 25 and up",
       Sentence("!AIVDM,1,1,,A," + std::string(28, 'w') + ",0"),
       {.undecodable = 1}},
      {"the whole message", twoParts[0] + twoParts[1] + good, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Reset so each row's counts stand alone. The summary must report the same counts that
    // core.Damage() returns.
    core.Reset();
    core.Receive(Link::kWifi, row.bytes);
    EXPECT_EQ(core.Damage(), row.expected);
    EXPECT_EQ(Summarize(core, {}).damaged, row.expected);
  }
}

TEST_F(ReceptionSummaryTest, GarbageStillGivesASummary) {
  std::string garbage;
  // A fixed seed and recurrence give the same pseudo-random bytes on every run; each step keeps
  // the top 8 bits of the state.
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    garbage += static_cast<char>(x >> 24);
  }
  // After the garbage come a VDM with an empty payload and a short GGA, and neither produces a
  // message.
  core.Receive(Link::kSerial, garbage + "\n!AIVDM,1,1,,A,,0*00\n$GPGGA,,,*7A\n");
  const ReceptionSummary s = Summarize(core, {});
  EXPECT_EQ(s.Messages(), 0u);
  EXPECT_TRUE(s.stations.empty());
  EXPECT_FALSE(s.farthest);
  // There are always 36 sectors, even with no stations.
  EXPECT_EQ(s.sectors.size(), 36u);
  EXPECT_GT(s.damaged.checksum + s.damaged.tooLong, 0u);
  // No product information, no fix and no messages leave five failing checks, listed in this
  // order.
  EXPECT_EQ(s.FailedChecks(), (std::vector<std::string>{"firmwareVersion", "serialNumber", "gpsFix",
                                                        "channelA", "channelB"}));
}

TEST_F(ReceptionSummaryTest, CheckRowsFollowTheSystemChecksRules) {
  config::ProductInfo product{};
  // The product fields are fixed-size character arrays, so snprintf writes the text without
  // overrunning them.
  std::snprintf(product.firmwareVersion, sizeof product.firmwareVersion, "4.1.12");
  product.firmwareKnown = true;
  product.serialKnown = true;
  std::snprintf(product.serialNumber, sizeof product.serialNumber, "PX-1");
  SummaryInput input;
  input.product = &product;
  core.Receive(Link::kSerial, Vdm(sim::PositionReport(1, 211000001, 0, kOwn, 0, 0, 0), 'A'));

  auto row = [](const ReceptionSummary& s, const std::string& name) -> const CheckRow* {
    for (const CheckRow& r : s.check) {
      if (r.name == name) return &r;
    }
    return nullptr;
  };
  ReceptionSummary s = Summarize(core, input);
  ASSERT_NE(row(s, "firmwareVersion"), nullptr);
  EXPECT_EQ(row(s, "firmwareVersion")->value, "4.1.12");
  EXPECT_TRUE(row(s, "firmwareVersion")->passes);
  EXPECT_EQ(row(s, "serialNumber")->value, "PX-1");
  // No GNSS sentence was received, so the fix shows as lost and the check fails.
  EXPECT_EQ(row(s, "gpsFix")->value, "Lost");
  EXPECT_FALSE(row(s, "gpsFix")->passes);
  // The single position report went out on A, so channel A passes with a count of 1 and channel B,
  // still at 0, fails.
  EXPECT_EQ(row(s, "channelA")->value, "1");
  EXPECT_TRUE(row(s, "channelA")->passes);
  EXPECT_FALSE(row(s, "channelB")->passes);
  // Without a daughter board there are no NMEA 2000 and Wi-Fi rows.
  EXPECT_EQ(row(s, "nmea2000"), nullptr);
  EXPECT_EQ(row(s, "wifi"), nullptr);

  // The daughter board adds the NMEA 2000 and Wi-Fi rows. Wi-Fi fails because wifiReported was
  // never set.
  product.daughterBoard = true;
  product.n2kReported = true;
  input.nmea2000Status = "Connected";
  s = Summarize(core, input);
  ASSERT_NE(row(s, "nmea2000"), nullptr);
  EXPECT_EQ(row(s, "nmea2000")->value, "Connected");
  EXPECT_TRUE(row(s, "nmea2000")->passes);
  ASSERT_NE(row(s, "wifi"), nullptr);
  EXPECT_FALSE(row(s, "wifi")->passes);
  EXPECT_EQ(s.FailedChecks(), (std::vector<std::string>{"gpsFix", "wifi", "channelB"}));
}

TEST(Geodesy, DistancesAndBearingsOfKnownPoints) {
  struct Case {
    GeoPosition from, to;
    double distanceNm, bearingDeg;
  };
  // A quarter of a great circle: 90 degrees of arc at the test radius.
  const double quarter = kRadiusNm * std::numbers::pi / 2;
  const Case cases[] = {
      {{0, 0}, {0, 90}, quarter, 90},
      {{0, 0}, {90, 0}, quarter, 0},
      {{0, 10}, {0, 9}, kRadiusNm * std::numbers::pi / 180, 270},
      {{10, 0}, {9, 0}, kRadiusNm * std::numbers::pi / 180, 180},
      // One minute of latitude is close to one nautical mile.
      {{50, -4}, {50 + 1.0 / 60, -4}, kRadiusNm * std::numbers::pi / 180 / 60, 0},
      // Across the date line, westward.
      {{0, -179.5}, {0, 179.5}, kRadiusNm * std::numbers::pi / 180, 270},
  };
  for (const Case& c : cases) {
    // Both formulas must match the exact arc lengths and bearings to 1e-6.
    EXPECT_NEAR(DistanceNm(c.from, c.to), c.distanceNm, 1e-6);
    EXPECT_NEAR(InitialBearingDeg(c.from, c.to), c.bearingDeg, 1e-6);
  }
  // A bearing a hair west of north stays below 360.
  const double b = InitialBearingDeg({0, 0}, {1, -1e-13});
  EXPECT_GE(b, 0);
  EXPECT_LT(b, 360);
}

TEST(Geodesy, PositionArgumentsAreDecimalDegreesInRange) {
  struct Case {
    const char* text;
    bool ok;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"59.25,10.5", true, 59.25, 10.5},
      {"-33.9,+18.4", true, -33.9, 18.4},
      {"90,-180", true, 90, -180},
      {" 1 , 2 ", true, 1, 2},
      {"90.1,0", false, 0, 0},
      {"0,180.5", false, 0, 0},
      {"59.25", false, 0, 0},
      {"a,b", false, 0, 0},
      {"1,2,3", false, 0, 0},
      {"nan,0", false, 0, 0},
      {",", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at 7,7 makes it visible that a failed parse leaves the output unchanged.
    GeoPosition p{7, 7};
    EXPECT_EQ(ParsePosition(c.text, p), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(p.latitude, c.latitude);
      EXPECT_DOUBLE_EQ(p.longitude, c.longitude);
    } else {
      EXPECT_DOUBLE_EQ(p.latitude, 7);  // left as it was
    }
  }
}

TEST_F(ReceptionSummaryTest, ARecordingsSpanComesFromItsOwnTimes) {
  // UtcSpan reads times from the lines it consumes and has no span until it has seen at least one
  // time.
  UtcSpan span(core);
  core.AddLineConsumer(&span);
  EXPECT_FALSE(span.Minutes());
  sim::GnssFix fix{};
  fix.position = kOwn;
  fix.hdop = 1;
  struct Step {
    int hour, minute, second;
  };
  // Two minutes, then past midnight for one more; a stale time in between adds nothing.
  const Step steps[] = {{23, 57, 0}, {23, 59, 0}, {23, 58, 30}, {0, 0, 0}};
  for (const Step& t : steps) {
    fix.time = {2026, 12, 13, t.hour, t.minute, t.second, 0};
    core.Receive(Link::kSerial, sim::RmcSentence(fix));
  }
  ASSERT_TRUE(span.Minutes());
  EXPECT_NEAR(*span.Minutes(), 3.0, 1e-9);
}

}  // namespace
}  // namespace pelyx::receiver
