// The reception summary as a picture: a polar chart in SVG, north up, the own position
// in the centre, range rings in nautical miles on a scale that fits the farthest
// station, the sectors' maximum ranges as a filled polygon and every placed station as
// a marker whose shape and colour give its class (legend below the chart).
#pragma once

#include <string>

#include "receiver/reception_summary.h"

namespace pelyx::tools {

// The spacing of the range rings and their count for a farthest range (1, 2 or 5 times
// a power of ten, four rings or a few more); a chart without ranges gets rings of 1 NM.
struct RangeScale {
  double ringStepNm = 1;
  int rings = 4;
  double OuterNm() const { return ringStepNm * rings; }
};
[[nodiscard]] RangeScale ScaleFor(double farthestNm);

// The whole SVG document.
[[nodiscard]] std::string SummarySvg(const receiver::ReceptionSummary& summary);

// Writes SummarySvg to `path` (replacing a file there); false with a message in `error`.
[[nodiscard]] bool WriteSummaryPlot(const std::string& path,
                                    const receiver::ReceptionSummary& summary, std::string& error);

}  // namespace pelyx::tools
