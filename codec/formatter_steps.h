// The per-formatter steps the registry rows point to: the merges into the stores
// (stores_merge.cpp), the fills from the stores (store_fill.cpp) and the composers
// (composer.cpp). The parsers are in codec/parsers.h. Only the registry calls them.
#pragma once

#include <cstddef>

#include "codec/records.h"
#include "codec/stores.h"

// Merge: copies the fields the formatter delivers from the record into its store.
namespace pelyx::merges {

// The GGA row passes only 14-comma sentences to ParseGGA and files them under kGroupGnss.
void MergeGGA(const SentenceRecord&, DataStores&);
// The row admits 8 commas or, in the newer form, 8 + 2 = 10, so the record may come from either
// form.
void MergeGBS(const SentenceRecord&, DataStores&);
void MergeGLL(const SentenceRecord&, DataStores&);
void MergeGSA(const SentenceRecord&, DataStores&);
// kGsvCommas admits 7, 11, 15 or 19 commas (one to four satellites, four commas each) and, for the
// newer form, each count plus one.
void MergeGSV(const SentenceRecord&, DataStores&);
void MergeRMC(const SentenceRecord&, DataStores&);
void MergeVTG(const SentenceRecord&, DataStores&);
void MergeZDA(const SentenceRecord&, DataStores&);
// The GNS row files GNS under kGroupHeadingSpeed, not kGroupGnss.
void MergeGNS(const SentenceRecord&, DataStores&);
void MergeHDT(const SentenceRecord&, DataStores&);
void MergeROT(const SentenceRecord&, DataStores&);
void MergeVBW(const SentenceRecord&, DataStores&);
void MergeTXT(const SentenceRecord&, DataStores&);
void MergeABK(const SentenceRecord&, DataStores&);
void MergeACA(const SentenceRecord&, DataStores&);
void MergeACS(const SentenceRecord&, DataStores&);
void MergeSSD(const SentenceRecord&, DataStores&);
void MergeVSD(const SentenceRecord&, DataStores&);
void MergeABM(const SentenceRecord&, DataStores&);
void MergeBBM(const SentenceRecord&, DataStores&);
// The VDM and VDO rows share ParseVDM and WriteVDM, and neither has a fill. Only this merge and
// MergeVDO differ between them.
void MergeVDM(const SentenceRecord&, DataStores&);
void MergeVDO(const SentenceRecord&, DataStores&);
void MergeALR(const SentenceRecord&, DataStores&);
void MergeACK(const SentenceRecord&, DataStores&);
// MID through MOB make up the kGroupProprietary rows, and each of them has a merge, a fill and a
// composer.
void MergeMID(const SentenceRecord&, DataStores&);
void MergeBDY(const SentenceRecord&, DataStores&);
void MergeTST(const SentenceRecord&, DataStores&);
void MergeFRQ(const SentenceRecord&, DataStores&);
void MergeBTH(const SentenceRecord&, DataStores&);
void MergeDBG(const SentenceRecord&, DataStores&);
void MergeTPS(const SentenceRecord&, DataStores&);
void MergeMOB(const SentenceRecord&, DataStores&);

}  // namespace pelyx::merges

// Fill: copies store fields back into the record's variant; never changes a store.
namespace pelyx::fills {

// GGA, GSV, GLL, VTG, ZDA, GNS, VBW and ROT each have a fill, but their rows hold no composer.
void FillGGA(SentenceRecord&, const DataStores&);
void FillGBS(SentenceRecord&, const DataStores&);
void FillGLL(SentenceRecord&, const DataStores&);
void FillGSA(SentenceRecord&, const DataStores&);
void FillGSV(SentenceRecord&, const DataStores&);
void FillRMC(SentenceRecord&, const DataStores&);
void FillVTG(SentenceRecord&, const DataStores&);
void FillZDA(SentenceRecord&, const DataStores&);
void FillGNS(SentenceRecord&, const DataStores&);
void FillVBW(SentenceRecord&, const DataStores&);
void FillROT(SentenceRecord&, const DataStores&);
void FillHDT(SentenceRecord&, const DataStores&);
void FillSSD(SentenceRecord&, const DataStores&);
void FillVSD(SentenceRecord&, const DataStores&);
void FillALR(SentenceRecord&, const DataStores&);
void FillACK(SentenceRecord&, const DataStores&);
void FillMID(SentenceRecord&, const DataStores&);
void FillBDY(SentenceRecord&, const DataStores&);
void FillTST(SentenceRecord&, const DataStores&);
void FillFRQ(SentenceRecord&, const DataStores&);
void FillBTH(SentenceRecord&, const DataStores&);
void FillDBG(SentenceRecord&, const DataStores&);
void FillTPS(SentenceRecord&, const DataStores&);
void FillMOB(SentenceRecord&, const DataStores&);

}  // namespace pelyx::fills

// Composers: write the sentence of the record's variant, without checksum.
namespace pelyx::writers {

// Each composer returns what snprintf returns. A result of size or more means out held too little
// and the sentence was cut short; a negative result is an encoding error.
int WriteABK(const SentenceRecord&, char*, size_t);
int WriteABM(const SentenceRecord&, char*, size_t);
int WriteACK(const SentenceRecord&, char*, size_t);
int WriteALR(const SentenceRecord&, char*, size_t);
int WriteBBM(const SentenceRecord&, char*, size_t);
int WriteBDY(const SentenceRecord&, char*, size_t);
int WriteBTH(const SentenceRecord&, char*, size_t);
int WriteDBG(const SentenceRecord&, char*, size_t);
int WriteFRQ(const SentenceRecord&, char*, size_t);
int WriteGBS(const SentenceRecord&, char*, size_t);
int WriteGSA(const SentenceRecord&, char*, size_t);
int WriteHDT(const SentenceRecord&, char*, size_t);
int WriteMID(const SentenceRecord&, char*, size_t);
int WriteMOB(const SentenceRecord&, char*, size_t);
int WriteRMC(const SentenceRecord&, char*, size_t);
int WriteSSD(const SentenceRecord&, char*, size_t);
int WriteTPS(const SentenceRecord&, char*, size_t);
int WriteTST(const SentenceRecord&, char*, size_t);
// This is the only composer that two rows share: VDM and VDO both point here.
int WriteVDM(const SentenceRecord&, char*, size_t);
int WriteVSD(const SentenceRecord&, char*, size_t);

}  // namespace pelyx::writers
