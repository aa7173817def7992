#include "ais/decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/byte_scan.h"

namespace pelyx::ais {

namespace {

bool IsEncapsulation(const char* formatter) {
  for (const char* f : {"VDM", "VDO", "ABM", "BBM"}) {
    if (std::memcmp(formatter, f, 4) == 0) return true;
  }
  return false;
}

}  // namespace

void AisDecoder::Discard() {
  // Nothing to clear when nothing was assembled or decoded since the last time.
  if (clear_) return;
  clear_ = true;
  scan::ZeroShort(message_.bytes, sizeof message_.bytes);
  assembler_.discard();
  completed_ = false;
}

void AisDecoder::Reset() {
  Discard();
  assembler_ = PayloadAssembler{};
  bits_ = PayloadBits{};
  std::fill(std::begin(typeCounts_), std::end(typeCounts_), 0);
  std::fill(std::begin(heardOrder_), std::end(heardOrder_), 0);
  undecodable_ = 0;
  messagesTaken_ = 0;
  slot_ = -1;
  table_.resetTargets();
  reception_ = ReceptionCounters{};
}

bool AisDecoder::Process(const SentenceRecord& record) {
  clear_ = false;
  completed_ = false;
  slot_ = -1;
  // Only the encapsulation sentences carry fragments; any other "!" sentence would
  // otherwise offer the fragment fields an earlier sentence left in the record.
  if (!IsEncapsulation(record.formatter)) return false;
  if (!assembler_.assemble(FragmentOf(record))) return false;
  bool decoded = dearmour(assembler_.pending(), bits_);
  if (decoded) {
    scan::ZeroShort(message_.bytes, sizeof message_.bytes);
    decoded = decodeMessage(bits_, message_);
  }
  if (!decoded) {
    ++undecodable_;
    return false;
  }
  const bool fromVdo = std::memcmp(record.formatter, "VDO", 4) == 0;
  slot_ = table_.handleMessage(message_, record.payload.encap.channel - '0', 0, fromVdo);
  if (slot_ >= 0) {
    table_.CountMessage(slot_, fromVdo);
    heardOrder_[slot_] = ++messagesTaken_;
  }
  if (!fromVdo) ++typeCounts_[message_.type() & (kTypeSlots - 1)];
  completed_ = true;
  countReception(reception_, record.formatter, record.payload.encap.channel);
  return true;
}

}  // namespace pelyx::ais
