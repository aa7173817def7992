/*
 * Draws a ReceptionSummary as a self-contained SVG polar chart and writes it to a file. ScaleFor
 * picks a ring spacing from the farthest station's distance, and SummarySvg converts every range
 * and bearing to pixels with Polar against that scale's outer ring. SummarySvg appends elements to
 * one string in paint order: background, title, rings and bearing lines, sector polygon, ring
 * labels and compass letters, station markers, own position and legend. Marker and Text each build
 * one element, formatting numbers with Number and passing visible text through Escaped.
 * WriteSummaryPlot renders the whole document first, then writes it with one call.
 */
#include "tools/summary_plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace pelyx::tools {

namespace {

// Canvas size in pixels; the outer ring spans y 110 to 630, between the title lines at y 30 to 74
// and the legend at y 690.
constexpr int kWidth = 640;
constexpr int kHeight = 720;
constexpr double kCentreX = 320;
constexpr double kCentreY = 370;
constexpr double kRadius = 260;

// One marker per kind of station: shape, fill colour, legend text.
struct MarkerStyle {
  const char* shape;  // "circle", "triangle", "square", "diamond"
  const char* colour;
  const char* legend;
};

// Class codes 3, 4, 0 and 2 get their own markers; every other code, 1 included, shares the grey
// circle.
MarkerStyle StyleOf(int stationClass) {
  switch (stationClass) {
    case 3:
      return {"circle", "#1f5fbf", "Class A"};
    case 4:
      return {"triangle", "#1a9641", "Class B"};
    case 0:
      return {"square", "#d7301f", "Base station"};
    case 2:
      return {"diamond", "#7b3294", "Aid to navigation"};
    default:
      return {"circle", "#8c8c8c", "Other / unknown"};
  }
}

// Every SVG coordinate and size is written with one decimal, e.g. 319.96 becomes "320.0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A range in NM as a ring label: no decimals where none are needed.
std::string RangeLabel(double nm) {
  char text[32];
  // The 1e-9 tolerance prints near-integers without decimals; other values go through %g, which
  // drops trailing digits, e.g. 0.1 * 3 gives "0.3 NM" and 20 gives "20 NM".
  if (std::fabs(nm - std::round(nm)) < 1e-9) {
    std::snprintf(text, sizeof text, "%.0f NM", nm);
  } else {
    std::snprintf(text, sizeof text, "%g NM", nm);
  }
  return text;
}

// Escapes the characters that are special in XML markup. Bytes from 0x80 up compare as unsigned
// and pass through, so multi-byte UTF-8 survives, while tab and newline also become '?'.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters have no place in XML 1.0 text.
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return out;
}

struct Point {
  double x, y;
};

// Bearing runs clockwise from north, and y is subtracted because SVG y grows downward. Ranges
// beyond outerNm are clamped to the outer ring, and a non-positive outerNm puts every point at the
// centre, e.g. range 10 at bearing 90 with outer 20 gives (450, 370).
Point Polar(double rangeNm, double bearingDeg, double outerNm) {
  const double r = outerNm > 0 ? std::min(rangeNm / outerNm, 1.0) * kRadius : 0;
  const double a = bearingDeg * std::numbers::pi / 180.0;
  return {kCentreX + r * std::sin(a), kCentreY - r * std::cos(a)};
}

// Draws one marker centred on p, with size about its half-width in pixels; any shape name other
// than circle, square or triangle is drawn as a diamond, and the triangle points up.
std::string Marker(const MarkerStyle& style, Point p, double size) {
  std::string svg;
  const std::string fill = std::string(" fill=\"") + style.colour + "\" stroke=\"#202020\"/>\n";
  if (std::strcmp(style.shape, "circle") == 0) {
    svg = "<circle cx=\"" + Number(p.x) + "\" cy=\"" + Number(p.y) + "\" r=\"" + Number(size) +
          "\"" + fill;
  } else if (std::strcmp(style.shape, "square") == 0) {
    svg = "<rect x=\"" + Number(p.x - size) + "\" y=\"" + Number(p.y - size) + "\" width=\"" +
          Number(2 * size) + "\" height=\"" + Number(2 * size) + "\"" + fill;
  } else if (std::strcmp(style.shape, "triangle") == 0) {
    svg = "<polygon points=\"" + Number(p.x) + "," + Number(p.y - size * 1.2) + " " +
          Number(p.x - size * 1.1) + "," + Number(p.y + size * 0.8) + " " +
          Number(p.x + size * 1.1) + "," + Number(p.y + size * 0.8) + "\"" + fill;
  } else {
    svg = "<polygon points=\"" + Number(p.x) + "," + Number(p.y - size * 1.3) + " " +
          Number(p.x + size * 1.1) + "," + Number(p.y) + " " + Number(p.x) + "," +
          Number(p.y + size * 1.3) + " " + Number(p.x - size * 1.1) + "," + Number(p.y) + "\"" +
          fill;
  }
  return svg;
}

// extra is inserted raw into the tag, so it must consist of whole attributes starting with a
// space; only the text content is escaped.
std::string Text(Point p, const std::string& text, const char* anchor, int size,
                 const char* extra = "") {
  return "<text x=\"" + Number(p.x) + "\" y=\"" + Number(p.y) + "\" font-size=\"" +
         std::to_string(size) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" + Escaped(text) +
         "</text>\n";
}

// The title's second line: the minutes covered and the last-heard times of the stations.
std::string SpanText(const receiver::ReceptionSummary& s) {
  std::string text;
  if (s.minutes) {
    char minutes[48];
    std::snprintf(minutes, sizeof minutes, "over %.1f min", *s.minutes);
    text = minutes;
  } else {
    text = "time span unknown";
  }
  if (!s.stations.empty()) {
    // lastHeard values are compared as strings, so first and last are the lexicographically least
    // and greatest; with one station, or all times equal, only one time is shown.
    auto [first, last] =
        std::minmax_element(s.stations.begin(), s.stations.end(),
                            [](const auto& a, const auto& b) { return a.lastHeard < b.lastHeard; });
    text += ", last heard " + first->lastHeard;
    if (last->lastHeard != first->lastHeard) text += " to " + last->lastHeard;
  }
  return text;
}

}  // namespace

RangeScale ScaleFor(double farthestNm) {
  RangeScale scale;
  // Zero, negative, NaN and infinite ranges keep the default 1 NM step with four rings.
  if (!(farthestNm > 0) || !std::isfinite(farthestNm)) return scale;
  // The smallest step of 1, 2 or 5 times a power of ten with which four to eight rings
  // reach the farthest range.
  const double raw = farthestNm / 4;
  // For example, farthest 23 NM gives raw 5.75 and power 1; 1, 2 and 5 are too small, so the step
  // is 10, rings is ceil(2.3) = 3 and the outer ring is 30 NM.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    // The 1 - 1e-12 factor lets a step exactly equal to raw win despite rounding in log10 and pow,
    // e.g. 8 NM gives raw 2 and step 2.
    if (m * power >= raw * (1 - 1e-12)) {
      scale.ringStepNm = m * power;
      break;
    }
  }
  // The - 1e-9 keeps an exact multiple from gaining a ring through rounding, so 8 NM with step 2
  // gives 4 rings; at least one ring is kept.
  scale.rings = std::max(1, static_cast<int>(std::ceil(farthestNm / scale.ringStepNm - 1e-9)));
  return scale;
}

std::string SummarySvg(const receiver::ReceptionSummary& s) {
  // With no farthest station the range is 0, so ScaleFor returns its default scale.
  const double farthest = s.farthest ? s.farthest->distanceNm : 0;
  const RangeScale scale = ScaleFor(farthest);
  const double outer = scale.OuterNm();
  size_t placed = 0;
  // placed counts stations with a distance, although drawing them below also needs a bearing.
  for (const auto& st : s.stations) placed += st.distanceNm.has_value();

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
         "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
         " " + std::to_string(kHeight) + "\" font-family=\"sans-serif\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\" fill=\"#ffffff\"/>\n";

  // Title: counts, then the time span.
  char title[160];
  std::snprintf(title, sizeof title, "AIS reception: %llu messages, %zu stations (%zu placed)",
                static_cast<unsigned long long>(s.Messages()), s.stations.size(), placed);
  svg += "<title>" + Escaped(title) + "</title>\n";
  // The same title text is used as the document's <title> and as the visible bold heading.
  svg += Text({kCentreX, 30}, title, "middle", 18, " font-weight=\"bold\"");
  svg += Text({kCentreX, 54}, SpanText(s), "middle", 13);
  if (!s.ownPosition) {
    svg +=
        Text({kCentreX, 74}, "own position unknown: no ranges", "middle", 13, " fill=\"#b00000\"");
  }

  // Range rings with their labels, and bearing lines every 30 degrees.
  svg += "<g fill=\"none\" stroke=\"#b0b0b0\" stroke-width=\"1\">\n";
  // Rings are evenly spaced in pixels, and the last has radius kRadius, the same outer ring that
  // Polar scales against.
  for (int ring = 1; ring <= scale.rings; ++ring) {
    svg += "<circle cx=\"" + Number(kCentreX) + "\" cy=\"" + Number(kCentreY) + "\" r=\"" +
           Number(kRadius * ring / scale.rings) + "\"/>\n";
  }
  for (int bearing = 0; bearing < 360; bearing += 30) {
    const Point end = Polar(outer, bearing, outer);
    svg += "<line x1=\"" + Number(kCentreX) + "\" y1=\"" + Number(kCentreY) + "\" x2=\"" +
           Number(end.x) + "\" y2=\"" + Number(end.y) + "\"/>\n";
  }
  svg += "</g>\n";

  // The sectors' maximum ranges: each sector an arc-less wedge at its range.
  if (s.farthest) {
    std::string points;
    // Each sector adds two vertices at its maximum range, one at fromDeg and one at toDeg, joined
    // to its neighbours by straight edges in sector order; a sector without a range adds two
    // points at the centre.
    for (const receiver::Sector& sector : s.sectors) {
      const double r = sector.maxRangeNm.value_or(0);
      for (double b : {static_cast<double>(sector.fromDeg), static_cast<double>(sector.toDeg)}) {
        const Point p = Polar(r, b, outer);
        points += Number(p.x) + "," + Number(p.y) + " ";
      }
    }
    svg += "<polygon points=\"" + points +
           "\" fill=\"#4a90d9\" fill-opacity=\"0.25\" stroke=\"#2a6fb8\" stroke-width=\"1.5\"/>\n";
  }

  for (int ring = 1; ring <= scale.rings; ++ring) {
    const double nm = scale.ringStepNm * ring;
    // Labels sit on the 45-degree bearing, moved 3 px right and up off the ring.
    const Point p = Polar(nm, 45, outer);
    svg += Text({p.x + 3, p.y - 3}, RangeLabel(nm), "start", 11, " fill=\"#606060\"");
  }
  const char* compass[] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i) {
    // The four letters go at bearings 0, 90, 180 and 270; y + 5 lowers the text baseline below the
    // computed point.
    const Point p = Polar(outer * 1.07, i * 90.0, outer);
    svg += Text({p.x, p.y + 5}, compass[i], "middle", 15, " font-weight=\"bold\"");
  }

  // The stations, the farthest drawn last so that it stays on top; the own ship.
  for (auto it = s.stations.rbegin(); it != s.stations.rend(); ++it) {
    // Walks the list backwards, so the first station is drawn last and, because later SVG elements
    // paint over earlier ones, lies on top; stations lacking distance or bearing are skipped.
    if (!it->distanceNm || !it->bearingDeg) continue;
    svg += Marker(StyleOf(it->stationClass), Polar(*it->distanceNm, *it->bearingDeg, outer), 5);
  }
  // The own-position dot comes after all markers, so none of them covers it.
  svg += "<circle cx=\"" + Number(kCentreX) + "\" cy=\"" + Number(kCentreY) +
         "\" r=\"4\" fill=\"#000000\"/>\n";

  // Legend.
  const int legendClasses[] = {3, 4, 0, 2, 5};
  // Legend entries run left to right from x 40 along y 690; code 5 reaches StyleOf's default and
  // shows the grey "Other / unknown" circle.
  double x = 40;
  const double y = kHeight - 30;
  for (int c : legendClasses) {
    const MarkerStyle style = StyleOf(c);
    svg += Marker(style, {x, y - 4}, 5);
    svg += Text({x + 10, y}, style.legend, "start", 12);
    // The advance estimates 7 px per legend character plus 34 px for marker and gap, e.g. "Class
    // A" moves x by 83.
    x += 20 + 7.0 * static_cast<double>(std::strlen(style.legend)) + 14;
  }
  svg += "</svg>\n";
  return svg;
}

bool WriteSummaryPlot(const std::string& path, const receiver::ReceptionSummary& summary,
                      std::string& error) {
  const std::string svg = SummarySvg(summary);
  // Mode "wb" truncates any existing file, and errno from a failed open supplies the message.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // fclose runs even after a short write, and its result is checked too, because buffered data can
  // fail to reach the file only at close; a failure may leave a partial file.
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace pelyx::tools
