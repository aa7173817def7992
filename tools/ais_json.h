// The AIS parts of `pelyx decode` output: the decoded message of a line ("ais" and
// "slot"), the target table ("targets") and the reception counters.
#pragma once

#include "ais/message.h"
#include "ais/targets.h"
#include "codec/clock.h"
#include "tools/json_writer.h"

namespace pelyx::tools {

// Appends the object of one decoded message: "type" first, then every field of its
// layout in transmission order (fields a short payload did not carry print their
// cleared value), then for an addressed type 22 the two destination MMSIs.
void AppendAisMessage(JsonWriter& out, const ais::DecodedMessage& message);

// Appends the array of the slots in use whose MMSI is not 0, in slot order.
void AppendTargets(JsonWriter& out, const ais::TargetTable& table);

// Reads "YYYY-MM-DD hh:mm:ss"; false when the text is not such a time.
bool ParseLocalTime(const char* text, LocalTime& time);

}  // namespace pelyx::tools
