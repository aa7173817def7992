// The AIS stage of the sentence intake: from a decoded "!" sentence to the target
// table and the reception counters of the system check.
#pragma once

#include <cstdint>

#include "ais/message.h"
#include "ais/payload.h"
#include "ais/targets.h"
#include "codec/clock.h"
#include "codec/intake.h"

namespace pelyx::ais {

class AisDecoder : public AisStage {
 public:
  explicit AisDecoder(Clock& clock) : table_(clock) {}

  void Discard() override;
  // A decoded "!" sentence; true when it completed a message that decoded fully, which
  // then counts on its channel (see countReception).
  [[nodiscard]] bool Process(const SentenceRecord& record) override;
  // As after construction: nothing under assembly, the target table emptied, the
  // reception counters at 0.
  void Reset();

  // What the last Process() call completed: the decoded message and the slot it
  // updated (-1 when none); `Completed()` is false when it completed nothing.
  [[nodiscard]] bool Completed() const { return completed_; }
  const DecodedMessage& Message() const { return message_; }
  [[nodiscard]] int Slot() const { return slot_; }

  TargetTable& Targets() { return table_; }
  const TargetTable& Targets() const { return table_; }
  const PayloadAssembler& Assembler() const { return assembler_; }
  // The complete messages heard per channel; the system check shows and clears them.
  ReceptionCounters& Reception() { return reception_; }
  const ReceptionCounters& Reception() const { return reception_; }

  // The complete messages of each message type (1 to 24; 0 and 25 to 63 stay 0), counted
  // as the reception counters count them: VDO sentences (the own ship) do not count.
  uint64_t TypeCount(int type) const {
    return type >= 0 && type < kTypeSlots ? typeCounts_[type] : 0;
  }
  // Messages that completed their assembly but failed to de-armour or to decode.
  uint64_t Undecodable() const { return undecodable_; }
  // Multi-sentence messages dropped before they completed.
  uint64_t Incomplete() const { return assembler_.Dropped(); }
  // When the station in `slot` was last heard, as the number of messages the table had
  // taken until then (a larger number: heard later); 0 for a slot never updated.
  uint64_t HeardOrder(int slot) const {
    return slot >= 0 && slot < TargetTable::kSlots ? heardOrder_[slot] : 0;
  }

 private:
  static constexpr int kTypeSlots = 64;

  PayloadAssembler assembler_;
  PayloadBits bits_{};
  DecodedMessage message_{};
  TargetTable table_;
  ReceptionCounters reception_;
  bool completed_ = false;
  bool clear_ = true;  // message, assembly and completion as after Discard()
  int slot_ = -1;
  uint64_t typeCounts_[kTypeSlots] = {};
  uint64_t undecodable_ = 0;
  uint64_t heardOrder_[TargetTable::kSlots] = {};
  uint64_t messagesTaken_ = 0;
};

}  // namespace pelyx::ais
