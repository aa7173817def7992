// Formatter groups and the merge of a decoded record into its store. A merge writes
// only the fields its formatter delivers; everything else keeps its last value.
#include <algorithm>
#include <cstring>

#include "codec/formatter_steps.h"
#include "codec/formatters.h"
#include "codec/stores.h"

namespace pelyx {

namespace {

// Copies a NUL-terminated text into a store field, cut to the field's width.
template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M]) {
  // memchr is bounded by M, so a source array with no NUL is read only to its end and n becomes M.
  // For example, a 21-char ship name with no NUL going into the 21-byte shipName is cut to 20
  // chars plus the terminator.
  const void* end = std::memchr(src, '\0', M);
  size_t n = end == nullptr ? M : static_cast<size_t>(static_cast<const char*>(end) - src);
  if (n > N - 1) n = N - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Hundredths are copied too. GGA, GBS, GLL, RMC and ZDA all write this one shared time, so the
// store holds the time of whichever of them came last.
void SetUtc(GnssStore& s, const UtcTime& t) {
  s.utcHour = t.hour;
  s.utcMinute = t.minute;
  s.utcSecond = t.second;
  s.utcHundredths = t.hundredths;
}

// There are only upper bounds because the fields are unsigned. Hundredths are not checked. For
// example, 23:59:59 passes and 24:00:00 fails.
bool PlausibleTime(const GnssStore& s) {
  return s.utcHour < 24 && s.utcMinute < 60 && s.utcSecond < 60;
}

// Each field is checked against a fixed range only. For example, year 2024, month 2, day 30 passes
// because the day only has to lie in 1 to 31.
bool PlausibleDate(const GnssStore& s) {
  return s.year > 0 && s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31;
}

}  // namespace

namespace merges {

// ---- GnssStore ----------------------------------------------------------------

void MergeGGA(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gga;
  auto& s = d.gnss;
  SetUtc(s, v.time);
  s.latitude = v.latitude;
  s.longitude = v.longitude;
  s.fixQuality = v.quality;
  s.geoidSeparation = v.geoidSeparation;
  s.satellitesUsed = v.satellitesInUse;
  // Quality 1 to 3 sets positionValid; 0 or anything above 3 clears it. utcValid is only ever
  // raised here and by RMC and ZDA; no merge clears it.
  s.positionValid = v.quality >= 1 && v.quality <= 3;
  // PlausibleTime reads the store fields that SetUtc has just written, so SetUtc must run first.
  if (s.positionValid && PlausibleTime(s)) s.utcValid = 1;
}

void MergeGBS(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gbs;
  auto& s = d.gnss;
  // GBS overwrites the shared UTC time but leaves utcValid and positionValid as they were.
  SetUtc(s, v.time);
  s.gbsErrorLatitude = v.errorLatitude;
  s.gbsErrorLongitude = v.errorLongitude;
  s.gbsErrorAltitude = v.errorAltitude;
  s.gbsFailedSatellite = v.failedSatellite;
  s.gbsMissedProbability = v.missedProbability;
  s.gbsBias = v.bias;
  s.gbsBiasDeviation = v.biasDeviation;
}

void MergeGLL(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gll;
  auto& s = d.gnss;
  SetUtc(s, v.time);
  s.latitude = v.latitude;
  s.longitude = v.longitude;
  s.modeIndicator = v.modeIndicator;
  s.status = v.status;
  // GLL derives positionValid from its status alone: 'A' sets it, and any other letter clears it.
  s.positionValid = v.status == 'A';
}

void MergeGSA(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gsa;
  auto& s = d.gnss;
  s.gsaMode = v.selectionMode;
  s.fixMode = v.fixMode;
  // Only entries above zero count as used. For example, satellites {5, 12, 0, …} give 2. The count
  // replaces the one GGA stored, so the last of GGA and GSA wins.
  int used = 0;
  for (int i = 0; i < 12; ++i) {
    s.usedSatellites[i] = v.satellites[i];
    used += v.satellites[i] > 0;
  }
  s.pdop = v.pdop;
  s.hdop = v.hdop;
  s.vdop = v.vdop;
  s.satellitesUsed = static_cast<int8_t>(used);
}

void MergeGSV(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gsv;
  auto& s = d.gnss;
  s.satellitesInView = v.satellitesInView;
  // The count is stored as received, but at most four entries are copied. Slots past the count
  // keep their values from an earlier GSV: with entryCount 2, slots 2 and 3 are left as they were.
  s.gsvCount = v.entryCount;
  for (int i = 0; i < v.entryCount && i < 4; ++i) {
    s.gsvId[i] = v.id[i];
    s.gsvElevation[i] = v.elevation[i];
    s.gsvAzimuth[i] = v.azimuth[i];
    s.gsvSnr[i] = v.snr[i];
  }
  s.gsvTotal = v.total;
  s.gsvNumber = v.number;
}

void MergeRMC(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.rmc;
  auto& s = d.gnss;
  SetUtc(s, v.time);
  s.year = v.year;
  s.month = v.month;
  s.day = v.day;
  s.latitude = v.latitude;
  s.longitude = v.longitude;
  s.courseTrue = v.courseTrue;
  s.speedKnots = v.speedKnots;
  s.status = v.status;
  s.modeIndicator = v.modeIndicator;
  s.positionValid = v.status == 'A';
  // Unlike ZDA, RMC raises utcValid only when its status is 'A' and both the stored time and the
  // stored date pass their checks.
  if (v.status == 'A' && PlausibleTime(s) && PlausibleDate(s)) s.utcValid = 1;
}

void MergeVTG(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.vtg;
  auto& s = d.gnss;
  s.courseTrue = v.courseTrue;
  s.courseMagnetic = v.courseMagnetic;
  s.speedKnots = v.speedKnots;
  s.speedKmh = v.speedKmh;
  s.modeIndicator = v.modeIndicator;
}

void MergeZDA(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.zda;
  auto& s = d.gnss;
  SetUtc(s, v.time);
  s.year = v.year;
  s.month = v.month;
  s.day = v.day;
  // ZDA has no status field, so a plausible time and date are enough to raise utcValid.
  if (PlausibleTime(s) && PlausibleDate(s)) s.utcValid = 1;
}

// ---- HeadingSpeedStore --------------------------------------------------------

void MergeGNS(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.gns;
  auto& s = d.headingSpeed;
  // GNS keeps its own hour, minute and second in the heading-speed store. It does not touch the
  // GNSS store's UTC time or its validity flags.
  s.gnsHour = v.time.hour;
  s.gnsMinute = v.time.minute;
  s.gnsSecond = v.time.second;
  s.gnsLatitude = v.latitude;
  s.gnsLongitude = v.longitude;
  std::memcpy(s.gnsMode, v.mode, sizeof s.gnsMode);
  std::memcpy(s.gnsSatellites, v.satellites, sizeof s.gnsSatellites);
  s.gnsHdop = v.hdop;
  s.gnsAltitude = v.altitude;
  s.gnsGeoidSeparation = v.geoidSeparation;
  s.gnsDgpsAge = v.dgpsAge;
  s.gnsStationId = v.stationId;
}

void MergeHDT(const SentenceRecord& r, DataStores& d) {
  d.headingSpeed.heading = r.payload.hdt.heading;
}

void MergeROT(const SentenceRecord& r, DataStores& d) {
  d.headingSpeed.rateOfTurn = r.payload.rot.rateOfTurn;
  // speedStatus is shared with VBW's water status, so it holds whichever of ROT and VBW came last.
  d.headingSpeed.speedStatus = r.payload.rot.status;
}

void MergeVBW(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.vbw;
  auto& s = d.headingSpeed;
  s.waterSpeedLongitudinal = v.waterLongitudinal;
  s.waterSpeedTransverse = v.waterTransverse;
  s.speedStatus = v.waterStatus;
  s.groundSpeedLongitudinal = v.groundLongitudinal;
  s.groundSpeedTransverse = v.groundTransverse;
  s.groundStatus = v.groundStatus;
}

// ---- AisStore -----------------------------------------------------------------

void MergeTXT(const SentenceRecord& r, DataStores& d) {
  auto& s = d.ais;
  s.txtTotal = r.payload.txt.total;
  s.txtNumber = r.payload.txt.number;
  s.txtId = r.payload.txt.id;
  CopyText(s.txtText, r.payload.txt.text);
}

void MergeABK(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.abk;
  auto& s = d.ais;
  s.mmsi = v.mmsi;
  // channel is also written by every encapsulated fragment, so ABK and the fragments overwrite
  // each other's channel.
  s.channel = static_cast<char>(v.channel);
  s.abkMessageId = static_cast<float>(v.messageId);
  s.abkSequence = v.sequence;
  s.abkAckType = v.ackType;
}

void MergeACA(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.aca;
  auto& s = d.ais;
  s.channelSequence = v.sequence;
  s.acaNeLatitude = v.neLatitude;
  s.acaNeLongitude = v.neLongitude;
  s.acaSwLatitude = v.swLatitude;
  s.acaSwLongitude = v.swLongitude;
  s.acaTransitionZone = v.transitionZone;
  s.acaChannelA = v.channelA;
  s.acaBandwidthA = v.bandwidthA;
  s.acaChannelB = v.channelB;
  s.acaBandwidthB = v.bandwidthB;
  s.acaTxRxMode = v.txRxMode;
  s.acaPowerLevel = v.powerLevel;
  s.acaInfoSource = v.infoSource;
  s.acaInUse = v.inUse;
  // ACA writes only hour, minute and second of the time fields it shares with ACS and VSD.
  // Hundredths, day, month and year keep the values another formatter left.
  s.timeHour = v.inUseTime.hour;
  s.timeMinute = v.inUseTime.minute;
  s.timeSecond = v.inUseTime.second;
}

void MergeACS(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.acs;
  auto& s = d.ais;
  s.channelSequence = v.sequence;
  s.mmsi = v.mmsi;
  s.timeHour = v.time.hour;
  s.timeMinute = v.time.minute;
  s.timeSecond = v.time.second;
  s.timeHundredths = v.time.hundredths;
  // The casts to uint8_t keep only the low eight bits of each value.
  s.timeDay = static_cast<uint8_t>(v.day);
  s.timeMonth = static_cast<uint8_t>(v.month);
  s.timeYear = static_cast<uint8_t>(v.year);
}

void MergeSSD(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.ssd;
  auto& s = d.ais;
  CopyText(s.callSign, v.callSign);
  CopyText(s.shipName, v.name);
  s.dimensionA = v.dimensionA;
  s.dimensionB = v.dimensionB;
  // Signed values are stored as their unsigned bit pattern: -1 becomes 255. FillSSD casts back to
  // int8_t, which gives -1 again.
  s.dimensionC = static_cast<uint8_t>(v.dimensionC);
  s.dimensionD = static_cast<uint8_t>(v.dimensionD);
  s.dte = static_cast<uint8_t>(v.dte);
  CopyText(s.sourceId, v.sourceId);
}

void MergeVSD(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.vsd;
  auto& s = d.ais;
  s.shipType = v.shipType;
  s.draught = v.draught;
  s.personsOnBoard = v.personsOnBoard;
  CopyText(s.destination, v.destination);
  s.timeHour = v.eta.hour;
  s.timeMinute = v.eta.minute;
  s.timeSecond = v.eta.second;
  s.timeHundredths = v.eta.hundredths;
  // VSD writes day and month but not timeYear, which only ACS sets.
  s.timeDay = static_cast<uint8_t>(v.etaDay);
  s.timeMonth = static_cast<uint8_t>(v.etaMonth);
  s.navStatus = static_cast<uint8_t>(v.navStatus);
  s.regionalFlags = static_cast<uint8_t>(v.regionalFlags);
}

namespace {

// ABM, BBM, VDM and VDO share this step. The payload is cut to 63 characters plus the terminator.
void MergeFragment(const EncapsulationFields& v, AisStore& s) {
  s.msgTotal = v.total;
  s.msgNumber = v.number;
  s.msgSequenceId = v.sequenceId;
  s.msgFillBits = v.fillBits;
  CopyText(s.msgPayload, v.payload);
  s.channel = v.channel;
}

}  // namespace

void MergeABM(const SentenceRecord& r, DataStores& d) {
  MergeFragment(r.payload.encap, d.ais);
  // The destination MMSI overwrites the mmsi field that ABK and ACS also write.
  d.ais.mmsi = r.payload.encap.destinationMmsi;
  d.ais.messageId = r.payload.encap.messageId;
}

void MergeBBM(const SentenceRecord& r, DataStores& d) {
  MergeFragment(r.payload.encap, d.ais);
  d.ais.messageId = r.payload.encap.messageId;
}

void MergeVDM(const SentenceRecord& r, DataStores& d) {
  MergeFragment(r.payload.encap, d.ais);
}

void MergeVDO(const SentenceRecord& r, DataStores& d) {
  MergeFragment(r.payload.encap, d.ais);
  // This runs after MergeFragment, which has just copied the kNoInt8 channel into the store. That
  // value is then replaced by 'x'.
  if (r.payload.encap.channel == kNoInt8) d.ais.channel = 'x';  // own-ship report without channel
}

void MergeALR(const SentenceRecord& r, DataStores& d) {
  d.ais.alarm = r.payload.alr;
}

void MergeACK(const SentenceRecord& r, DataStores& d) {
  // The int16_t id is kept as its uint16_t bit pattern, so -1 is stored as 65535. FillACK casts it
  // back to int16_t.
  d.ais.ackAlarmId = static_cast<uint16_t>(r.payload.ack.alarmId);
}

// ---- ProprietaryStore ---------------------------------------------------------

void MergeMID(const SentenceRecord& r, DataStores& d) {
  d.proprietary.midNumber1 = r.payload.mid.number1;
  d.proprietary.midNumber2 = r.payload.mid.number2;
}

void MergeBDY(const SentenceRecord& r, DataStores& d) {
  auto& s = d.proprietary;
  s.bdyNumber = r.payload.bdy.number;
  CopyText(s.bdyText1, r.payload.bdy.text1);
  CopyText(s.bdyText2, r.payload.bdy.text2);
  s.bdyByte1 = static_cast<uint8_t>(r.payload.bdy.byte1);
  s.bdyByte2 = static_cast<uint8_t>(r.payload.bdy.byte2);
}

void MergeTST(const SentenceRecord& r, DataStores& d) {
  auto& s = d.proprietary;
  s.tstNumber = r.payload.tst.number;
  s.tstByte = r.payload.tst.byte;
  s.tstChar1 = r.payload.tst.char1;
  s.tstChar2 = r.payload.tst.char2;
  s.tstWord = r.payload.tst.word;
}

void MergeFRQ(const SentenceRecord& r, DataStores& d) {
  auto& s = d.proprietary;
  for (int i = 0; i < 2; ++i) {
    s.frqNumber[i] = r.payload.frq.number[i];
    s.frqByte[i] = static_cast<uint8_t>(r.payload.frq.byte[i]);
  }
}

void MergeBTH(const SentenceRecord& r, DataStores& d) {
  auto& s = d.proprietary;
  // All six values are copied as raw bytes, with no per-entry check.
  std::memcpy(s.bthValue, r.payload.bth.value, sizeof s.bthValue);
  CopyText(s.bthText, r.payload.bth.text);
}

void MergeDBG(const SentenceRecord& r, DataStores& d) {
  auto& s = d.proprietary;
  std::memcpy(s.dbgCode, r.payload.dbg.code, sizeof s.dbgCode);
  std::memcpy(s.dbgValue, r.payload.dbg.value, sizeof s.dbgValue);
  s.dbgDirectionLetter = r.directionLetter;  // the composer writes the envelope from it
}

void MergeTPS(const SentenceRecord& r, DataStores& d) {
  d.proprietary.tpsNumber = r.payload.tps.number;
  CopyText(d.proprietary.tpsText, r.payload.tps.text);
}

void MergeMOB(const SentenceRecord& r, DataStores& d) {
  const auto& v = r.payload.mob;
  auto& s = d.proprietary;
  std::memcpy(s.mobId, v.id, sizeof s.mobId);
  s.mobByte1 = v.byte1;
  s.mobByte2 = v.byte2;
  // hasByte3 is always written, but byte3 is written only when present. An absent third byte
  // leaves the previous one in the store.
  if (v.hasByte3) s.mobByte3 = v.byte3;
  s.mobHasByte3 = v.hasByte3;
  // Only lengths 1 to 19 copy data. A length of 0 or 20 and above stores 0 and leaves mobData
  // untouched. For example, a length of 25 is stored as 0.
  if (v.dataLength > 0 && v.dataLength < 20) {
    std::memcpy(s.mobData, v.data, v.dataLength);
    s.mobDataLength = v.dataLength;
  } else {
    s.mobDataLength = 0;
  }
}

}  // namespace merges

// The group comes from the formatter's table row. A formatter with no row gives kGroupNone.
int FormatterGroup(const char* formatter) {
  const FormatterRow* row = FindFormatter(formatter);
  return row == nullptr ? kGroupNone : row->group;
}

int8_t TalkerKind(const char* talker) {
  // clang-format off
  static constexpr struct { char talker[3]; int8_t kind; } kKinds[] = {
      {"GP", 1}, {"GL", 2}, {"GN", 3}, {"LC", 4}, {"IN", 6}};
  // clang-format on
  for (const auto& k : kKinds) {
    // Up to three chars are compared, including the table's NUL, so the talker must be exactly
    // these two letters followed by NUL. For example, "GN" gives 3, while "GPX" matches nothing
    // and gives 0.
    if (std::strncmp(k.talker, talker, 3) == 0) return k.kind;
  }
  return 0;
}

void MergeIntoStore(const SentenceRecord& record, DataStores& stores) {
  // An unknown formatter leaves every store untouched.
  const FormatterRow* row = FindFormatter(record.formatter);
  if (row != nullptr) MergeIntoStore(*row, record, stores);
}

void MergeIntoStore(const FormatterRow& row, const SentenceRecord& record, DataStores& stores) {
  // A row without a merge step writes nothing at all, not even the talker kind.
  if (row.merge == nullptr) return;
  // Only the GNSS, heading-speed and AIS stores have a talkerKind field. The proprietary group and
  // any other group get none.
  int8_t* talkerKind = row.group == kGroupGnss           ? &stores.gnss.talkerKind
                       : row.group == kGroupHeadingSpeed ? &stores.headingSpeed.talkerKind
                       : row.group == kGroupAis          ? &stores.ais.talkerKind
                                                         : nullptr;
  // The talker kind is rewritten on every merge before the step runs. A talker missing from the
  // table sets it to 0.
  if (talkerKind != nullptr) *talkerKind = TalkerKind(record.talker);
  row.merge(record, stores);
}

}  // namespace pelyx
