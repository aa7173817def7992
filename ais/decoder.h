// The AIS stage of the sentence intake: from a decoded "!" sentence to the target
// table and the reception counters of the system check.
#pragma once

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

 private:
  PayloadAssembler assembler_;
  PayloadBits bits_{};
  DecodedMessage message_{};
  TargetTable table_;
  ReceptionCounters reception_;
  bool completed_ = false;
  bool clear_ = true;  // message, assembly and completion as after Discard()
  int slot_ = -1;
};

}  // namespace pelyx::ais
