/*
 * Writes AIS data as JSON: one decoded message as an object, and the target table as an array of
 * objects. Messages are printed from plans built once, on first use, from the layout tables: for
 * each field a ready `,"key":` prefix, a print kind and its byte offset in the decoded record,
 * plus a byte count covering the longest object of that layout. AppendAisMessage reserves that
 * count from the writer and writes straight into it, so the count must cover every byte written,
 * the full-width prefix copies included. AppendTargets instead goes through the writer's key and
 * value calls, and ParseLocalTime reads the same timestamp form that Stamp writes.
 */
#include "tools/ais_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace pelyx::tools {

namespace {

// How a decoded field is printed.
enum class Print : uint8_t { kUint8, kUint16, kUint32, kFloat, kText };

// Scaled, rate-of-turn and coordinate kinds print as floats, the two text kinds as strings, and
// any other kind as an unsigned integer of its stored size: 1 byte as uint8, 2 as uint16.
Print PrintOf(const ais::LayoutField& field) {
  switch (field.kind) {
    case ais::kSignedScaled:
    case ais::kScaled:
    case ais::kRateOfTurn:
    case ais::kLongitude:
    case ais::kLatitude:
    case ais::kScaledUnsigned:
      return Print::kFloat;
    case ais::kText:
    case ais::kTextToEnd:
      return Print::kText;
    default:
      switch (ais::StoredSize(field.kind, field.width)) {
        case 1:
          return Print::kUint8;
        case 2:
          return Print::kUint16;
        default:
          return Print::kUint32;
      }
  }
}

// The longest `,"key":` of any field.
constexpr size_t kMaxPrefix = 48;

// One field as printed: its `,"key":`, how its value is printed and where it lies in the
// decoded record.
struct FieldPrint {
  // Not NUL-terminated; prefixLength gives how many bytes of it are the prefix.
  char prefix[kMaxPrefix];
  uint8_t prefixLength;
  Print print;
  // Byte offset of the field's value in DecodedMessage::bytes.
  uint16_t offset;
};

// Every field of one layout after the type, and the room the longest object of the
// layout takes.
struct LayoutPrint {
  FieldPrint fields[40];
  // Count of printed fields: the layout's field count less one, as field 0 is skipped when the
  // plan is built.
  int count = 0;
  // {"type":NN} and the type 22 destinations, at most, and the fields.
  size_t room = 16 + 2 * (kMaxPrefix + kMaxJsonNumber);
};

// The printing plans of all layouts, built once from the layout tables.
struct PrintPlans {
  // Indexed by layout index; slot 0 is never filled, so a message of index 0 prints only its type.
  LayoutPrint layouts[ais::kLayoutSlots];

  PrintPlans() {
    for (int index = 1; index < ais::kLayoutSlots; ++index) {
      const ais::MessageLayout& layout = ais::LayoutAt(index);
      const uint16_t* offsets = ais::FieldOffsets(index);
      LayoutPrint& plan = layouts[index];
      // Field 0 is skipped because AppendAisMessage writes the type itself before the fields.
      for (int i = 1; i < layout.count; ++i) {
        const ais::LayoutField& field = layout.fields[i];
        FieldPrint& f = plan.fields[plan.count++];
        // For key "mmsi" this gives `,"mmsi":`, 8 bytes.
        const std::string prefix = ",\"" + std::string(field.key) + "\":";
        std::memcpy(f.prefix, prefix.data(), std::min(prefix.size(), kMaxPrefix));
        f.prefixLength = static_cast<uint8_t>(prefix.size());
        f.print = PrintOf(field);
        f.offset = offsets[i];
        // Every prefix is copied whole (kMaxPrefix bytes), the value then written over
        // what lies past its own length.
        plan.room += kMaxPrefix + (f.print == Print::kText
                                       ? JsonStringRoom(ais::kDecodedMessageSize - f.offset)
                                       : kMaxJsonNumber);
      }
    }
  }
};

// A function-local static, built on the first call and shared by every later one.
const PrintPlans& Plans() {
  static const PrintPlans plans;
  return plans;
}

// Copying through memcpy reads a T from any byte address, with no alignment needed in the record.
template <typename T>
T Load(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A NUL-terminated text of at most `size` bytes.
std::string_view Text(const char* text, size_t size) {
  // strnlen stops at the first zero byte or after size bytes, so a text that fills its field
  // without a terminator still ends inside the record.
  return std::string_view(text, strnlen(text, size));
}

// Writes the time as a JSON string in the zero-padded form ParseLocalTime reads back, so month 3
// prints as "03".
void Stamp(JsonWriter& out, const LocalTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                unsigned{t.second});
  out.String(buf);
}

}  // namespace

// Looks up the layout's plan and asks the writer for plan.room bytes, which the lambda fills and
// ends by returning the pointer past its last byte.
void AppendAisMessage(JsonWriter& out, const ais::DecodedMessage& message) {
  const int index = ais::LayoutIndexOf(message);
  const LayoutPrint& plan = Plans().layouts[index];
  out.Value(plan.room, [&](char* w) {
    constexpr std::string_view kType = "{\"type\":";
    std::memcpy(w, kType.data(), kType.size());
    w = WriteJsonUint(w + kType.size(), static_cast<uint64_t>(message.type()));
    for (int i = 0; i < plan.count; ++i) {
      const FieldPrint& f = plan.fields[i];
      std::memcpy(w, f.prefix, kMaxPrefix);
      w += f.prefixLength;
      // Points at this field's value inside the decoded record.
      const uint8_t* at = message.bytes + f.offset;
      switch (f.print) {
        case Print::kUint8:
          w = WriteJsonUint(w, *at);
          break;
        case Print::kUint16:
          w = WriteJsonUint(w, Load<uint16_t>(at));
          break;
        case Print::kUint32:
          w = WriteJsonUint(w, Load<uint32_t>(at));
          break;
        case Print::kFloat:
          w = WriteJsonFloat(w, Load<float>(at));
          break;
        case Print::kText:
          w = WriteJsonString(
              w, Text(reinterpret_cast<const char*>(at), ais::kDecodedMessageSize - f.offset));
          break;
      }
    }
    // An addressed channel management message names its two stations after the fields.
    if (message.type() == 22 && message.bytes[ais::FieldOffsets(index)[12]] == 1) {
      const uint8_t* destinations = message.bytes + ais::FieldOffsets(index)[plan.count + 1];
      constexpr std::string_view kFirst = ",\"destination_mmsi_1\":";
      constexpr std::string_view kSecond = ",\"destination_mmsi_2\":";
      std::memcpy(w, kFirst.data(), kFirst.size());
      // The two destinations are uint32 values 4 bytes apart.
      w = WriteJsonUint(w + kFirst.size(), Load<uint32_t>(destinations));
      std::memcpy(w, kSecond.data(), kSecond.size());
      w = WriteJsonUint(w + kSecond.size(), Load<uint32_t>(destinations + 4));
    }
    *w++ = '}';
    return w;
  });
}

// Each target is written through the writer's key and value calls, so no room has to be reckoned
// here.
void AppendTargets(JsonWriter& out, const ais::TargetTable& table) {
  out.BeginArray();
  for (int slot = 0; slot < table.count(); ++slot) {
    const ais::AisTarget& t = table[slot];
    // Slots with MMSI 0 are left out, so the "slot" numbers in the array can have gaps.
    if (t.mmsi == 0) continue;
    auto u = [&](const char* key, uint64_t v) {
      out.Key(key);
      out.Uint(v);
    };
    auto f = [&](const char* key, float v) {
      out.Key(key);
      out.Float(v);
    };
    auto s = [&](const char* key, const char* v, size_t size) {
      out.Key(key);
      out.String(Text(v, size));
    };
    out.BeginObject();
    u("slot", static_cast<uint64_t>(slot));
    u("station_class", t.stationClass);
    u("mmsi", t.mmsi);
    // The status byte packs navigational status in its high four bits and the fixing device in its
    // low four: 0x15 gives status 1 and device 5.
    u("navigational_status", t.status >> 4);
    u("position_fixing_device", t.status & 0x0F);
    // Bit 0 of flags is position accuracy, bit 1 RAIM and bit 2 DTE.
    u("position_accuracy", t.flags & 1);
    u("raim_flag", (t.flags >> 1) & 1);
    u("dte", (t.flags >> 2) & 1);
    f("longitude", t.longitude);
    f("latitude", t.latitude);
    f("speed_over_ground", t.speedOverGround);
    f("course_over_ground", t.courseOverGround);
    f("true_heading", t.trueHeading);
    f("rate_of_turn", t.rateOfTurn);
    s("name", t.name, sizeof t.name);
    s("call_sign", t.callSign, sizeof t.callSign);
    u("imo_number", t.imoNumber);
    u("type_of_ship_and_cargo", t.shipType);
    u("to_bow", t.toBow);
    u("to_stern", t.toStern);
    u("to_port", t.toPort);
    u("to_starboard", t.toStarboard);
    u("eta_month", t.etaMonth);
    u("eta_day", t.etaDay);
    u("eta_hour", t.etaHour);
    u("eta_minute", t.etaMinute);
    u("ais_version", t.aisVersion);
    f("draught", t.draught);
    s("destination", t.destination, sizeof t.destination);
    s("vendor_identifier", t.vendorId, sizeof t.vendorId);
    u("class_b_flags", t.classBFlags);
    u("aid_to_navigation_flags", t.atonFlags);
    // altitude and nameExtension read the same altitudeOrNameExtension storage, so the station
    // class decides which one is printed; other classes print neither.
    if (t.stationClass == ais::kSarAircraft) f("altitude", t.altitude());
    if (t.stationClass == ais::kAidToNavigation) {
      s("name_extension", t.nameExtension(), sizeof t.altitudeOrNameExtension);
    }
    out.Key("first_heard");
    Stamp(out, t.firstHeard);
    out.Key("last_heard");
    Stamp(out, t.lastHeard);
    u("vdm_count", t.vdmCount);
    u("vdo_count", t.vdoCount);
    out.EndObject();
  }
  out.EndArray();
}

// The trailing %c makes any character after the seconds a seventh conversion, so "… 12:00:00x"
// returns 7 and is refused; only a text ending at the seconds gives exactly 6.
bool ParseLocalTime(const char* text, LocalTime& time) {
  unsigned year, month, day, hour, minute, second;
  char end;
  if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second,
                  &end) != 6) {
    return false;
  }
  // Day is checked against 31 for every month; the year's four-digit width keeps it within
  // uint16_t.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  // time is written only after every check passes, so on false the caller's value is left as it
  // was.
  time = {static_cast<uint16_t>(year), static_cast<uint8_t>(month),  static_cast<uint8_t>(day),
          static_cast<uint8_t>(hour),  static_cast<uint8_t>(minute), static_cast<uint8_t>(second)};
  return true;
}

}  // namespace pelyx::tools
