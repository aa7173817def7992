// AIS sentences: the VDM/VDO/ABM/BBM encapsulation, the receiver's acknowledgements,
// alarms and texts, channel management, static and voyage data, and the query forms.
#include <cstddef>
#include <cstring>

#include "codec/fields.h"
#include "codec/parsers.h"

namespace pelyx::parsers {

namespace {

using R = FieldReader;

// Clears the encapsulation variant from its start up to and including `last`.
void ClearThrough(EncapsulationFields& v, size_t endOffset) {
  // Callers pass offsetof(field) plus sizeof field, so every byte from the start of the variant
  // through that field becomes 0. Fields after it keep whatever the previous sentence left there.
  std::memset(&v, 0, endOffset);
}

// The encapsulated payload: at most 62 characters when the sequential identifier is
// empty or 0, at most 63 when it is 1 to 9; then the fill bits (0 to 5, never empty).
bool ReadPayloadAndFill(FieldReader& r, EncapsulationFields& v) {
  // v.sequenceId must already hold this sentence's value, so this runs after ReadFragmentCounters.
  // An empty identifier is stored as kNoInt8 and gets the 62 limit, the same as 0. Empty fill bits
  // are rejected rather than defaulted.
  size_t limit = (v.sequenceId == kNoInt8 || v.sequenceId == 0) ? 62 : 63;
  return r.TextAtMost(v.payload, limit) && r.Int(v.fillBits, R::kReject, 0, 5);
}

bool ReadFragmentCounters(FieldReader& r, EncapsulationFields& v) {
  // The total and the fragment number are read under the kConvert policy in the range 0 to 9. An
  // empty sequential identifier becomes kNoInt8, which ReadPayloadAndFill then tests to choose the
  // payload limit.
  return r.Int(v.total, R::kConvert, 0, 9) && r.Int(v.number, R::kConvert, 0, 9) &&
         r.Int(v.sequenceId, kNoInt8, 0, 9);
}

}  // namespace

// !AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C  (VDO the same)
bool ParseVDM(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.encap;
  // The clear reaches only through channel, because VDM has no destination or message ID. Those
  // fields keep what an earlier ABM or BBM wrote.
  ClearThrough(v, offsetof(EncapsulationFields, channel) + sizeof v.channel);
  FieldReader r(text, fields);
  // The fields are read in sentence order (counters, channel, payload, fill bits), and && stops at
  // the first one that fails. An empty channel is stored as kNoInt8.
  return ReadFragmentCounters(r, v) && r.Char(v.channel, kNoInt8) && ReadPayloadAndFill(r, v);
}

// !AIABM,1,1,0,211378120,2,6,0400000000000,0*4B
bool ParseABM(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.encap;
  // The clear reaches destinationMmsi, the last encapsulation field ABM writes. In ABM the
  // destination MMSI comes before the channel letter.
  ClearThrough(v, offsetof(EncapsulationFields, destinationMmsi) + sizeof v.destinationMmsi);
  FieldReader r(text, fields);
  return ReadFragmentCounters(r, v) && r.Int(v.destinationMmsi) && r.Char(v.channel, kNoInt8) &&
         r.Int(v.messageId) && ReadPayloadAndFill(r, v);
}

// !AIBBM,1,1,0,0,8,0400000000000,0*55  (the channel as a number)
bool ParseBBM(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.encap;
  ClearThrough(v, offsetof(EncapsulationFields, messageId) + sizeof v.messageId);
  FieldReader r(text, fields);
  // The channel arrives as a number, not a letter. In the example the fourth field "0" is stored
  // as the char value 0, not as '0'.
  int8_t channel = 0;
  bool ok = ReadFragmentCounters(r, v) && r.Int(channel);
  // This assignment runs even when ok is false, so channel keeps its initial 0 if r.Int was never
  // reached.
  v.channel = static_cast<char>(channel);
  return ok && r.Int(v.messageId) && ReadPayloadAndFill(r, v);
}

// $AITXT,01,01,91,FREQ 2087 2088*57
bool ParseTXT(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.txt;
  FieldReader r(text, fields);
  // Each counter accepts 1 to 99, and an empty counter becomes kNoInt8. In the example, "01,01,91"
  // gives total 1, number 1 and id 91.
  return r.Int(v.total, kNoInt8, 1, 99) && r.Int(v.number, kNoInt8, 1, 99) &&
         r.Int(v.id, kNoInt8, 1, 99) && r.Text(v.text, sizeof v.text);
}

// $AIABK,211378120,B,6,1,0*24
bool ParseABK(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.abk;
  FieldReader r(text, fields);
  if (!r.Int(v.mmsi)) return false;
  char channel;
  if (!r.Char(channel, kNoInt8)) return false;
  // The letter becomes a 0-based index, 'A' to 0 and 'B' to 1, so the example's "B" is stored as
  // 1. An empty field keeps kNoInt8 rather than being offset.
  v.channel = channel == kNoInt8 ? kNoInt8 : static_cast<int8_t>(channel - 'A');
  return r.Int(v.messageId) && r.Int(v.sequence) && r.Int(v.ackType);
}

// $AIACK,001*5C
bool ParseACK(char* text, const FieldLayout& fields, SentenceRecord& record) {
  FieldReader r(text, fields);
  // The second argument is the value taken when the field is empty. The example's "001" reads as
  // 1.
  return r.Int(record.payload.ack.alarmId, 1000);
}

// $AIALR,123456.00,002,A,V,AIS: Antenna VSWR exceeds limit*55
bool ParseALR(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.alr;
  FieldReader r(text, fields);
  // The time is read into a UtcTime seeded from the record's separate fields. It is copied back
  // only after a successful read, so a bad time leaves them unchanged.
  UtcTime time{v.hour, v.minute, v.second, v.hundredths};
  if (!r.Time(time)) return false;
  v.hour = time.hour;
  v.minute = time.minute;
  v.second = time.second;
  v.hundredths = time.hundredths;
  return r.Int(v.id) && r.Char(v.condition) && r.Char(v.acknowledgement) &&
         r.Text(v.description, sizeof v.description);
}

// $AIACA,1,5000.00,N,00200.00,W,4900.00,N,00300.00,W,4,2087,0,2088,0,0,0,C,1,123456.00*3F
bool ParseACA(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.aca;
  FieldReader r(text, fields);
  // The two corners come north-east first, then south-west, each as latitude, hemisphere,
  // longitude and hemisphere. The in-use time closes the sentence.
  return r.Char(v.sequence) && r.LatLon(v.neLatitude, v.neLongitude) &&
         r.LatLon(v.swLatitude, v.swLongitude) && r.Char(v.transitionZone) && r.Int(v.channelA) &&
         r.Char(v.bandwidthA) && r.Int(v.channelB) && r.Char(v.bandwidthB) && r.Char(v.txRxMode) &&
         r.Char(v.powerLevel) && r.Char(v.infoSource) && r.Char(v.inUse) && r.Time(v.inUseTime);
}

// $AIACS,1,211378120,123456.00,24,12,2026*7F  (the year is kept modulo 256)
bool ParseACS(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.acs;
  FieldReader r(text, fields);
  // The year is read into a wide integer so that a four-digit value fits before it is cut down.
  int64_t year = 0;
  bool ok = r.Char(v.sequence) && r.Int(v.mmsi) && r.Time(v.time) && r.Int(v.day) &&
            r.Int(v.month) && r.Int(year);
  // The year is stored only when every field before it was read. Only the low 8 bits are kept:
  // 2026 & 0xFF = 234.
  if (ok) v.year = static_cast<int16_t>(year & 0xFF);
  return ok;
}

// $AISSD,PD1234,SHIPNAME,050,010,05,05,0,AI*65
bool ParseSSD(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.ssd;
  FieldReader r(text, fields);
  // Empty dimension fields take 512, 512, 64 and 64, and an empty DTE takes 2. Call sign and name
  // are read with the third Text argument set, unlike sourceId.
  return r.Text(v.callSign, sizeof v.callSign, true) && r.Text(v.name, sizeof v.name, true) &&
         r.Int(v.dimensionA, 512) && r.Int(v.dimensionB, 512) && r.Int(v.dimensionC, 64) &&
         r.Int(v.dimensionD, 64) && r.Int(v.dte, 2) && r.Text(v.sourceId, sizeof v.sourceId);
}

// $AIVSD,070,5.2,12,ROTTERDAM,123000.00,24,12,0,0*11  (ship type kept to 8 bits)
bool ParseVSD(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.vsd;
  FieldReader r(text, fields);
  // The ship type is taken as a raw field so that it can be masked to 8 bits; that masking is not
  // done through r.Int.
  char* shipType = r.Next();
  if (shipType == nullptr) return false;
  v.shipType =
      IsEmptyField(shipType) ? int16_t{256} : static_cast<int16_t>(DecimalValue(shipType) & 0xFF);
  // Empty fields take kNoFloat for the draught, 8192 for persons on board, 32 for the ETA day, 13
  // for the ETA month and kNoInt8 for the navigation status.
  return r.Real(v.draught, kNoFloat) && r.Int(v.personsOnBoard, 8192) &&
         r.Text(v.destination, sizeof v.destination, true) && r.Time(v.eta) &&
         r.Int(v.etaDay, 32) && r.Int(v.etaMonth, 13) && r.Int(v.navStatus, kNoInt8) &&
         r.Int(v.regionalFlags);
}

// $PTSK,R,AIQ,Smg,1*7F  (an AIQ with a two-letter talker is read as a query)
bool ParseAIQ(char* text, const FieldLayout& fields, SentenceRecord& record) {
  FieldReader r(text, fields);
  char* what = r.Next();
  // The comparison is exact and case-sensitive: "SMG" or "smg" is rejected, and value is left
  // unwritten.
  if (what == nullptr || std::strcmp(what, "Smg") != 0) return false;
  return r.Int(record.payload.aiq.value);
}

// $AISmg,text,1*7D
bool ParseSmg(char* text, const FieldLayout& fields, SentenceRecord& record) {
  auto& v = record.payload.smg;
  FieldReader r(text, fields);
  // The text comes first and the value follows it as the last field.
  return r.Text(v.text, sizeof v.text) && r.Int(v.value);
}

// $ECAIQ,VSD*32 style queries: everything after the first comma up to the "*", commas
// included, kept as one text.
bool ParseQuery(char* text, const FieldLayout& /*fields*/, SentenceRecord& record) {
  auto& v = record.payload.query;
  // The FieldLayout is not used, so the text is located by searching the raw sentence.
  const char* start = std::strchr(text, ',');
  if (start == nullptr) return false;
  ++start;
  // The end is the first "*" after that comma, so any commas in between stay in the text. A
  // sentence with no comma or no "*" is rejected.
  const char* star = std::strchr(start, '*');
  if (star == nullptr) return false;
  size_t n = static_cast<size_t>(star - start);
  // An overlong query is cut to the buffer size minus one to leave room for the NUL, and it is
  // still accepted. In the example, "VSD" is kept as is.
  if (n > sizeof v.text - 1) n = sizeof v.text - 1;
  std::memcpy(v.text, start, n);
  v.text[n] = '\0';
  return true;
}

}  // namespace pelyx::parsers
