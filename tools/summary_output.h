// The reception summary as `pelyx` prints it: one JSON object or readable text.
#pragma once

#include <cstdio>
#include <string>

#include "receiver/reception_summary.h"
#include "tools/json_writer.h"

namespace pelyx::tools {

// {"summary": {...}} with the keys the README documents: check, channels, types,
// damaged, ownPosition, stationCount, stations, sectors, farthest, minutes. Unknown
// values are null. Distances are rounded to 0.001 NM, bearings to 0.01 degree, rates
// to 0.01 message per minute.
void AppendSummary(JsonWriter& json, const receiver::ReceptionSummary& summary);

// The same as readable text, one section after the other.
void PrintSummaryText(std::FILE* out, const receiver::ReceptionSummary& summary);

}  // namespace pelyx::tools
