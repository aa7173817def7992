// The formatter registry's rows and its look-up.
#include "codec/formatters.h"

#include <iterator>

#include "codec/formatter_key.h"
#include "codec/formatter_steps.h"
#include "codec/parsers.h"
#include "codec/stores.h"

namespace pelyx {

namespace {

using namespace parsers;
using namespace merges;
using namespace fills;
using namespace writers;

constexpr uint64_t Commas(int n) {
  return uint64_t{1} << n;
}
// Also the counts of the NMEA 4.10 form, which adds `added` fields at the end: the
// navigation status (RMC, GNS), the system ID (GSA), the signal ID (GSV), the system
// and signal IDs (GBS). The parser reads them and drops them.
constexpr uint64_t AndNewerForm(uint64_t counts, int added) {
  return counts | counts << added;
}

// One to four satellites per sentence.
constexpr uint64_t kGsvCommas = AndNewerForm(Commas(7) | Commas(11) | Commas(15) | Commas(19), 1);

// Every formatter the decoder accepts, with the exact comma counts its parser requires
// (counted on the text the parser sees: a $PTSK,c,FFF,... sentence without "TSK,c,"),
// its store group and merge, its fill from the stores and its composer. The stores
// fill no record of ABK, ACA, ACS, TXT and the encapsulation sentences: a caller
// prepares those itself. The composers are the codec's whole outgoing vocabulary.
// clang-format off
constexpr FormatterRow kFormatters[] = {
    // formatter, comma counts, parser, group, merge, fill, composer
    {"GGA", Commas(14),                  ParseGGA,   kGroupGnss,         MergeGGA, FillGGA, nullptr},
    {"GSV", kGsvCommas,                  ParseGSV,   kGroupGnss,         MergeGSV, FillGSV, nullptr},
    {"GSA", AndNewerForm(Commas(17), 1), ParseGSA,   kGroupGnss,         MergeGSA, FillGSA, WriteGSA},
    {"RMC", AndNewerForm(Commas(12), 1), ParseRMC,   kGroupGnss,         MergeRMC, FillRMC, WriteRMC},
    {"VDM", Commas(6),                   ParseVDM,   kGroupAis,          MergeVDM, nullptr, WriteVDM},
    {"VDO", Commas(6),                   ParseVDM,   kGroupAis,          MergeVDO, nullptr, WriteVDM},
    {"GLL", Commas(7),                   ParseGLL,   kGroupGnss,         MergeGLL, FillGLL, nullptr},
    {"VTG", Commas(9),                   ParseVTG,   kGroupGnss,         MergeVTG, FillVTG, nullptr},
    {"ZDA", Commas(6),                   ParseZDA,   kGroupGnss,         MergeZDA, FillZDA, nullptr},
    {"GBS", AndNewerForm(Commas(8), 2),  ParseGBS,   kGroupGnss,         MergeGBS, FillGBS, WriteGBS},
    {"GNS", AndNewerForm(Commas(12), 1), ParseGNS,   kGroupHeadingSpeed, MergeGNS, FillGNS, nullptr},
    {"HDT", Commas(2),                   ParseHDT,   kGroupHeadingSpeed, MergeHDT, FillHDT, WriteHDT},
    {"ROT", Commas(2),                   ParseROT,   kGroupHeadingSpeed, MergeROT, FillROT, nullptr},
    {"GST", Commas(8),                   ParseGST,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"GRS", Commas(14),                  ParseGRS,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"DTM", Commas(8),                   ParseDTM,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"TXT", Commas(4),                   ParseTXT,   kGroupAis,          MergeTXT, nullptr, nullptr},
    {"VBW", Commas(6),                   ParseVBW,   kGroupHeadingSpeed, MergeVBW, FillVBW, nullptr},
    {"OSD", Commas(9),                   ParseOSD,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"RMA", kUncountedCommas,            ParseRMA,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"WPL", Commas(5),                   ParseWPL,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"ABK", Commas(5),                   ParseABK,   kGroupAis,          MergeABK, nullptr, WriteABK},
    {"ABM", Commas(8),                   ParseABM,   kGroupAis,          MergeABM, nullptr, WriteABM},
    {"ACA", Commas(19),                  ParseACA,   kGroupAis,          MergeACA, nullptr, nullptr},
    {"ACK", Commas(1),                   ParseACK,   kGroupAis,          MergeACK, FillACK, WriteACK},
    {"ACS", Commas(6),                   ParseACS,   kGroupAis,          MergeACS, nullptr, nullptr},
    {"AIQ", Commas(2),                   ParseAIQ,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"ALR", Commas(5),                   ParseALR,   kGroupAis,          MergeALR, FillALR, WriteALR},
    {"BBM", Commas(7),                   ParseBBM,   kGroupAis,          MergeBBM, nullptr, WriteBBM},
    {"SSD", Commas(8),                   ParseSSD,   kGroupAis,          MergeSSD, FillSSD, WriteSSD},
    {"VSD", Commas(9),                   ParseVSD,   kGroupAis,          MergeVSD, FillVSD, WriteVSD},
    {"Smg", Commas(2),                   ParseSmg,   kGroupNone,         nullptr,  nullptr, nullptr},
    {"Q",   Commas(9),                   ParseQuery, kGroupNone,         nullptr,  nullptr, nullptr},
    {"MID", Commas(2),                   ParseMID,   kGroupProprietary,  MergeMID, FillMID, WriteMID},
    {"BDY", Commas(5),                   ParseBDY,   kGroupProprietary,  MergeBDY, FillBDY, WriteBDY},
    {"TST", Commas(5),                   ParseTST,   kGroupProprietary,  MergeTST, FillTST, WriteTST},
    {"FRQ", Commas(4),                   ParseFRQ,   kGroupProprietary,  MergeFRQ, FillFRQ, WriteFRQ},
    {"BTH", Commas(7),                   ParseBTH,   kGroupProprietary,  MergeBTH, FillBTH, WriteBTH},
    {"DBG", Commas(8),                   ParseDBG,   kGroupProprietary,  MergeDBG, FillDBG, WriteDBG},
    {"TPS", Commas(2),                   ParseTPS,   kGroupProprietary,  MergeTPS, FillTPS, WriteTPS},
    {"MOB", Commas(5),                   ParseMOB,   kGroupProprietary,  MergeMOB, FillMOB, WriteMOB},
};
// clang-format on

// An open-addressing index over the packed formatter keys, built at compile time: a
// look-up hashes the key and probes the few slots after it.
constexpr uint8_t kEmptySlot = 0xFF;
constexpr size_t kSlots = 128;  // a power of two, well above the row count
static_assert(std::size(kFormatters) < kSlots / 2 && std::size(kFormatters) < kEmptySlot);

constexpr size_t SlotOf(uint32_t key) {
  return static_cast<size_t>((key * 2654435761u) >> 25) & (kSlots - 1);
}

struct FormatterIndex {
  uint32_t key[kSlots];
  uint8_t row[kSlots];
  constexpr FormatterIndex() : key(), row() {
    for (size_t s = 0; s < kSlots; ++s) row[s] = kEmptySlot;
    for (size_t i = 0; i < std::size(kFormatters); ++i) {
      uint32_t k = FormatterKey(kFormatters[i].formatter);
      size_t s = SlotOf(k);
      while (row[s] != kEmptySlot) s = (s + 1) & (kSlots - 1);
      key[s] = k;
      row[s] = static_cast<uint8_t>(i);
    }
  }
};
constexpr FormatterIndex kIndex;

}  // namespace

const FormatterRow* FindFormatter(const char* formatter) {
  const uint32_t key = FormatterKey(formatter);
  for (size_t s = SlotOf(key);; s = (s + 1) & (kSlots - 1)) {
    const uint8_t row = kIndex.row[s];
    if (row == kEmptySlot) return nullptr;
    if (kIndex.key[s] == key) return &kFormatters[row];
  }
}

std::span<const FormatterRow> FormatterRows() {
  return kFormatters;
}

}  // namespace pelyx
