/*
 * Keeps one AisTarget per station heard, found by MMSI, and copies selected fields of each decoded
 * AIS message into it. handleMessage is the entry point. It reads the MMSI from the message and
 * lets FindOrTake pick the slot: slot 0 (the own ship) for VDO sentences, a known slot through the
 * hash index, a fresh slot, or the least recently heard one. It then stamps the clock and runs the
 * type's row of kByType. Messages of six types that describe no station are also copied into
 * MessageStores. The index must stay in step with slots_: each slot taken is inserted and each
 * slot evicted is erased.
 */
#include "ais/targets.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pelyx::ais {

namespace {

// Parallel to kStoreBytes and to stores_: entry i of each belongs to the same message type, and
// handleMessage finds i by pointer difference from stores_.
constexpr int kStoreTypes[6] = {12, 14, 15, 20, 22, 23};
// Bytes of the decoded message kept for each stored type; the rest of the store is left zero.
constexpr size_t kStoreBytes[6] = {170, 128, 27, 31, 45, 33};

// Copies a decoded text into a fixed field, cut to its width.
template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  // Counts at most N - 1 characters so the terminator always fits; for name[21] a 30-character
  // text keeps its first 20.
  size_t n = 0;
  while (n < N - 1 && src[n] != '\0') ++n;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void SetBit(uint8_t& flags, int bit, uint32_t value) {
  // Clears the bit, then ORs in only the lowest bit of value: flags 0b101, bit 1, value 3 gives
  // 0b111.
  flags = static_cast<uint8_t>((flags & ~(1u << bit)) | ((value & 1u) << bit));
}

void SetNavStatus(AisTarget& t, uint32_t status) {
  // The shift binds before the OR, so the status lands in the high nibble and the fixing device in
  // the low nibble stays: status 5 with device 1 gives 0x51.
  t.status = static_cast<uint8_t>((t.status & 0x0F) | (status & 0x0F) << 4);
}

void SetEpfd(AisTarget& t, uint32_t epfd) {
  t.status = static_cast<uint8_t>((t.status & 0xF0) | (epfd & 0x0F));
}

// Distance to bow in bits 29-21, stern 20-12, port 11-6, starboard 5-0.
void SetDimensions(AisTarget& t, uint32_t raw) {
  // Example: bow 100, stern 20, port 5, starboard 6 packed as 100<<21 | 20<<12 | 5<<6 | 6 come
  // back out as these four values.
  t.toBow = static_cast<uint16_t>(raw >> 21 & 0x1FF);
  t.toStern = static_cast<uint16_t>(raw >> 12 & 0x1FF);
  t.toPort = static_cast<uint8_t>(raw >> 6 & 0x3F);
  t.toStarboard = static_cast<uint8_t>(raw & 0x3F);
}

// Month in bits 19-16, day 15-11, hour 10-6, minute 5-0.
void SetEta(AisTarget& t, uint32_t raw) {
  // Each mask keeps only its field's width, so bits above 19 in raw never reach the month.
  t.etaMonth = static_cast<uint8_t>(raw >> 16 & 0x0F);
  t.etaDay = static_cast<uint8_t>(raw >> 11 & 0x1F);
  t.etaHour = static_cast<uint8_t>(raw >> 6 & 0x1F);
  t.etaMinute = static_cast<uint8_t>(raw & 0x3F);
}

// The fields of one position report: accuracy, longitude, latitude at i, i+1, i+2.
void SetPosition(AisTarget& t, const DecodedReader& r, int i) {
  // Accuracy is bit 0 of flags; the coordinates are stored as given, so 181 and 91 keep meaning
  // not available.
  SetBit(t.flags, 0, r.u(i));
  t.longitude = r.f(i + 1);
  t.latitude = r.f(i + 2);
}

// ---- updates by message type; field numbers are positions in the layout ----------

void UpdatePosition(AisTarget& t, const DecodedReader& r) {  // 1, 2, 3
  SetNavStatus(t, r.u(3));
  t.rateOfTurn = r.f(4);
  t.speedOverGround = r.f(5);
  SetPosition(t, r, 6);
  t.courseOverGround = r.f(9);
  // The heading arrives as an integer and is stored as a float, so 511 (not available) stays 511.
  t.trueHeading = static_cast<float>(r.u(10));
  // Field 14 is the RAIM flag, kept in bit 1 of flags by every position update here.
  SetBit(t.flags, 1, r.u(14));
}

void UpdateBaseStation(AisTarget& t, const DecodedReader& r) {  // 4
  SetPosition(t, r, 9);
  SetEpfd(t, r.u(12));
  SetBit(t.flags, 1, r.u(14));
}

void UpdateStaticVoyage(AisTarget& t, const DecodedReader& r) {  // 5
  t.aisVersion = static_cast<uint8_t>(r.u(3));
  t.imoNumber = r.u(4);
  CopyText(t.callSign, r.text(5));
  CopyText(t.name, r.text(6));
  t.shipType = static_cast<uint8_t>(r.u(7));
  SetDimensions(t, r.u(8));
  SetEpfd(t, r.u(9));
  SetEta(t, r.u(10));
  t.draught = r.f(11);
  CopyText(t.destination, r.text(12));
  SetBit(t.flags, 2, r.u(13));
}

void UpdateSarAircraft(AisTarget& t, const DecodedReader& r) {  // 9
  float altitude = static_cast<float>(r.u(3));
  // The altitude lives as float bytes in the shared 15-byte field; a later type 21 message for the
  // same slot zeroes and overwrites it.
  std::memcpy(t.altitudeOrNameExtension, &altitude, sizeof altitude);
  t.speedOverGround = r.f(4);
  SetPosition(t, r, 5);
  t.courseOverGround = r.f(8);
  SetBit(t.flags, 2, r.u(11));
  SetBit(t.flags, 1, r.u(14));
}

void UpdateClassB(AisTarget& t, const DecodedReader& r) {  // 18
  t.speedOverGround = r.f(4);
  SetPosition(t, r, 5);
  t.courseOverGround = r.f(8);
  t.trueHeading = static_cast<float>(r.u(9));
  SetBit(t.classBFlags, 1, r.u(12));  // Class B unit
  SetBit(t.classBFlags, 2, r.u(13));  // display
  SetBit(t.classBFlags, 3, r.u(14));  // DSC
  SetBit(t.classBFlags, 4, r.u(15));  // band
  SetBit(t.classBFlags, 5, r.u(16));  // message 22
  SetBit(t.classBFlags, 0, r.u(17));  // assigned mode
  SetBit(t.flags, 1, r.u(18));
}

void UpdateClassBExtended(AisTarget& t, const DecodedReader& r) {  // 19
  t.speedOverGround = r.f(4);
  SetPosition(t, r, 5);
  t.courseOverGround = r.f(8);
  t.trueHeading = static_cast<float>(r.u(9));
  CopyText(t.name, r.text(12));
  t.shipType = static_cast<uint8_t>(r.u(13));
  SetDimensions(t, r.u(14));
  SetEpfd(t, r.u(15));
  SetBit(t.flags, 1, r.u(16));
  SetBit(t.flags, 2, r.u(17));
}

void UpdateAidToNavigation(AisTarget& t, const DecodedReader& r) {  // 21
  // The aid type takes bits 1 to 5: the mask 0x3E clears them and the five low bits of field 3 are
  // shifted in, so type 9 becomes 0x12 while bits 0, 6 and 7 stay.
  t.atonFlags = static_cast<uint8_t>((t.atonFlags & ~0x3Eu) | (r.u(3) & 0x1F) << 1);
  CopyText(t.name, r.text(4));
  SetPosition(t, r, 5);
  SetDimensions(t, r.u(8));
  SetEpfd(t, r.u(9));
  SetBit(t.atonFlags, 0, r.u(11));  // off position
  SetBit(t.flags, 1, r.u(13));
  SetBit(t.atonFlags, 6, r.u(14));  // virtual
  SetBit(t.atonFlags, 7, r.u(15));  // assigned mode
  // Zeroing first and copying at most 14 characters leaves byte 14 zero, so nameExtension() always
  // reads a terminated text.
  std::memset(t.altitudeOrNameExtension, 0, sizeof t.altitudeOrNameExtension);
  const char* extension = r.text(17);
  size_t n = 0;
  while (n < sizeof t.altitudeOrNameExtension - 1 && extension[n] != '\0') ++n;
  std::memcpy(t.altitudeOrNameExtension, extension, n);
}

void UpdateStaticData(AisTarget& t, const DecodedReader& r) {  // 24
  uint32_t part = r.u(3);
  // Part 0 carries only the name and part 1 the other four fields, so a target needs both parts
  // before all of them are filled.
  if (part == 0) {
    CopyText(t.name, r.text(4));
  } else if (part == 1) {
    t.shipType = static_cast<uint8_t>(r.u(4));
    CopyText(t.vendorId, r.text(5));
    CopyText(t.callSign, r.text(6));
    SetDimensions(t, r.u(7));
  }
  // Part numbers 2 and 3 are not defined; their bits are laid out as part A and carry
  // no part B fields, so nothing is taken from them.
}

using Update = void (*)(AisTarget&, const DecodedReader&);

// One row per message type: the station class the message sets and the update it runs.
// handleMessage indexes the rows by type, so row 0 is a placeholder and there must be 25 rows.
struct TypeEntry {
  int stationClass;  // -1: unchanged
  Update update;     // nullptr: no station fields
};

// clang-format off
constexpr TypeEntry kByType[25] = {
    {-1, nullptr},
    {kClassA, UpdatePosition},           // 1
    {kClassA, UpdatePosition},           // 2
    {kClassA, UpdatePosition},           // 3
    {kBaseStation, UpdateBaseStation},   // 4
    {kClassA, UpdateStaticVoyage},       // 5
    {-1, nullptr},                       // 6
    {-1, nullptr},                       // 7
    {-1, nullptr},                       // 8
    {kSarAircraft, UpdateSarAircraft},   // 9
    {-1, nullptr},                       // 10
    {-1, nullptr},                       // 11
    {-1, nullptr},                       // 12 (message store)
    {-1, nullptr},                       // 13
    {-1, nullptr},                       // 14 (message store)
    {-1, nullptr},                       // 15 (message store)
    {kBaseStation, nullptr},             // 16
    {kBaseStation, nullptr},             // 17
    {kClassB, UpdateClassB},             // 18
    {kClassB, UpdateClassBExtended},     // 19
    {kBaseStation, nullptr},             // 20 (message store)
    {kAidToNavigation, UpdateAidToNavigation},  // 21
    {kBaseStation, nullptr},             // 22 (message store)
    {kBaseStation, nullptr},             // 23 (message store)
    {kClassB, UpdateStaticData},         // 24
};
// clang-format on

// Seconds of the last-heard stamp, leap days not counted.
int64_t LastHeardKey(const LocalTime& t) {
  // Days before each month in a non-leap year; a month outside 1 to 12 adds none. Example: month
  // 3, day 1 adds 59 + 1 days to 365 per year. The year is taken mod 100, so keys only order
  // stamps within one century.
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int month = t.month >= 1 && t.month <= 12 ? kDaysBefore[t.month - 1] : 0;
  int64_t days = int64_t{t.year % 100} * 365 + month + t.day;
  return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

void PutFloat(uint8_t* at, float v) {
  std::memcpy(at, &v, sizeof v);
}

uint32_t MmsiOf(const DecodedMessage& m) {
  uint32_t v;  // the third field of every layout, at byte 2
  std::memcpy(&v, m.bytes + 2, sizeof v);
  return v;
}

}  // namespace

float AisTarget::altitude() const {
  float v;
  // Reads back the bytes UpdateSarAircraft wrote; after a type 21 message the same bytes hold
  // characters instead.
  std::memcpy(&v, altitudeOrNameExtension, sizeof v);
  return v;
}

void countReception(ReceptionCounters& counters, const char* formatter, char channel) {
  // Comparing four bytes includes the terminator, so only exactly "VDO" is skipped, not a longer
  // formatter starting with it.
  if (std::memcmp(formatter, "VDO", 4) == 0) return;
  if (channel == 'A') {
    ++counters.channelA;
  } else {
    ++counters.channelB;
  }
}

TargetTable::TargetTable(Clock& clock) : clock_(clock) {
  // Marks every slot as taken so resetTargets clears all of them, not just slot 0.
  count_ = kSlots;  // every slot
  resetTargets();
}

void TargetTable::resetTargets() {
  // Slots from count_ on have not been taken since the last reset: they are empty.
  for (int slot = 0; slot < count_; ++slot) {
    AisTarget& t = slots_[slot];
    t = AisTarget{};
    t.longitude = 181;
    t.latitude = 91;
    t.stationClass = kUnknownClass;
  }
  // Slot 0 is the own ship and starts with fixed values. Its mmsi stays 0, so the first VDO
  // message claims it in FindOrTake.
  AisTarget& own = slots_[0];
  own.stationClass = kClassA;
  own.status = 0;
  own.flags = 0;
  own.longitude = 150;
  own.latitude = -30;
  own.speedOverGround = 15;
  own.courseOverGround = 301;
  own.trueHeading = 62;
  own.rateOfTurn = 5;
  // From here on only slot 0 counts as taken; FindOrTake hands out slots 1 and up in order.
  count_ = 1;
  for (MessageStore& s : stores_) s = MessageStore{};
  // The corners of the group assignment store start not available.
  uint8_t* corners = MutableStore(23)->bytes + 7;
  // Writes two longitude/latitude pairs from byte 7, at offsets 0, 4 and 8, 12: i = 0 fills the
  // first pair and i = 2 the second.
  for (int i = 0; i < 4; i += 2) {
    PutFloat(corners + 4 * i, 181);
    PutFloat(corners + 4 * (i + 1), 91);
  }
  // The index is cleared along with the slots, so no entry points at a slot that is now empty; -1
  // marks each bucket free.
  std::fill(std::begin(indexSlot_), std::end(indexSlot_), int16_t{-1});
}

const MessageStore* TargetTable::store(int type) const {
  for (int i = 0; i < 6; ++i) {
    if (kStoreTypes[i] == type) return &stores_[i];
  }
  return nullptr;
}

MessageStore* TargetTable::MutableStore(int type) {
  // stores_ is a non-const member, so casting away the const of the shared look-up yields a
  // writable pointer to the same store.
  return const_cast<MessageStore*>(store(type));
}

int TargetTable::evictTarget() {
  // Scans the taken slots from 1 and keeps the first with the smallest key, so on a tie the lower
  // slot wins and slot 0 is never chosen.
  int chosen = 1;
  int64_t best = INT64_MAX;
  for (int slot = 1; slot < count_; ++slot) {
    int64_t key = LastHeardKey(slots_[slot].lastHeard);
    if (key < best) {
      best = key;
      chosen = slot;
    }
  }
  AisTarget& t = slots_[chosen];
  // The index entry must be erased before mmsi is cleared, since IndexErase finds it by the old
  // MMSI and slot.
  IndexErase(t.mmsi, chosen);
  // Only these fields get not-available or zero values; the others keep the old station's values.
  t.stationClass = kUnknownClass;
  t.mmsi = 0;
  SetNavStatus(t, 0);
  SetBit(t.flags, 0, 0);
  SetBit(t.flags, 2, 1);
  t.longitude = 181;
  t.latitude = 91;
  t.speedOverGround = 0;
  t.courseOverGround = 361;
  t.trueHeading = 511;
  t.rateOfTurn = 0;
  t.imoNumber = 0;
  t.name[0] = '\0';
  t.callSign[0] = '\0';
  t.lastHeard = LocalTime{};
  return chosen;
}

int TargetTable::FindOrTake(uint32_t mmsi, bool fromVdo, bool& isNew) {
  // VDO sentences always map to slot 0. It adopts the MMSI only while it has none, so later VDO
  // messages with another MMSI still update slot 0.
  isNew = false;
  if (fromVdo) {
    if (count_ <= 0) {
      count_ = 1;
      isNew = true;
    }
    if (slots_[0].mmsi == 0) {
      slots_[0].mmsi = mmsi;
      isNew = true;
    }
    return 0;
  }
  // Slot 0 is compared first because the index holds slots 1 and up; a VDM carrying the own ship's
  // MMSI therefore lands in slot 0.
  if (slots_[0].mmsi == mmsi) return 0;
  int found = IndexFind(mmsi);
  if (found > 0) return found;
  // Free slots are used in order until all 2250 are taken; after that the least recently heard
  // station gives up its slot.
  int slot = count_ < kSlots ? count_++ : evictTarget();
  slots_[slot].mmsi = mmsi;
  IndexInsert(mmsi, slot);
  isNew = true;
  return slot;
}

int TargetTable::handleMessage(const DecodedMessage& message, int channelCode, uint32_t zeroWord,
                               bool fromVdo) {
  const int type = message.type();
  // Types outside 1 to 24 return before any slot is taken, so the table and its stamps stay
  // unchanged.
  if (type == 0 || type > 24) return -1;
  bool isNew;
  const int slot = FindOrTake(MmsiOf(message), fromVdo, isNew);
  AisTarget& t = slots_[slot];
  const LocalTime now = clock_.Now();
  // A new or reused slot starts its counters and first-heard stamp afresh; a known station keeps
  // them.
  if (isNew) {
    t.vdmCount = 0;
    t.vdoCount = 0;
    t.firstHeard = now;
  }
  t.lastHeard = now;

  const TypeEntry& entry = kByType[type];
  // The class is set first, then the fields. Types 16, 17, 20, 22 and 23 set only the class, and
  // types 6 to 8 and 10 to 15 leave the slot with just a new last-heard stamp.
  if (entry.stationClass >= 0) t.stationClass = static_cast<uint8_t>(entry.stationClass);
  if (entry.update != nullptr) entry.update(t, DecodedReader(message));
  if (MessageStore* s = MutableStore(type)) {
    // The store's position in stores_ picks its kept length: a type 15 store sits at index 2 and
    // keeps 27 bytes.
    size_t kept = kStoreBytes[s - stores_];
    *s = MessageStore{};
    std::memcpy(s->bytes, message.bytes, kept);
    // Only types 15 and 20 record the channel and zero word; the other stores keep them 0 from the
    // line above.
    if (type == 15 || type == 20) {
      s->channelCode = channelCode;
      s->zeroWord = zeroWord;
    }
    s->isNew = 1;
  }
  return slot;
}

void TargetTable::CountMessage(int slot, bool fromVdo) {
  // Rejects the -1 of handleMessage, so its result can be passed straight in.
  if (slot < 0 || slot >= kSlots) return;
  ++(fromVdo ? slots_[slot].vdoCount : slots_[slot].vdmCount);
}

// ---- MMSI index ---------------------------------------------------------------

namespace {
// Must equal kIndexSize minus one; probing wraps around through this mask.
constexpr unsigned kIndexMask = 4096 - 1;
unsigned Home(uint32_t mmsi) {
  // Multiplicative hashing: the top 12 bits of the 32-bit product pick one of 4096 buckets, so
  // MMSI 1 goes to bucket 2531.
  return (mmsi * 2654435761u) >> 20;
}
}  // namespace

int TargetTable::IndexFind(uint32_t mmsi) const {
  for (unsigned i = Home(mmsi);; i = (i + 1) & kIndexMask) {
    // Stops at the first free bucket, since an entry is never stored past one. At most 2249 slots
    // are indexed in 4096 buckets, so a free bucket is always reached.
    if (indexSlot_[i] < 0) return -1;
    if (indexMmsi_[i] == mmsi) return indexSlot_[i];
  }
}

void TargetTable::IndexInsert(uint32_t mmsi, int slot) {
  unsigned i = Home(mmsi);
  while (indexSlot_[i] >= 0) i = (i + 1) & kIndexMask;
  indexMmsi_[i] = mmsi;
  indexSlot_[i] = static_cast<int16_t>(slot);
}

void TargetTable::IndexErase(uint32_t mmsi, int slot) {
  unsigned i = Home(mmsi);
  // Matches MMSI and slot together, so the entry removed belongs to this slot.
  while (indexSlot_[i] >= 0 && !(indexMmsi_[i] == mmsi && indexSlot_[i] == slot)) {
    i = (i + 1) & kIndexMask;
  }
  if (indexSlot_[i] < 0) return;
  // Backward-shift deletion keeps every probe chain unbroken.
  unsigned hole = i;
  for (unsigned j = (hole + 1) & kIndexMask; indexSlot_[j] >= 0; j = (j + 1) & kIndexMask) {
    unsigned home = Home(indexMmsi_[j]);
    // An entry may fill the hole only if its home does not lie cyclically between the hole and its
    // own bucket. With the hole at 10 and j at 12, an entry homed at 11 stays (1 < 2) and one
    // homed at 9 moves (3 >= 2).
    bool movable = ((j - home) & kIndexMask) >= ((j - hole) & kIndexMask);
    if (movable) {
      indexMmsi_[hole] = indexMmsi_[j];
      indexSlot_[hole] = indexSlot_[j];
      hole = j;
    }
  }
  // The last bucket vacated becomes free and ends the chain there.
  indexSlot_[hole] = -1;
}

}  // namespace pelyx::ais
