// The parsers of the formatter registry. Each takes the sentence as the decoder hands it
// over ($TTFFF,fields*hh or, after the proprietary rewrite, $PFFF,fields*hh), the commas
// the decoder found in it, and the record to fill.
#pragma once

#include "codec/fields.h"
#include "codec/records.h"

namespace pelyx::parsers {

// GNSS and navigation
[[nodiscard]] bool ParseGGA(char*, const FieldLayout&, SentenceRecord&);
// Each parser returns false at the first field it cannot read, and the fields read before that
// stay written in the record; the [[nodiscard]] keeps callers from dropping that result.
[[nodiscard]] bool ParseGBS(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGLL(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGSA(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGSV(char*, const FieldLayout&, SentenceRecord&);
// ParseGBS, ParseGSA, ParseGSV, ParseRMC and ParseGNS end with DropRest, so each accepts both the
// older field list and the longer NMEA 4.10 one.
[[nodiscard]] bool ParseRMC(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseVTG(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseZDA(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGNS(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseHDT(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseROT(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseVBW(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseDTM(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGRS(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseGST(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseOSD(char*, const FieldLayout&, SentenceRecord&);
// ParseRMA does not use the FieldLayout and walks the fields itself, so only its status and
// position fields decide whether it is accepted.
[[nodiscard]] bool ParseRMA(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseWPL(char*, const FieldLayout&, SentenceRecord&);

// AIS
[[nodiscard]] bool ParseVDM(char*, const FieldLayout&, SentenceRecord&);  // VDO too
// ParseVDM, ParseABM and ParseBBM fill the same encapsulation record, and each zeroes it only up
// to its own last header field before reading.
[[nodiscard]] bool ParseABM(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseBBM(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseTXT(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseABK(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseACK(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseALR(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseACA(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseACS(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseSSD(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseVSD(char*, const FieldLayout&, SentenceRecord&);
// ParseAIQ accepts only a first field of exactly "Smg" and rejects every other query target.
[[nodiscard]] bool ParseAIQ(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseSmg(char*, const FieldLayout&, SentenceRecord&);
// ParseQuery does not use the FieldLayout; it keeps the raw text between the first comma and the
// "*".
[[nodiscard]] bool ParseQuery(char*, const FieldLayout&, SentenceRecord&);

// Proprietary
[[nodiscard]] bool ParseMID(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseBDY(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseTST(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseFRQ(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseBTH(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseDBG(char*, const FieldLayout&, SentenceRecord&);
[[nodiscard]] bool ParseTPS(char*, const FieldLayout&, SentenceRecord&);
// ParseMOB rejects a malformed hexadecimal id or short byte field, but a malformed data field only
// leaves its length at 0.
[[nodiscard]] bool ParseMOB(char*, const FieldLayout&, SentenceRecord&);

}  // namespace pelyx::parsers
