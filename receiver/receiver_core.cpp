/*
 * Owns the data stores, the AIS decoder and the sentence intake of one receiver, and sends each
 * link's bytes through that link's assembler to the intake and then to the added consumers. Build
 * wires the intake and both assemblers. Reset clears the stores and the decoder, then calls Build
 * again, which reapplies the kept log and consumers.
 */
#include "receiver/receiver_core.h"

#include <utility>

namespace pelyx::receiver {

ReceiverCore::ReceiverCore(Clock& clock)
    : stores_(std::make_unique<DataStores>()), ais_(std::make_unique<ais::AisDecoder>(clock)) {
  Build();
}

ReceiverCore::~ReceiverCore() = default;

void ReceiverCore::Build() {
  intake_ = std::make_unique<SentenceIntake>(*stores_);
  intake_->SetAisStage(ais_.get());
  intake_->SetHandoff(this);
  // Each assembler is replaced outright, so any partial line is dropped. It then gets the log, the
  // intake first and the kept consumers in their added order; that order is what lets later
  // consumers read the intake's result for the same line.
  for (LineAssembler& lines : lines_) {
    lines = LineAssembler{};
    lines.SetLog(log_);
    lines.AddConsumer(intake_.get());
    for (LineConsumer* consumer : consumers_) lines.AddConsumer(consumer);
  }
}

void ReceiverCore::Receive(Link link, const char* bytes, size_t count) {
  if (byteTap_) byteTap_(link, std::string_view(bytes, count));
  Lines(link).Feed(bytes, count);
}

void ReceiverCore::SetLineLog(LineLog* log) {
  log_ = log;
  for (LineAssembler& lines : lines_) lines.SetLog(log);
}

void ReceiverCore::AddLineConsumer(LineConsumer* consumer) {
  consumers_.push_back(consumer);
  for (LineAssembler& lines : lines_) lines.AddConsumer(consumer);
}

void ReceiverCore::Reset() {
  *stores_ = DataStores{};
  ais_->Reset();
  // Build runs only after the stores and decoder are cleared, so the new intake starts with no
  // record left from an earlier line.
  Build();
}

DamageCounts ReceiverCore::Damage() const {
  DamageCounts damage;
  damage.checksum = intake_->ChecksumFailures();
  for (const LineAssembler& lines : lines_) damage.tooLong += lines.TooLong();
  damage.incomplete = ais_->Incomplete();
  damage.undecodable = ais_->Undecodable();
  return damage;
}

void ReceiverCore::UpdateGpsStatus(const SentenceRecord& record) {
  if (gpsStatus_) gpsStatus_(record);
}

}  // namespace pelyx::receiver
