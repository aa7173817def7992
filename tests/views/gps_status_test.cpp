/*
 * Tests the GPS status view by feeding NMEA sentences through a sentence intake whose handoff is
 * the fixture itself, so each GNSS sentence the intake handles calls the view's update with the
 * shared GNSS store. The intake tests cover how satellites-in-view cycles are gathered and then
 * drawn one cycle late, and how bars, labels, colours and sky markers follow from them. They also
 * check that text fields come from GSA and GGA. The later tests fill a GNSS store by hand and call
 * the view directly, with a record that only names the sentence formatter, so text formatting is
 * checked without the intake.
 */
#include "views/gps_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codec/intake.h"
#include "tests/support/sentence_builder.h"

namespace pelyx::views {
namespace {

// A sentence with its checksum and CR LF.
std::string Sentence(const std::string& body) {
  // The shared builder receives the body with its leading '$' already attached.
  return test_support::Sentence("$" + body);
}

// One satellite entry of a GSV sentence, in the sentence's field order.
struct Satellite {
  int prn;
  int elevation;
  int azimuth;
  int snr;  // -1: empty field
};

// Builds a GPGSV sentence: sentences in the cycle, this sentence's number, satellites in view,
// then four fields per satellite; for example Gsv(3, 1, 12, {{1, 10, 0, 30}}) gives the body
// "GPGSV,3,1,12,1,10,0,30".
std::string Gsv(int total, int number, int inView, const std::vector<Satellite>& satellites) {
  std::string body = "GPGSV," + std::to_string(total) + "," + std::to_string(number) + "," +
                     std::to_string(inView);
  for (const Satellite& s : satellites) {
    // Appended piece by piece: GCC 12 warns -Wrestrict at -O2 on `"," + std::string`.
    body.append(",").append(std::to_string(s.prn)).append(",");
    body.append(std::to_string(s.elevation)).append(",");
    body.append(std::to_string(s.azimuth)).append(",");
    // A negative snr leaves the SNR field empty, as
    // EmptySnrTakesTheValueAtTheSamePlaceOfThePreviousCycle needs.
    if (s.snr >= 0) body += std::to_string(s.snr);
  }
  return Sentence(body);
}

// The intake handing GNSS sentences to the view, as the window wires it.
class GpsStatusFixture : public testing::Test, public IntakeHandoff {
 protected:
  // Registering the fixture as handoff must come before any Feed, or sentences would never reach
  // UpdateGpsStatus below.
  void SetUp() override { intake.SetHandoff(this); }

  // Called by the intake for GNSS sentences; keeps the change flags of the latest update and
  // counts the calls, which UpdatesOnEveryGnssSentence checks.
  void UpdateGpsStatus(const SentenceRecord& record) override {
    lastChange = view.UpdateGpsStatus(stores.gnss, record);
    ++updates;
  }

  // The ASSERT leaves only this helper when the intake did not handle the line, printing the line
  // in the failure message.
  void Feed(const std::string& line) {
    intake.AcceptSentence(line);
    ASSERT_TRUE(intake.LastHandled()) << line;
  }

  // The bar labels in bar order, so a whole row can be compared in one expectation.
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const SnrBar& bar : view.Bars()) labels.push_back(bar.label);
    return labels;
  }

  // Declared before intake, which is built from it, so the store exists when the intake's
  // constructor runs.
  DataStores stores;
  SentenceIntake intake{stores};
  GpsStatusView view;
  // Flags of the most recent update only; each update overwrites them.
  GpsStatusChange lastChange;
  int updates = 0;
};

// n copies of the label an empty bar carries.
std::vector<std::string> Dashes(size_t n) {
  return std::vector<std::string>(n, "---");
}

TEST_F(GpsStatusFixture, StartsWithSixteenEmptyBarsAndEmptyFields) {
  ASSERT_EQ(view.Bars().size(), 16u);
  for (const SnrBar& bar : view.Bars()) EXPECT_EQ(bar, (SnrBar{0, "---", BarColour::kBlue}));
  EXPECT_EQ(view.Texts().latitude, "");
  EXPECT_EQ(view.Texts().utcTime, "");
}

// Three sentences of four satellites make one cycle of 12; nothing is drawn while it is gathered,
// and it appears only when sentence 1 of the next cycle arrives.
TEST_F(GpsStatusFixture, ThreeSentenceCycleIsShownWhenTheNextCycleStarts) {
  const std::vector<std::vector<Satellite>> cycle = {
      {{1, 10, 0, 30}, {2, 20, 30, 31}, {3, 30, 60, 32}, {4, 40, 90, 33}},
      {{5, 50, 120, 34}, {6, 60, 150, 35}, {7, 70, 180, 36}, {8, 80, 210, 37}},
      {{9, 5, 240, 38}, {10, 15, 270, 39}, {11, 25, 300, 40}, {12, 35, 330, 41}},
  };
  for (int n = 0; n < 3; ++n) {
    Feed(Gsv(3, n + 1, 12, cycle[static_cast<size_t>(n)]));
    // The first cycle has nothing before it: still the 16 empty bars.
    EXPECT_EQ(Labels(), Dashes(16)) << "after sentence " << n + 1;
  }
  // All 12 are gathered but not yet shown.
  EXPECT_EQ(view.Current().count, 12);

  // Sentence number 1 starts a new cycle: the 12 gathered move to Previous and are drawn, padded
  // with four "---" bars to 16.
  Feed(Gsv(3, 1, 12, {{20, 45, 45, 44}}));
  EXPECT_TRUE(lastChange.satellites);
  std::vector<std::string> expected = {"1", "2", "3", "4",  "5",  "6",
                                       "7", "8", "9", "10", "11", "12"};
  auto dashes = Dashes(4);
  expected.insert(expected.end(), dashes.begin(), dashes.end());
  EXPECT_EQ(Labels(), expected);
  // Bar and marker i belong to the i-th satellite of the drawn cycle: values 30 to 41 are the SNRs
  // given above and satellite numbers run 1 to 12.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(view.Bars()[static_cast<size_t>(i)].value, 30 + i);
    EXPECT_TRUE(view.Sky().Marker(i).visible) << i;
    EXPECT_EQ(view.Sky().Marker(i).satelliteNumber, i + 1);
  }
  // Marker 4 is satellite 5, given as elevation 50 and azimuth 120.
  EXPECT_EQ(view.Sky().Marker(4).azimuth, 120);
  EXPECT_EQ(view.Sky().Marker(4).elevation, 50);
  // Marker 12 would be a thirteenth satellite, which the cycle did not have.
  EXPECT_FALSE(view.Sky().Marker(12).visible);
  EXPECT_EQ(view.Sky().satelliteCount, 12);
  // The new collection holds the new cycle's first sentence.
  EXPECT_EQ(view.Current().count, 1);
  EXPECT_EQ(view.Current().satelliteNumber[0], 20);
  EXPECT_EQ(view.Previous().count, 12);
}

// With a total of 1 each sentence is a whole cycle, so each one draws the sentence before it.
TEST_F(GpsStatusFixture, SingleSentenceCyclesShowThePreviousSentence) {
  Feed(Gsv(1, 1, 2, {{3, 10, 10, 20}, {4, 10, 10, 21}}));
  EXPECT_EQ(Labels(), Dashes(16));
  // Draws the first sentence's satellites 3 and 4.
  Feed(Gsv(1, 1, 1, {{8, 10, 10, 22}}));
  EXPECT_EQ(Labels()[0], "3");
  EXPECT_EQ(Labels()[1], "4");
  EXPECT_EQ(Labels()[2], "---");
  // Draws the second sentence, which held only satellite 8, so the marker that showed satellite 4
  // is hidden again.
  Feed(Gsv(1, 1, 1, {{9, 10, 10, 23}}));
  EXPECT_EQ(Labels()[0], "8");
  EXPECT_EQ(Labels()[1], "---");
  // Markers of the satellites no longer shown are hidden.
  EXPECT_TRUE(view.Sky().Marker(0).visible);
  EXPECT_FALSE(view.Sky().Marker(1).visible);
  EXPECT_EQ(view.Sky().satelliteCount, 1);
}

// Total and number of the first and second GSV sentence, and whether the second starts a new
// cycle.
struct CycleStartCase {
  const char* name;
  int total1, number1, total2, number2;
  bool newCycle;
};

class CycleStartTest : public GpsStatusFixture,
                       public testing::WithParamInterface<CycleStartCase> {};

// If the second sentence joins the first's cycle, Current holds both satellites; if it starts a
// new one, the first cycle is drawn and Current holds only satellite 2.
TEST_P(CycleStartTest, NewCycleOrSameCycle) {
  const CycleStartCase& c = GetParam();
  Feed(Gsv(c.total1, c.number1, 8, {{1, 10, 10, 20}}));
  Feed(Gsv(c.total2, c.number2, 8, {{2, 10, 10, 20}}));
  EXPECT_EQ(lastChange.satellites, c.newCycle);
  EXPECT_EQ(view.Current().count, c.newCycle ? 1 : 2);
}

// A number one higher or the same number again continues the cycle; a falling number, a changed
// total or a total of 1 starts a new one. The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Rules, CycleStartTest,
                         testing::Values(CycleStartCase{"next_sentence", 2, 1, 2, 2, false},
                                         CycleStartCase{"same_number_again", 2, 2, 2, 2, false},
                                         CycleStartCase{"number_falls", 2, 2, 2, 1, true},
                                         CycleStartCase{"total_changes", 2, 1, 3, 2, true},
                                         CycleStartCase{"total_one", 1, 1, 1, 1, true}),
                         [](const testing::TestParamInfo<CycleStartCase>& info) {
                           return info.param.name;
                         });

// An empty SNR takes the previous cycle's SNR at the same index, not that of the same satellite:
// satellite 7 at index 0 gets 40 from satellite 5, and satellite 6 at index 1 gets 41.
TEST_F(GpsStatusFixture, EmptySnrTakesTheValueAtTheSamePlaceOfThePreviousCycle) {
  Feed(Gsv(1, 1, 2, {{5, 10, 10, 40}, {6, 10, 10, 41}}));
  Feed(Gsv(1, 1, 3, {{7, 10, 10, -1}, {6, 10, 10, -1}, {9, 10, 10, -1}}));
  // Starts a third cycle and so draws the second.
  Feed(Gsv(1, 1, 1, {{1, 10, 10, 20}}));  // shows the second cycle
  ASSERT_EQ(Labels()[0], "7");
  EXPECT_EQ(view.Bars()[0].value, 40);  // place 0 held satellite 5 before
  EXPECT_EQ(view.Bars()[1].value, 41);
  // Place 2 had no satellite in the cycle before: the SNR stays not reported.
  EXPECT_LT(view.Bars()[2].value, 0);
}

// Satellite 5 comes twice in one cycle; the second listing overwrites its elevation, azimuth and
// SNR at index 0, so the count is 3, not 4, and satellite 7 takes index 2.
TEST_F(GpsStatusFixture, SatelliteListedTwiceInACycleIsOneEntry) {
  Feed(Gsv(2, 1, 3, {{5, 10, 100, 30}, {6, 11, 110, 31}}));
  Feed(Gsv(2, 2, 3, {{5, 12, 120, 35}, {7, 13, 130, 32}}));
  ASSERT_EQ(view.Current().count, 3);
  EXPECT_EQ(view.Current().satelliteNumber[0], 5);
  EXPECT_EQ(view.Current().elevation[0], 12);
  EXPECT_EQ(view.Current().azimuth[0], 120);
  EXPECT_EQ(view.Current().snr[0], 35);
  EXPECT_EQ(view.Current().satelliteNumber[2], 7);
}

// Seven sentences of four give satellites 1 to 28, of which only the first 24 are kept.
TEST_F(GpsStatusFixture, ACycleKeepsAtMostTwentyFourSatellites) {
  for (int n = 1; n <= 7; ++n) {
    std::vector<Satellite> four;
    for (int k = 0; k < 4; ++k) four.push_back({(n - 1) * 4 + k + 1, 10, 10, 20 + k});
    Feed(Gsv(7, n, 28, four));
  }
  EXPECT_EQ(view.Current().count, 24);
  EXPECT_EQ(view.Current().satelliteNumber[23], 24);
  // A new cycle draws the 24 kept: 24 bars, none of them padding, and markers 0 to 23 visible.
  Feed(Gsv(1, 1, 1, {{40, 10, 10, 20}}));
  ASSERT_EQ(view.Bars().size(), 24u);  // more than 16: no "---" bars
  EXPECT_EQ(view.Bars()[23].label, "24");
  EXPECT_TRUE(view.Sky().Marker(23).visible);
  EXPECT_FALSE(view.Sky().Marker(24).visible);
  // The next drawing hides the 24 markers again before placing its one satellite.
  Feed(Gsv(1, 1, 1, {{41, 10, 10, 20}}));
  EXPECT_TRUE(view.Sky().Marker(0).visible);
  EXPECT_FALSE(view.Sky().Marker(1).visible);
  EXPECT_FALSE(view.Sky().Marker(23).visible);
  // With one satellite drawn the row is padded back to 16 bars.
  EXPECT_EQ(view.Bars().size(), 16u);
}

// A satellite number of 0 drops the entry, so satellite 12 takes index 0 and the count is 1.
TEST_F(GpsStatusFixture, EntriesWithoutSatelliteNumberAreLeftOut) {
  Feed(Gsv(1, 1, 2, {{0, 10, 10, 20}, {12, 10, 10, 20}}));
  EXPECT_EQ(view.Current().count, 1);
  EXPECT_EQ(view.Current().satelliteNumber[0], 12);
}

// The GSA sentence names satellites 04 and 09 in the fix; their bars in the drawn cycle {4, 5, 9}
// are lime and their markers in use, satellite 5 and the padding bars blue.
TEST_F(GpsStatusFixture, SatellitesInTheFixAreLime) {
  Feed(Sentence("GPGSA,A,3,04,09,,,,,,,,,,,1.8,1.0,1.5"));
  Feed(Gsv(1, 1, 3, {{4, 10, 10, 20}, {5, 10, 10, 21}, {9, 10, 10, 22}}));
  Feed(Gsv(1, 1, 1, {{4, 10, 10, 20}}));
  EXPECT_EQ(view.Bars()[0].colour, BarColour::kLime);
  EXPECT_EQ(view.Bars()[1].colour, BarColour::kBlue);
  EXPECT_EQ(view.Bars()[2].colour, BarColour::kLime);
  EXPECT_EQ(view.Bars()[3].colour, BarColour::kBlue);  // a "---" bar
  EXPECT_TRUE(view.Sky().Marker(0).inUse);
  EXPECT_FALSE(view.Sky().Marker(1).inUse);
}

// GSA and GGA each call the view once, counted by updates.
TEST_F(GpsStatusFixture, UpdatesOnEveryGnssSentence) {
  Feed(Sentence("GPGSA,A,3,04,09,,,,,,,,,,,1.8,1.0,1.5"));
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(lastChange.texts);  // no position yet
  Feed(Sentence("GPGGA,123519.00,2501.9980,N,12130.0000,E,1,08,0.9,545.4,M,46.9,M,,"));
  EXPECT_EQ(updates, 2);
  // Comes from GSA's mode field 3, fed before the GGA.
  EXPECT_EQ(view.Texts().fixMode, "3D");
  EXPECT_TRUE(lastChange.texts);
  // 2501.9980 is 25 degrees 1.998 minutes, that is 1 minute 59.88 seconds, shown as 59 whole
  // seconds; the degrees are padded to three places with a space.
  EXPECT_EQ(view.Texts().latitude,
            " 25\xC2\xB0"
            "01'59\"N");
  EXPECT_EQ(view.Texts().longitude,
            "121\xC2\xB0"
            "30'00\"E");
  EXPECT_EQ(view.Texts().inUse, "8");    // GGA's count of satellites in use
  EXPECT_EQ(view.Texts().hdop, " 1.0");  // HDOP comes from GSA
}

// The second GGA has fix quality 0, so the view keeps latitude, longitude, HDOP and in-use count
// from the first.
TEST_F(GpsStatusFixture, GgaWithoutFixLeavesThePositionFields) {
  Feed(Sentence("GPGGA,123519.00,2501.9980,N,12130.0000,E,1,08,0.9,545.4,M,46.9,M,,"));
  const GpsStatusTexts before = view.Texts();
  Feed(Sentence("GPGGA,123520.00,3000.0000,S,01000.0000,W,0,00,9.9,545.4,M,46.9,M,,"));
  EXPECT_EQ(view.Texts().latitude, before.latitude);
  EXPECT_EQ(view.Texts().longitude, before.longitude);
  EXPECT_EQ(view.Texts().hdop, before.hdop);
  EXPECT_EQ(view.Texts().inUse, before.inUse);
}

// ---- Texts from the store ----

GnssStore FixedStore() {
  // Value-initialised, so every field not set below, utcValid among them, starts at zero.
  GnssStore store{};
  store.positionValid = 1;
  store.latitude = 25.0333f;
  store.longitude = 121.5f;
  store.speedKnots = 3.456f;
  store.courseTrue = 87.25f;
  store.fixMode = 3;
  store.satellitesInView = 11;
  store.satellitesUsed = 7;
  store.hdop = 1.25f;
  return store;
}

// The record is value-initialised and at most size minus one bytes are copied, so the formatter
// always ends with a zero byte.
SentenceRecord Record(const char* formatter) {
  SentenceRecord record{};
  std::memcpy(record.formatter, formatter,
              std::min(std::strlen(formatter), sizeof record.formatter - 1));
  return record;
}

struct FixModeCase {
  int fixMode;
  const char* text;
};

// Runs without the intake, calling the view directly with a store whose fix mode is set per case.
class FixModeTest : public testing::TestWithParam<FixModeCase> {};

TEST_P(FixModeTest, Text) {
  GpsStatusView view;
  GnssStore store = FixedStore();
  // Narrowed to the store's int8_t field; -128 is that type's lowest value.
  store.fixMode = static_cast<int8_t>(GetParam().fixMode);
  view.UpdateGpsStatus(store, Record("GSA"));
  EXPECT_EQ(view.Texts().fixMode, GetParam().text);
}

// Only 2 and 3 get their own text; 1, 0, -128 and 4 all read "Lost".
INSTANTIATE_TEST_SUITE_P(Modes, FixModeTest,
                         testing::Values(FixModeCase{1, "Lost"}, FixModeCase{2, "2D"},
                                         FixModeCase{3, "3D"}, FixModeCase{0, "Lost"},
                                         FixModeCase{-128, "Lost"}, FixModeCase{4, "Lost"}));

// Checks formatting: speed 3.456 prints with two decimals as " 3.46 Kn", course 87.25 with one
// decimal as " 87.2", HDOP 1.25 as " 1.2".
TEST(GpsStatusTextTest, FieldsOfAValidPosition) {
  GpsStatusView view;
  view.UpdateGpsStatus(FixedStore(), Record("RMC"));
  const GpsStatusTexts& t = view.Texts();
  EXPECT_EQ(t.sog, " 3.46 Kn");
  EXPECT_EQ(t.cog, " 87.2\xC2\xB0");
  EXPECT_EQ(t.inView, "11");
  EXPECT_EQ(t.inUse, "7");
  EXPECT_EQ(t.hdop, " 1.2");
  EXPECT_EQ(t.utcDate, "");  // utcValid is clear
}

// Date and time are zero-padded, month 3 as "03" and minute 5 as "05".
TEST(GpsStatusTextTest, DateAndTimeOnlyWhileTheTimeIsValid) {
  GpsStatusView view;
  GnssStore store{};
  store.utcValid = 1;
  store.year = 2024;
  store.month = 3;
  store.day = 7;
  store.utcHour = 9;
  store.utcMinute = 5;
  store.utcSecond = 0;
  GpsStatusChange change = view.UpdateGpsStatus(store, Record("ZDA"));
  EXPECT_TRUE(change.texts);
  EXPECT_EQ(view.Texts().utcDate, "2024/03/07");
  EXPECT_EQ(view.Texts().utcTime, "09:05:00");
  EXPECT_EQ(view.Texts().latitude, "");  // positionValid is clear

  // With utcValid cleared the update reports no text change and the shown time stays at the
  // earlier value, not hour 10.
  store.utcValid = 0;
  store.utcHour = 10;
  change = view.UpdateGpsStatus(store, Record("ZDA"));
  EXPECT_FALSE(change.texts);
  EXPECT_EQ(view.Texts().utcTime, "09:05:00");
}

TEST(GpsStatusTextTest, SatellitesUsedBeyondTheTwelveKeptIsNotReadPastThem) {
  // GGA may report more satellites in use than the twelve GSA entries kept, or none
  // at all (-128): the in-use test looks at the twelve entries at most.
  for (int used : {14, 127, -128}) {
    GpsStatusView view;
    GnssStore store{};
    store.satellitesUsed = static_cast<int8_t>(used);
    // The twelve used-satellite entries hold 1 to 12, so satellite 3 is among them and satellite
    // 30 is not.
    for (int k = 0; k < 12; ++k) store.usedSatellites[k] = static_cast<int8_t>(k + 1);
    store.gsvTotal = 1;
    store.gsvNumber = 1;
    store.gsvCount = 2;
    store.gsvId[0] = 3;
    store.gsvId[1] = 30;
    // The first call gathers a single-sentence cycle with nothing before it; the second starts a
    // new cycle and draws the first, so the bars exist to check.
    view.UpdateGpsStatus(store, Record("GSV"));
    view.UpdateGpsStatus(store, Record("GSV"));
    // With 14 or 127 in use satellite 3 is found among the twelve entries; with -128 none are
    // counted.
    EXPECT_EQ(view.Bars()[0].colour, used > 0 ? BarColour::kLime : BarColour::kBlue) << used;
    EXPECT_EQ(view.Bars()[1].colour, BarColour::kBlue) << used;
  }
}

}  // namespace
}  // namespace pelyx::views
