// The parsers of the formatter registry. Each takes the sentence as the decoder hands it
// over ($TTFFF,fields*hh or, after the proprietary rewrite, $PFFF,fields*hh), the number
// of commas the decoder counted in it, and the record to fill.
#pragma once

#include "codec/records.h"

namespace pelyx::parsers {

// GNSS and navigation
[[nodiscard]] bool ParseGGA(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGBS(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGLL(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGSA(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGSV(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseRMC(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseVTG(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseZDA(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGNS(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseHDT(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseROT(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseVBW(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseDTM(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGRS(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseGST(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseOSD(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseRMA(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseWPL(char*, int, SentenceRecord&);

// AIS
[[nodiscard]] bool ParseVDM(char*, int, SentenceRecord&);  // VDO too
[[nodiscard]] bool ParseABM(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseBBM(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseTXT(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseABK(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseACK(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseALR(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseACA(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseACS(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseSSD(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseVSD(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseAIQ(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseSmg(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseQuery(char*, int, SentenceRecord&);

// Proprietary
[[nodiscard]] bool ParseMID(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseBDY(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseTST(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseFRQ(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseBTH(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseDBG(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseTPS(char*, int, SentenceRecord&);
[[nodiscard]] bool ParseMOB(char*, int, SentenceRecord&);

}  // namespace pelyx::parsers
