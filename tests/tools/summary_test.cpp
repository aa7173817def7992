// pelyx decode --summary and --plot on composed and garbage recordings: the summary line,
// its keys and values, and the polar chart (well-formed SVG, rendered once with headless
// Chromium when it is installed, into screenshots/ of the build folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/encoder.h"
#include "sim/sentences.h"
#include "tests/support/destination.h"
#include "tests/tools/json_check.h"
#include "tests/tools/run_pelyx.h"
#include "tests/tools/xml_check.h"
#include "tools/summary_plot.h"

namespace pelyx::tools {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::ReadWholeFile;
using testing::RunPelyx;
using testing::RunResult;
using testing::XmlElement;
using testing::XmlReader;

namespace fs = std::filesystem;

// The receiver's own position; every scene station is placed relative to it.
constexpr test_support::LatLon kOwn{-41.3, 174.8};

struct Placed {
  int stationClass;  // 3 Class A, 4 Class B, 0 base station, 2 aid to navigation
  uint32_t mmsi;
  double bearingDeg;
  double distanceNm;
};
// One station of each class, each bearing in a different 10-degree sector; the base station at 40
// NM is the farthest.
const Placed kScene[] = {
    {3, 512000001, 45, 10},
    {4, 512000002, 205, 25},
    {2, 995120003, 303, 4},
    {0, 5120004, 125, 40},
};

// Encapsulate may split a payload over several sentences; they are joined into one string.
std::string Vdm(const sim::ArmouredPayload& payload, char channel) {
  sim::Encapsulation how;
  how.channel = channel;
  std::string text;
  for (const std::string& s : sim::Encapsulate(payload, how)) text += s;
  return text;
}

// A fix at the given hour and minute on one fixed day at kOwn, with an HDOP of 1.
sim::GnssFix FixAt(int hour, int minute) {
  sim::GnssFix fix{};
  fix.time = {2026, 12, 13, hour, minute, 0, 0};
  fix.position = {kOwn.latitude, kOwn.longitude};
  fix.hdop = 1;
  return fix;
}

// Two minutes of the receiver's own fixes with every station heard once in between,
// alternately on channel A and B.
std::string SceneRecording() {
  // Fixes at 12:00 and 12:02 bracket the messages, giving the 2.0 minutes the summary reports.
  std::string bytes = sim::RmcSentence(FixAt(12, 0));
  char channel = 'A';
  for (const Placed& p : kScene) {
    // Destination puts each station at its bearing and distance from kOwn, so the decoder's
    // distance and bearing must come back within the tolerances checked below.
    const test_support::LatLon to = test_support::Destination(kOwn, p.bearingDeg, p.distanceNm);
    const sim::Position at{to.latitude, to.longitude};
    sim::Station station{};
    station.mmsi = p.mmsi;
    station.name = "BUOY";
    station.start = at;
    // The class picks the message: Class A a type 1 position report, the others their own reports;
    // the test expects types 1, 4, 18 and 21 to result.
    switch (p.stationClass) {
      case 3:
        bytes += Vdm(sim::PositionReport(1, p.mmsi, 0, at, 5, 10, 0), channel);
        break;
      case 4:
        bytes += Vdm(sim::ClassBPositionReport(station, at, 0), channel);
        break;
      case 2:
        bytes += Vdm(sim::AidToNavigationReport(station, at, 0), channel);
        break;
      default:
        bytes += Vdm(sim::BaseStationReport(p.mmsi, FixAt(12, 1).time, at), channel);
    }
    // Channels alternate A, B, A, B, so each carries two messages: 1.0 per minute over the two
    // minutes.
    channel = channel == 'A' ? 'B' : 'A';
  }
  return bytes + sim::RmcSentence(FixAt(12, 2));
}

// A temporary folder named by the process id, created on construction and removed with everything
// in it on destruction.
class Scratch {
 public:
  Scratch()
      : path_(fs::temp_directory_path() / ("pelyx-summary-test-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  // Only a path; nothing is created, so the program under test can write there.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// The summary object of the last output line.
JsonValue SummaryOf(const RunResult& r) {
  EXPECT_FALSE(r.out.empty());
  // Searching from size() - 2 passes over the final newline, so the newline found is the one
  // ending the line before the last; npos means the output is a single line.
  const size_t start = r.out.rfind('\n', r.out.size() - 2);
  const std::string last = r.out.substr(start == std::string::npos ? 0 : start + 1);
  JsonValue value;
  std::string error;
  EXPECT_TRUE(JsonReader::Parse(last, value, error)) << error << ": " << last;
  // The last line must be an object with the single key "summary".
  EXPECT_EQ(value.Keys(), std::vector<std::string>{"summary"});
  const JsonValue* summary = value.Find("summary");
  return summary != nullptr ? *summary : JsonValue{};
}

// Gives -1 when the value is absent, so the test goes on past the failed expectation instead of
// dereferencing null.
double Num(const JsonValue* v) {
  EXPECT_TRUE(v != nullptr && v->type == JsonValue::Type::kNumber);
  return v != nullptr ? v->Number() : -1;
}
// An absent key is not null: the sectors give null ranges, while unplaced stations leave their
// distance keys out.
bool IsNull(const JsonValue* v) {
  return v != nullptr && v->type == JsonValue::Type::kNull;
}

TEST(DecodeSummary, TheLastLineSummarisesAComposedRecording) {
  Scratch scratch;
  const std::string file = scratch.Write("scene.nmea", SceneRecording());
  // --now sets the time the summary treats as the present; every station's lastHeard is expected
  // to equal it below.
  const RunResult r = RunPelyx({"decode", "--summary", "--now", "2026-12-13 12:02:00", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue s = SummaryOf(r);
  // The keys are compared as an ordered list, so the output's key order is part of what is tested.
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"check", "channels", "types", "damaged",
                                                "ownPosition", "stationCount", "stations",
                                                "sectors", "farthest", "minutes"}));
  EXPECT_NEAR(Num(s.Find("minutes")), 2.0, 1e-9);
  const JsonValue* channels = s.Find("channels");
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(channels->Keys(), (std::vector<std::string>{"A", "B"}));
  // Channel A carries the first and third stations: 2 messages over 2 minutes is 1.0 per minute.
  EXPECT_EQ(Num(channels->Find("A")->Find("messages")), 2);
  EXPECT_NEAR(Num(channels->Find("A")->Find("perMinute")), 1.0, 1e-9);
  EXPECT_EQ(s.Find("types")->Keys(), (std::vector<std::string>{"1", "4", "18", "21"}));
  EXPECT_EQ(s.Find("damaged")->Keys(),
            (std::vector<std::string>{"checksum", "tooLong", "incomplete", "undecodable"}));
  const JsonValue* own = s.Find("ownPosition");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Find("source")->text, "gnss");
  EXPECT_NEAR(Num(own->Find("latitude")), kOwn.latitude, 1e-4);
  // No product information in the recording: those rows fail; the fix passes.
  EXPECT_FALSE(s.Find("check")->Find("firmwareVersion")->Find("passes")->boolean);
  EXPECT_TRUE(s.Find("check")->Find("gpsFix")->Find("passes")->boolean);
  // Without the recorded product answer the check has these five rows only.
  EXPECT_EQ(s.Find("check")->Keys(), (std::vector<std::string>{"firmwareVersion", "serialNumber",
                                                               "gpsFix", "channelA", "channelB"}));

  EXPECT_EQ(Num(s.Find("stationCount")), std::size(kScene));
  const JsonValue* stations = s.Find("stations");
  ASSERT_EQ(stations->items.size(), std::size(kScene));
  for (size_t i = 0; i < std::size(kScene); ++i) {
    // The list is newest first, so index 0 is the last scene entry, the base station.
    const Placed& p = kScene[std::size(kScene) - 1 - i];  // the last heard first
    const JsonValue& st = stations->items[i];
    SCOPED_TRACE(p.mmsi);
    EXPECT_EQ(st.Keys(), (std::vector<std::string>{"mmsi", "name", "class", "messages", "lastHeard",
                                                   "distanceNm", "bearingDeg"}));
    EXPECT_EQ(Num(st.Find("mmsi")), p.mmsi);
    EXPECT_EQ(Num(st.Find("class")), p.stationClass);
    EXPECT_EQ(st.Find("lastHeard")->text, "2026-12-13 12:02:00");
    EXPECT_NEAR(Num(st.Find("distanceNm")), p.distanceNm, 0.01);
    EXPECT_NEAR(Num(st.Find("bearingDeg")), p.bearingDeg, 0.05);
  }
  const JsonValue* sectors = s.Find("sectors");
  ASSERT_EQ(sectors->items.size(), 36u);
  int heard = 0;
  for (const JsonValue& sector : sectors->items) {
    const double from = Num(sector.Find("fromDeg"));
    EXPECT_EQ(Num(sector.Find("toDeg")), from + 10);
    const Placed* in = nullptr;
    // The last scene station whose bearing lies in [from, from + 10) is the one expected there;
    // e.g. the sector from 120 holds the base station at 125 degrees.
    for (const Placed& p : kScene) in = p.bearingDeg >= from && p.bearingDeg < from + 10 ? &p : in;
    if (in == nullptr) {
      EXPECT_TRUE(IsNull(sector.Find("maxRangeNm")));
      EXPECT_TRUE(IsNull(sector.Find("mmsi")));
      continue;
    }
    ++heard;
    EXPECT_NEAR(Num(sector.Find("maxRangeNm")), in->distanceNm, 0.01);
    EXPECT_EQ(Num(sector.Find("mmsi")), in->mmsi);
  }
  // Each of the four stations falls in a sector of its own.
  EXPECT_EQ(heard, 4);
  const JsonValue* farthest = s.Find("farthest");
  EXPECT_EQ(Num(farthest->Find("mmsi")), 5120004);
  EXPECT_NEAR(Num(farthest->Find("distanceNm")), 40, 0.01);
  EXPECT_NEAR(Num(farthest->Find("bearingDeg")), 125, 0.05);
}

TEST(DecodeSummary, TheRecordedProductInformationFillsTheCheckRows) {
  // The recorded product answer: firmware, serial number and further lines, one of which is
  // expected to fill an nmea2000 row.
  const std::string answer =
      "$PTSK,R,TXT,FIRMWARE=3.2.07*00\r\n$PTSK,R,TXT,SERIAL NO.=PX-9*00\r\n"
      "$PTSK,R,TXT,DAUGHTER BOARD=1*00\r\n$PTSK,R,TXT,N2K: BUS OK*00\r\n";
  Scratch scratch;
  const std::string file = scratch.Write("answer.nmea", answer + SceneRecording());
  const RunResult r = RunPelyx({"decode", "--summary", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue summary = SummaryOf(r);
  const JsonValue* check = summary.Find("check");
  ASSERT_NE(check, nullptr);
  struct Row {
    const char* name;
    const char* value;
    bool passes;
  };
  // With the answer recorded the check has seven rows in this order; wifi has no value in the
  // answer and fails, and each channel row holds its message count of 2.
  const Row rows[] = {{"firmwareVersion", "3.2.07", true},
                      {"serialNumber", "PX-9", true},
                      {"gpsFix", "Fixed", true},
                      {"nmea2000", "BUS OK", true},
                      {"wifi", "", false},
                      {"channelA", "2", true},
                      {"channelB", "2", true}};
  ASSERT_EQ(check->members.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(check->members[i].first, rows[i].name);
    EXPECT_EQ(check->members[i].second.Find("value")->text, rows[i].value);
    EXPECT_EQ(check->members[i].second.Find("passes")->boolean, rows[i].passes);
  }
}

TEST(DecodeSummary, GarbageAndAnUnknownPositionStillGiveASummary) {
  std::string garbage;
  // Deterministic pseudo-random bytes: a linear congruential step each round, keeping the top
  // eight bits of the state.
  uint32_t x = 99;
  for (int i = 0; i < 50000; ++i) {
    x = x * 1664525u + 1013904223u;
    garbage += static_cast<char>(x >> 24);
  }
  // Stations without the own ship's position: heard, but neither placed nor in a sector.
  std::string stations;
  for (const Placed& p : kScene) {
    // No fix precedes these reports, so there is no own position to place them from; they are
    // still counted as stations.
    stations += Vdm(sim::PositionReport(1, p.mmsi, 0, {10, 10}, 0, 0, 0), 'A');
  }
  Scratch scratch;
  const std::string file = scratch.Write("garbage.nmea", garbage + "\n" + stations);
  const RunResult r = RunPelyx({"decode", "--summary", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue s = SummaryOf(r);
  // With no fixes at all the position, the farthest station, the duration and so every rate are
  // null.
  EXPECT_TRUE(IsNull(s.Find("ownPosition")));
  EXPECT_TRUE(IsNull(s.Find("farthest")));
  EXPECT_TRUE(IsNull(s.Find("minutes")));
  EXPECT_TRUE(IsNull(s.Find("channels")->Find("A")->Find("perMinute")));
  EXPECT_GT(Num(s.Find("damaged")->Find("tooLong")), 0);
  ASSERT_EQ(s.Find("stations")->items.size(), std::size(kScene));
  for (const JsonValue& st : s.Find("stations")->items) {
    // Unplaced stations leave distanceNm and bearingDeg out entirely instead of giving null.
    EXPECT_EQ(st.Find("distanceNm"), nullptr);
    EXPECT_EQ(st.Find("bearingDeg"), nullptr);
  }
  for (const JsonValue& sector : s.Find("sectors")->items) {
    EXPECT_TRUE(IsNull(sector.Find("maxRangeNm")));
  }
}

TEST(DecodeSummary, OptionsThatNeedTheSummaryOrAValidPositionAreRefused) {
  // --position and --plot are refused without --summary, and a latitude of 95 or a text that is no
  // number is refused even with it.
  const std::vector<std::vector<std::string>> cases = {
      {"decode", "--position", "10,10"},
      {"decode", "--plot", "/dev/null"},
      {"decode", "--summary", "--position", "95,10"},
      {"decode", "--summary", "--position", "ten,ten"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[2]);
    const RunResult r = RunPelyx(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Each refusal exits with 1, prints nothing on standard output and begins its message with
    // "pelyx decode: ".
    EXPECT_EQ(r.err.rfind("pelyx decode: ", 0), 0u) << r.err;
  }
}

TEST(SummaryPlot, RingsFitTheFarthestStation) {
  struct Case {
    double farthest, step;
    int rings;
  };
  // Each case gives the farthest distance and the ring step and count expected; e.g. 4.1 NM takes
  // three rings of 2 NM, 45.2 NM three of 20, and 0 NM still four rings of 1.
  const Case cases[] = {{0, 1, 4},     {3.7, 1, 4},   {4.1, 2, 3},  {40, 10, 4},
                        {45.2, 20, 3}, {0.3, 0.1, 3}, {120, 50, 3}, {20, 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.farthest);
    const RangeScale scale = ScaleFor(c.farthest);
    EXPECT_DOUBLE_EQ(scale.ringStepNm, c.step);
    EXPECT_EQ(scale.rings, c.rings);
    // Whatever the scale, the outermost ring must reach the farthest station.
    EXPECT_GE(scale.OuterNm(), c.farthest);
  }
}

TEST(SummaryPlot, ThePlotIsWellFormedSvgWithRingsSectorsAndALegend) {
  Scratch scratch;
  const std::string file = scratch.Write("scene.nmea", SceneRecording());
  const std::string plot = scratch.File("scene.svg");
  const RunResult r =
      RunPelyx({"decode", "--summary", "--now", "2026-12-13 12:02:00", "--plot", plot, file});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadWholeFile(plot);
  std::vector<XmlElement> elements;
  std::string error;
  ASSERT_TRUE(XmlReader::Parse(svg, elements, error)) << error;
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "svg");
  EXPECT_EQ(elements[0].attributes["xmlns"], "http://www.w3.org/2000/svg");

  // Only text contents and the number of polygons are gathered for the checks below.
  std::vector<std::string> texts;
  int polygons = 0;
  for (const XmlElement& e : elements) {
    if (e.name == "text") texts.push_back(e.text);
    if (e.name == "polygon") ++polygons;
  }
  auto has = [&](const std::string& text) {
    for (const std::string& t : texts) {
      if (t == text) return true;
    }
    return false;
  };
  // Rings of 10 NM up to the base station at 40 NM; compass; legend; counts in the title.
  for (const char* label : {"10 NM", "20 NM", "30 NM", "40 NM", "N", "E", "S", "W", "Class A",
                            "Class B", "Base station", "Aid to navigation"}) {
    EXPECT_TRUE(has(label)) << label;
  }
  // 40 NM falls exactly on the fourth ring, so no fifth ring is drawn.
  EXPECT_FALSE(has("50 NM"));
  // The title counts messages, stations and placed stations; all four are placed in this scene.
  EXPECT_TRUE(has("AIS reception: 4 messages, 4 stations (4 placed)"));
  EXPECT_TRUE(has("over 2.0 min, last heard 2026-12-13 12:02:00"));
  // The sector polygon, the Class B triangle and the aid's diamond, twice each with the
  // legend's.
  EXPECT_EQ(polygons, 1 + 2 + 2);
}

TEST(SummaryPlot, HeadlessChromiumRendersThePlot) {
  // command -v fails when chromium is not on the path, and the test is then skipped instead of
  // failed.
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  }
  Scratch scratch;
  const std::string file = scratch.Write("scene.nmea", SceneRecording());
  const fs::path dir = PELYX_SCREENSHOT_DIR;
  fs::create_directories(dir);
  const std::string plot = (dir / "reception-plot.svg").string();
  const std::string png = (dir / "reception-plot.png").string();
  // An old screenshot is removed first, so the exists check below proves this run wrote one.
  fs::remove(png);
  const RunResult r =
      RunPelyx({"decode", "--summary", "--now", "2026-12-13 12:02:00", "--plot", plot, file});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string profile = scratch.File("chromium-profile");
  // The browser profile goes into the scratch folder and is removed with it; timeout bounds a
  // browser that hangs.
  const std::string command =
      "timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--user-data-dir=" +
      testing::ShellQuoted(profile) +
      " --window-size=640,720 --screenshot=" + testing::ShellQuoted(png) + " " +
      testing::ShellQuoted("file://" + plot) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(fs::exists(png));
  // A PNG of the window's size: the signature and the IHDR width and height.
  const std::string bytes = ReadWholeFile(png);
  // More than 24 bytes are needed to read the height at offsets 20 to 23.
  ASSERT_GT(bytes.size(), 24u);
  // Bytes 1 to 3 of the PNG signature spell "PNG"; byte 0 is not a letter.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Reads a big-endian 32-bit number, as PNG stores it; the IHDR width and height sit at offsets
  // 16 and 20, after the 8-byte signature and the chunk's length and type.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 720u);
}

}  // namespace
}  // namespace pelyx::tools
