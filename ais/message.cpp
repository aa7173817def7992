/*
 * Decodes an AIS payload into a packed record by walking a per-type table of fields, each with a
 * bit width, a conversion kind and a scale. `kLayouts` holds one layout per message type, and type
 * 24 has two. `Offsets` is built once from those layouts: for each field it holds the bit where
 * the field starts and the byte where its value goes in `DecodedMessage`. `decodeMessage` reads
 * the type, picks a layout and follows its steps over a zero-padded copy of the bits.
 * `DecodedReader` and `FieldOffsets` later find the same bytes through the same offset table, so
 * the layouts and `StoredSize` must stay consistent with both.
 */
#include "ais/message.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/byte_scan.h"

namespace pelyx::ais {

namespace {

// The scale is used only by the scaled, longitude and latitude kinds; the name is the output key.
constexpr LayoutField Type{6, kUnsigned8, 1, "type"};
constexpr LayoutField Repeat{2, kUnsigned8, 1, "repeat_indicator"};
constexpr LayoutField Mmsi{30, kUnsigned32b, 1, "mmsi"};
constexpr LayoutField SourceMmsi{30, kUnsigned32b, 1, "source_mmsi"};
// Raw tenths: a raw 123 is stored as the float 12.3.
constexpr LayoutField Sog{10, kScaled, 0.1f, "speed_over_ground"};
constexpr LayoutField Accuracy{1, kUnsigned8, 1, "position_accuracy"};
// Raw ten-thousandths of a minute: decoding multiplies by the scale and then divides by 60, so a
// raw 600000 becomes 1.0 degree.
constexpr LayoutField Lon{28, kLongitude, 0.0001f, "longitude"};
constexpr LayoutField Lat{27, kLatitude, 0.0001f, "latitude"};
constexpr LayoutField Cog{12, kScaledUnsigned, 0.1f, "course_over_ground"};
// Raw values above 359 are stored as 511.
constexpr LayoutField Heading{9, kHeading, 1, "true_heading"};
constexpr LayoutField TimeStamp{6, kByte, 1, "time_stamp"};
constexpr LayoutField Raim{1, kUnsigned8, 1, "raim_flag"};
constexpr LayoutField CommState{19, kCommState, 1, "communication_state"};
constexpr LayoutField Epfd{4, kUnsigned8, 1, "type_of_position_fixing_device"};
constexpr LayoutField Name{120, kText, 1, "name"};
constexpr LayoutField ShipType{8, kUnsigned8, 1, "type_of_ship_and_cargo"};
constexpr LayoutField Dimensions{30, kDimensions, 1, "dimensions"};
constexpr LayoutField Dte{1, kUnsigned8, 1, "dte"};
constexpr LayoutField AssignedMode{1, kUnsigned8, 1, "assigned_mode_flag"};
constexpr LayoutField Selector{1, kUnsigned8, 1, "communication_state_selector"};
constexpr LayoutField AppId6{6, kUnsigned8, 1, "application_identifier_first_6_bits"};
constexpr LayoutField AppId10{10, kUnsigned16b, 1, "application_identifier_last_10_bits"};
// The width of 6 is only the layout's placeholder; decoding takes the text up to the end of the
// payload and moves any later field by the difference.
constexpr LayoutField BinaryText{6, kTextToEnd, 1, "binary_data_as_text"};
constexpr LayoutField SafetyText{6, kTextToEnd, 1, "safety_text"};
// Tenths of a minute: a raw 600 gives 600 * 0.1 / 60 = 1.0 degree.
constexpr LayoutField CornerLon(const char* name) {
  return {18, kLongitude, 0.1f, name};
}
constexpr LayoutField CornerLat(const char* name) {
  return {17, kLatitude, 0.1f, name};
}
// The width is narrowed to `int16_t`, so these helpers take only field widths, never bit
// positions.
constexpr LayoutField U8(int width, const char* name) {
  return {static_cast<int16_t>(width), kUnsigned8, 1, name};
}
constexpr LayoutField U16(int width, const char* name) {
  return {static_cast<int16_t>(width), kUnsigned16, 1, name};
}
constexpr LayoutField U32(int width, const char* name) {
  return {static_cast<int16_t>(width), kUnsigned32b, 1, name};
}

// clang-format off
constexpr LayoutField kPosition[] = {   // 1, 2, 3: position report, 168 bits
    Type, Repeat, Mmsi, U8(4, "navigational_status"), {8, kRateOfTurn, 1, "rate_of_turn"},
    Sog, Accuracy, Lon, Lat, Cog, Heading, TimeStamp, U8(4, "regional_reserved"),
    U8(1, "spare"), Raim, CommState};
constexpr LayoutField kBaseStation[] = {  // 4, 11: base station report, 168
    Type, Repeat, Mmsi, U16(14, "utc_year"), U8(4, "month"), U8(5, "day"), U8(5, "hour"),
    U8(6, "minute"), U8(6, "second"), Accuracy, Lon, Lat, Epfd, U16(10, "spare"), Raim,
    CommState};
constexpr LayoutField kStaticVoyage[] = {  // 5: static and voyage data, 424
    Type, Repeat, Mmsi, U8(2, "ais_version"), U32(30, "imo_number"),
    {42, kText, 1, "call_sign"}, Name, ShipType, Dimensions, Epfd, {20, kEta, 1, "eta"},
    {8, kScaled, 0.1f, "draught"}, {120, kText, 1, "destination"}, Dte, U8(1, "spare")};
constexpr LayoutField kAddressedBinary[] = {  // 6
    Type, Repeat, SourceMmsi, U8(2, "sequence_number"), U32(30, "destination_mmsi"),
    U8(1, "retransmit_flag"), U8(1, "spare"), AppId6, AppId10, BinaryText};
// A payload shorter than the layout stops at the first field that does not fit, so the later
// destinations stay zero.
constexpr LayoutField kAcknowledge[] = {  // 7, 13: up to 168
    Type, Repeat, SourceMmsi, U8(2, "spare"),
    U32(30, "destination_mmsi"), U8(2, "sequence_number"),
    U32(30, "destination_mmsi_2"), U8(2, "sequence_number_2"),
    U32(30, "destination_mmsi_3"), U8(2, "sequence_number_3"),
    U32(30, "destination_mmsi_4"), U8(2, "sequence_number_4")};
constexpr LayoutField kBroadcastBinary[] = {  // 8
    Type, Repeat, SourceMmsi, U8(2, "spare"), AppId6, AppId10, BinaryText};
constexpr LayoutField kSarAircraft[] = {  // 9: 168
    Type, Repeat, Mmsi, U16(12, "altitude"), {10, kScaled, 1, "speed_over_ground"}, Accuracy,
    Lon, Lat, Cog, TimeStamp, U8(8, "regional_reserved"), Dte, U8(3, "spare"), AssignedMode,
    Raim, Selector, CommState};
constexpr LayoutField kUtcInquiry[] = {  // 10: 72
    Type, Repeat, SourceMmsi, U8(2, "spare"), U32(30, "destination_mmsi"), U8(2, "spare_2")};
constexpr LayoutField kAddressedSafety[] = {  // 12
    Type, Repeat, SourceMmsi, U8(2, "sequence_number"), U32(30, "destination_mmsi"),
    U8(1, "retransmit_flag"), U8(1, "spare"), SafetyText};
constexpr LayoutField kBroadcastSafety[] = {  // 14
    Type, Repeat, SourceMmsi, U8(2, "spare"), SafetyText};
constexpr LayoutField kInterrogation[] = {  // 15: up to 160
    Type, Repeat, SourceMmsi, U8(2, "spare"), U32(30, "destination_1_mmsi"),
    U8(6, "message_type_1_1"), U16(12, "slot_offset_1_1"), U8(2, "spare_2"),
    U8(6, "message_type_1_2"), U16(12, "slot_offset_1_2"), U8(2, "spare_3"),
    U32(30, "destination_2_mmsi"), U8(6, "message_type_2_1"), U16(12, "slot_offset_2_1"),
    U8(2, "spare_4")};
constexpr LayoutField kAssignedMode[] = {  // 16: up to 148
    Type, Repeat, SourceMmsi, U8(2, "spare"), U32(30, "destination_a_mmsi"),
    U16(12, "offset_a"), U16(10, "increment_a"), U32(30, "destination_b_mmsi"),
    U16(12, "offset_b"), U16(10, "increment_b"), U8(4, "spare_2")};
// Only the header is described; any bits after it are not decoded.
constexpr LayoutField kDgnss[] = {  // 17: header of 120
    Type, Repeat, SourceMmsi, U8(2, "spare"), CornerLon("longitude"), CornerLat("latitude"),
    U8(5, "spare_2"), U8(6, "dgnss_message_type"), U16(10, "station_identifier"),
    U16(13, "z_count"), U8(3, "sequence_number"), U8(5, "n"), U8(3, "health")};
constexpr LayoutField kClassB[] = {  // 18: 168
    Type, Repeat, Mmsi, U8(8, "regional_reserved"), Sog, Accuracy, Lon, Lat, Cog, Heading,
    TimeStamp, U8(2, "regional_reserved_2"), U8(1, "class_b_unit_flag"),
    U8(1, "display_flag"), U8(1, "dsc_flag"), U8(1, "band_flag"), U8(1, "message_22_flag"),
    AssignedMode, Raim, Selector, CommState};
constexpr LayoutField kClassBExtended[] = {  // 19: 312
    Type, Repeat, Mmsi, U8(8, "regional_reserved"), Sog, Accuracy, Lon, Lat, Cog, Heading,
    TimeStamp, U8(4, "regional_reserved_2"), Name, ShipType, Dimensions, Epfd, Raim, Dte,
    AssignedMode, U8(4, "spare")};
constexpr LayoutField kLinkManagement[] = {  // 20: up to 160
    Type, Repeat, SourceMmsi, U8(2, "spare"),
    U16(12, "offset"), U8(4, "number_of_slots"), U8(3, "timeout"), U16(11, "increment"),
    U16(12, "offset_2"), U8(4, "number_of_slots_2"), U8(3, "timeout_2"), U16(11, "increment_2"),
    U16(12, "offset_3"), U8(4, "number_of_slots_3"), U8(3, "timeout_3"), U16(11, "increment_3"),
    U16(12, "offset_4"), U8(4, "number_of_slots_4"), U8(3, "timeout_4"), U16(11, "increment_4")};
constexpr LayoutField kAidToNavigation[] = {  // 21: 360
    Type, Repeat, Mmsi, U8(5, "type_of_aid_to_navigation"), Name, Accuracy, Lon, Lat,
    Dimensions, Epfd, TimeStamp, U8(1, "off_position_indicator"), U8(8, "regional_reserved"),
    Raim, U8(1, "virtual_flag"), AssignedMode, U8(1, "spare"),
    {84, kText, 1, "name_extension"}, U8(4, "spare_2")};
// When the addressed flag at bit 139 is 1, the two corner fields starting at bits 69 and 104 hold
// destination MMSIs, and `decodeMessage` writes these after the last field.
constexpr LayoutField kChannelManagement[] = {  // 22: 168
    Type, Repeat, SourceMmsi, U8(2, "spare"), U16(12, "channel_a"), U16(12, "channel_b"),
    U8(4, "tx_rx_mode"), U8(1, "power"), CornerLon("north_east_longitude"),
    CornerLat("north_east_latitude"), CornerLon("south_west_longitude"),
    CornerLat("south_west_latitude"), U8(1, "addressed_flag"), U8(1, "channel_a_bandwidth"),
    U8(1, "channel_b_bandwidth"), U8(3, "transitional_zone_size"), U32(23, "spare_2")};
constexpr LayoutField kGroupAssignment[] = {  // 23: 160
    Type, Repeat, SourceMmsi, U8(2, "spare"), CornerLon("north_east_longitude"),
    CornerLat("north_east_latitude"), CornerLon("south_west_longitude"),
    CornerLat("south_west_latitude"), U8(4, "station_type"), ShipType, U32(22, "spare_2"),
    U8(2, "tx_rx_mode"), U8(4, "reporting_interval"), U8(4, "quiet_time"), U8(6, "spare_3")};
// Part A is chosen for any part number other than 1, so its name field fits a 160-bit payload.
constexpr LayoutField kStaticA[] = {  // 24 part A: 160
    Type, Repeat, Mmsi, U8(2, "part_number"), Name};
constexpr LayoutField kStaticB[] = {  // 24 part B: 168
    Type, Repeat, Mmsi, U8(2, "part_number"), ShipType, {42, kText, 1, "vendor_identifier"},
    {42, kText, 1, "call_sign"}, Dimensions, U8(6, "spare")};
// clang-format on

template <size_t N>
constexpr MessageLayout L(const LayoutField (&fields)[N]) {
  // The field count comes from the array length, so a field added to an array is counted without
  // other edits.
  return {static_cast<int>(N), fields};
}

// Index: the message type (0 unused); type 24 has part B at 24 and part A at 25.
constexpr MessageLayout kLayouts[] = {
    {0, nullptr},        L(kPosition),          L(kPosition),
    L(kPosition),        L(kBaseStation),       L(kStaticVoyage),
    L(kAddressedBinary), L(kAcknowledge),       L(kBroadcastBinary),
    L(kSarAircraft),     L(kUtcInquiry),        L(kBaseStation),
    L(kAddressedSafety), L(kAcknowledge),       L(kBroadcastSafety),
    L(kInterrogation),   L(kAssignedMode),      L(kDgnss),
    L(kClassB),          L(kClassBExtended),    L(kLinkManagement),
    L(kAidToNavigation), L(kChannelManagement), L(kGroupAssignment),
    L(kStaticB),         L(kStaticA),
};
// Keeps the table in step with the layout count that the header exposes.
static_assert(std::size(kLayouts) == kLayoutSlots);
constexpr int kStaticBIndex = 24;
constexpr int kStaticAIndex = 25;

// Byte offsets of every field in the decoded record, per layout, and the decoding
// steps of every layout; built once.
struct Offsets {
  // One field to decode: where its bits start (for the fields after a text that runs to
  // the end, from the end of that text on), how many, how they convert and where the
  // value goes.
  struct Step {
    // The bit where the field starts, assuming every text before it has its layout width.
    uint16_t position;
    int16_t width;
    int8_t kind;
    // The byte offset in `DecodedMessage::bytes`.
    uint16_t offset;
    double scale;
  };

  // Row l, column i is the byte offset of field i; column `count` is also written, so every layout
  // must have fewer than 40 fields.
  uint16_t at[std::size(kLayouts)][40];
  Step steps[std::size(kLayouts)][40];

  // Field 0, the type, always sits at bits 0 to 5 and in byte 0, so each row starts at bit 6 and
  // byte 1. In the position report, the repeat indicator is at bit 6 and byte 1. The MMSI is at
  // bit 8 and byte 2, and it takes 4 bytes. The navigational status is at bit 38 and byte 6.
  Offsets() : at(), steps() {
    for (size_t l = 1; l < std::size(kLayouts); ++l) {
      size_t offset = 1;
      int position = 6;
      for (int i = 1; i < kLayouts[l].count; ++i) {
        const LayoutField& field = kLayouts[l].fields[i];
        at[l][i] = static_cast<uint16_t>(offset);
        steps[l][i] = {static_cast<uint16_t>(position), field.width, field.kind,
                       static_cast<uint16_t>(offset), double{field.scale}};
        offset += StoredSize(field.kind, field.width);
        position += field.width;
      }
      at[l][kLayouts[l].count] = static_cast<uint16_t>(offset);
    }
  }
};

// A function-local static: the tables are built on the first call, and later calls reuse them.
const Offsets& OffsetTable() {
  static const Offsets offsets;
  return offsets;
}

// The payload bits with eight zero bytes after them, so that any field is read with one
// eight-byte load.
struct PaddedBits {
  // The eight zero bytes let `Read` load eight bytes from any byte inside the payload without
  // going past the array.
  explicit PaddedBits(const PayloadBits& bits) {
    std::memcpy(data, bits.data, sizeof bits.data);
    std::memset(data + sizeof bits.data, 0, sizeof data - sizeof bits.data);
  }

  // `width` (1 to 32) bits from bit `position` (below the payload's size).
  uint32_t Read(int position, int width) const {
    // The shifts assume the loaded word puts the byte at position / 8 in its top bits. The left
    // shift drops the bits before the field, and the right shift keeps `width` bits. For example,
    // position 38 with width 2 loads from byte 4, shifts left by 6, then shifts right by 62.
    uint64_t word;
    std::memcpy(&word, data + position / 8, sizeof word);
    word = scan::BigEndian(word);
    return static_cast<uint32_t>((word << (position % 8)) >> (64 - width));
  }

  uint8_t data[kPayloadBytes + 8];
};

// Only type 24 depends on the part number: 1 selects part B, and any other value selects part A.
int LayoutIndex(int type, int partNumber) {
  if (type == 24) return partNumber == 1 ? kStaticBIndex : kStaticAIndex;
  return type;
}

// Six-bit ASCII: values 0 to 31 map to '@' through '_' (1 gives 'A'), and values 32 to 63 keep
// their codes (32 gives a space).
char SixBitChar(uint32_t v) {
  return static_cast<char>(v < 32 ? v + 64 : v);
}

// Copies the field's top bit into every higher bit; with width 8, a raw 0xFF becomes -1. A 32-bit
// field is already full width.
int32_t SignExtend(uint32_t raw, int width) {
  if (width < 32 && (raw & (uint32_t{1} << (width - 1)))) raw |= ~uint32_t{0} << width;
  return static_cast<int32_t>(raw);
}

// `memcpy` stores the value in machine byte order at any alignment, since the record's offsets are
// packed.
template <typename T>
void Put(uint8_t* out, T value) {
  std::memcpy(out, &value, sizeof value);
}

}  // namespace

// Any 32 bits start at most 7 bits into a byte, so they always lie within the five bytes loaded
// here. Bytes past the buffer count as zero.
uint32_t readBits(const PayloadBits& bits, int position, int width) {
  if (position < 0 || width < 1 || width > 32) return 0;
  const int byte = position / 8;
  // The five bytes that hold any 32 bits from `position`.
  uint64_t acc = 0;
  if (byte + 5 <= kPayloadBytes) {
    const uint8_t* d = bits.data + byte;
    acc = uint64_t{d[0]} << 32 | uint64_t{d[1]} << 24 | uint64_t{d[2]} << 16 | uint64_t{d[3]} << 8 |
          d[4];
  } else {
    for (int i = 0; i < 5; ++i) {
      int at = byte + i;
      acc = acc << 8 | (at < kPayloadBytes ? bits.data[at] : 0);
    }
  }
  // This drops the bits below the field. For position 10 and width 6, the shift is 40 - 2 - 6 =
  // 32.
  int shift = 40 - (position % 8) - width;
  return static_cast<uint32_t>((acc >> shift) & ((uint64_t{1} << width) - 1));
}

bool decodeMessage(const PayloadBits& bits, DecodedMessage& message) {
  const PaddedBits padded(bits);
  // Capping the count keeps every decoded field inside the buffer, even if `bitCount` claims more.
  const int bitCount = std::min(static_cast<int>(bits.bitCount), kPayloadBytes * 8);
  const int type = static_cast<int>(padded.Read(0, 6));
  message.bytes[0] = static_cast<uint8_t>(type);
  // Byte 0 keeps the type even when no layout matches.
  if (type == 0 || type > 24) return false;
  // The part number is at bits 38 to 39; it is read for every type but used only for type 24.
  const int index = LayoutIndex(type, static_cast<int>(padded.Read(38, 2)));
  const MessageLayout& layout = kLayouts[index];
  const Offsets::Step* steps = OffsetTable().steps[index];

  // How far the fields after a text that runs to the end lie from their place in the
  // layout.
  int shift = 0;
  // A payload that ends early still decodes and returns true; the fields that do not fit keep the
  // zeros the caller cleared.
  for (int i = 1; i < layout.count; ++i) {
    const Offsets::Step& step = steps[i];
    const int position = step.position + shift;
    if (position + step.width > bitCount) break;
    uint8_t* out = message.bytes + step.offset;
    switch (step.kind) {
      case kUnsigned8:
      case kByte:
        *out = static_cast<uint8_t>(padded.Read(position, step.width));
        break;
      case kUnsigned16:
      case kUnsigned16b:
        Put(out, static_cast<uint16_t>(padded.Read(position, step.width)));
        break;
      case kHeading: {
        const uint32_t raw = padded.Read(position, step.width);
        Put(out, static_cast<uint16_t>(raw > 359 ? 511 : raw));
        break;
      }
      case kUnsigned32:
      case kUnsigned32b:
      case kCommState:
      case kDimensions:
      case kEta:
        Put(out, padded.Read(position, step.width));
        break;
      case kSignedScaled:
        Put(out, static_cast<float>(SignExtend(padded.Read(position, step.width), step.width) *
                                    step.scale));
        break;
      case kScaled:
      case kScaledUnsigned:
        Put(out, static_cast<float>(padded.Read(position, step.width) * step.scale));
        break;
      case kRateOfTurn: {
        // The raw value is signed, divided by 4.733 and squared, keeping its sign: a raw 10 gives
        // about 4.46, and a raw -10 gives about -4.46.
        double s = SignExtend(padded.Read(position, step.width), step.width) / 4.733;
        Put(out, static_cast<float>(s < 0 ? -s * s : s * s));
        break;
      }
      case kLongitude:
      case kLatitude:
        Put(out, static_cast<float>(SignExtend(padded.Read(position, step.width), step.width) *
                                    step.scale / 60.0));
        break;
      case kText:
      case kTextToEnd: {
        // A to-end text takes the remaining bits rounded down to whole characters. For type 8, the
        // text starts at bit 56, so a 200-bit payload gives 144 bits, which is 24 characters.
        int width = step.kind == kText ? step.width : (bitCount - position) / 6 * 6;
        int chars = width / 6;
        // The record holds any text of a payload of up to 1016 bits; stay inside it.
        int room = static_cast<int>(kDecodedMessageSize) - step.offset - 1;
        if (chars > room) chars = room;
        // Four characters per read of 24 bits, the rest one by one.
        int c = 0;
        // Each 24-bit read yields four characters; character k is at bits 18 - 6k of the value
        // read.
        for (; c + 4 <= chars; c += 4) {
          const uint32_t four = padded.Read(position + 6 * c, 24);
          for (int k = 0; k < 4; ++k) out[c + k] = SixBitChar((four >> (18 - 6 * k)) & 63);
        }
        for (; c < chars; ++c) out[c] = SixBitChar(padded.Read(position + 6 * c, 6));
        out[chars] = 0;
        // Later fields move by however much the text exceeded its layout width of 6 bits.
        if (step.kind == kTextToEnd) shift += width - step.width;
        break;
      }
      // An unknown kind fails the whole decode; fields already decoded stay written.
      default:
        return false;
    }
  }

  if (type == 22 && padded.Read(139, 1) == 1) {
    // Column `count` of the offset table is the byte just past the last field, so the MMSIs are
    // written after the regular fields.
    uint8_t* out = message.bytes + OffsetTable().at[index][layout.count];
    Put(out, padded.Read(69, 30));
    Put(out + 4, padded.Read(104, 30));
  }
  return true;
}

// The part number is taken from the decoded record (byte 6), not from the payload bits.
int LayoutIndexOf(const DecodedMessage& message) {
  int type = message.type();
  if (type == 0 || type > 24) return 0;
  // The part number is the fourth field of both type 24 layouts (byte offset 6).
  return LayoutIndex(type, type == 24 ? message.bytes[6] : 0);
}

// Null for type 0 and for types 25 and above, which have no layout.
const MessageLayout* LayoutOf(const DecodedMessage& message) {
  const int index = LayoutIndexOf(message);
  return index == 0 ? nullptr : &kLayouts[index];
}

const MessageLayout& LayoutAt(int index) {
  return kLayouts[index];
}

const uint16_t* FieldOffsets(int index) {
  return OffsetTable().at[index];
}

// The offset row is found from the layout's position in `kLayouts`. With no layout, `offsets_`
// stays null and `valid()` is false, so the accessors must not be used.
DecodedReader::DecodedReader(const DecodedMessage& message)
    : message_(message), layout_(LayoutOf(message)), offsets_(nullptr) {
  if (layout_ != nullptr) offsets_ = OffsetTable().at[layout_ - kLayouts];
}

}  // namespace pelyx::ais
