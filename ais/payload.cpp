#include "ais/payload.h"

#include <cstring>
#include <type_traits>

#include "codec/byte_scan.h"

namespace pelyx::ais {

Fragment FragmentOf(const SentenceRecord& record) {
  const EncapsulationFields& e = record.payload.encap;
  Fragment f{};
  std::memcpy(f.formatter, record.formatter, sizeof f.formatter);
  f.total = e.total;
  f.number = e.number;
  f.sequenceId = e.sequenceId;
  f.channel = e.channel;
  f.text = e.payload;
  f.fillBits = e.fillBits;
  return f;
}

bool PayloadAssembler::assemble(const Fragment& f) {
  PendingPayload& p = pending_;
  bool continues = std::memcmp(f.formatter, p.formatter, 3) == 0 && f.total == p.total &&
                   f.sequenceId == p.sequenceId && f.number == p.lastNumber + 1;
  if (continues) {
    size_t have = std::strlen(p.text);
    size_t add = std::strlen(f.text);
    if (have + add > kMaxPayloadText) {
      // Longer than any message the decoder can hold: the whole message is dropped,
      // and its later fragments continue nothing.
      discard();
      return false;
    }
    std::memcpy(p.text + have, f.text, add + 1);
    p.lastNumber = f.number;
    if (f.number != f.total) return false;
    p.fillBits = f.fillBits;
    open_ = false;
    return true;
  }
  // A new message: an unfinished one before it is dropped (and counted); every field is
  // set, the text up to its NUL (what lies past it is never read), without clearing the
  // whole record first.
  if (open_) ++dropped_;
  p.total = f.total;
  p.lastNumber = f.number;
  p.sequenceId = f.sequenceId;
  p.channel = f.channel;
  size_t n = std::strlen(f.text);
  if (n > kMaxPayloadText) n = kMaxPayloadText;
  scan::CopyShort(p.text, f.text, n);
  p.text[n] = '\0';
  p.fillBits = f.fillBits;
  std::memcpy(p.formatter, f.formatter, 3);
  p.formatter[3] = '\0';
  const bool complete = f.total == 1 && f.number == 1;
  open_ = !complete;
  return complete;
}

void PayloadAssembler::discard() {
  DropPending();
}

void PayloadAssembler::DropPending() {
  if (open_) ++dropped_;
  open_ = false;
  // All zero, by eight-byte stores (the record is plain bytes).
  static_assert(std::is_trivially_copyable_v<PendingPayload>);
  scan::ZeroShort(reinterpret_cast<uint8_t*>(&pending_), sizeof pending_);
}

namespace {

// Six-bit value of every byte; -1 for the characters that are not armour.
struct ArmourTable {
  int8_t value[256];
  constexpr ArmourTable() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = static_cast<int8_t>(c >= '0' && c <= 'W'   ? c - 48
                                     : c >= '`' && c <= 'w' ? c - 56
                                                            : -1);
    }
  }
};
constexpr ArmourTable kArmour;

}  // namespace

int ArmourValue(char c) {
  return kArmour.value[static_cast<unsigned char>(c)];
}

namespace {

// dearmour, leaving `bits` partly written when it fails.
bool Convert(const PendingPayload& pending, PayloadBits& bits) {
  const int fill = pending.fillBits;
  const size_t length = strnlen(pending.text, sizeof pending.text);
  // Every character carries six bits; the fill bits pad the last one.
  if (fill < 0 || fill > 5 || length * 6 < static_cast<size_t>(fill)) return false;
  const size_t count = length * 6 - static_cast<size_t>(fill);
  if ((length * 6 + 7) / 8 > kPayloadBytes) return false;
  scan::ZeroShort(bits.data, sizeof bits.data);
  const char* text = pending.text;
  uint8_t* out = bits.data;
  // Four characters give three bytes.
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    const int a = ArmourValue(text[i]), b = ArmourValue(text[i + 1]);
    const int c = ArmourValue(text[i + 2]), d = ArmourValue(text[i + 3]);
    if ((a | b | c | d) < 0) return false;
    const auto v = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
    *out++ = static_cast<uint8_t>(v >> 16);
    *out++ = static_cast<uint8_t>(v >> 8);
    *out++ = static_cast<uint8_t>(v);
  }
  uint32_t acc = 0;  // its low `held` bits are not stored yet
  int held = 0;
  for (; i < length; ++i) {
    const int v = ArmourValue(text[i]);
    if (v < 0) return false;
    acc = (acc << 6 | static_cast<uint32_t>(v)) & 0x3FFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      *out++ = static_cast<uint8_t>(acc >> held);
    }
  }
  if (held > 0) *out++ = static_cast<uint8_t>(acc << (8 - held));
  // The fill bits are not payload: every bit from `count` on reads as zero.
  const auto stored = static_cast<size_t>(out - bits.data);
  if (count % 8 != 0) bits.data[count / 8] &= static_cast<uint8_t>(0xFF00 >> (count % 8));
  for (size_t k = (count + 7) / 8; k < stored; ++k) bits.data[k] = 0;
  bits.bitCount = static_cast<uint16_t>(count);
  return true;
}

}  // namespace

bool dearmour(const PendingPayload& pending, PayloadBits& bits) {
  if (Convert(pending, bits)) return true;
  bits = PayloadBits{};
  return false;
}

}  // namespace pelyx::ais
