// The receive path of one receiver connection, the same in the window, in every `pelyx`
// command, in `pelyx decode`, in the fuzz targets and in the benchmarks: the bytes of
// either link go through that link's line assembler; every completed line goes to the
// line log first (when logging is on), then to the sentence intake (decoding, the data
// stores, the AIS stage with fragment assembly, message decoder, target table and
// reception counters), then to the consumers added after it, in the order added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ais/decoder.h"
#include "ais/targets.h"
#include "codec/clock.h"
#include "codec/intake.h"
#include "codec/records.h"
#include "codec/stores.h"

namespace pelyx::receiver {

// The two links a receiver is reached over; each has a line assembler of its own, so
// that a partial line of one never joins the bytes of the other.
enum class Link : uint8_t { kSerial, kWifi };
inline constexpr int kLinkCount = 2;

// What arrived damaged, counted where the receive path drops it.
struct DamageCounts {
  uint64_t checksum = 0;     // "$" or "!" sentences whose checksum was wrong or missing
  uint64_t tooLong = 0;      // lines over 82 characters (CR LF included), either link
  uint64_t incomplete = 0;   // multi-sentence AIS messages dropped before they completed
  uint64_t undecodable = 0;  // complete AIS payloads that failed to de-armour or decode
  bool operator==(const DamageCounts&) const = default;
};

class ReceiverCore : private IntakeHandoff {
 public:
  // Called after every GNSS sentence the intake processed fully, with the stores
  // already updated: the GPS status refreshes from it.
  using GpsStatusHook = std::function<void(const SentenceRecord& record)>;
  // Told every piece of received bytes as it came, before the line assembly (a program
  // that passes the receiver's output on unchanged).
  using ByteTap = std::function<void(Link link, std::string_view bytes)>;

  // `clock` stamps the stations the target table hears; it must outlive the core.
  explicit ReceiverCore(Clock& clock);
  ~ReceiverCore() override;
  ReceiverCore(const ReceiverCore&) = delete;
  ReceiverCore& operator=(const ReceiverCore&) = delete;

  // Bytes received over `link`, as they came (any split, NUL and CR included).
  void Receive(Link link, const char* bytes, size_t count);
  void Receive(Link link, std::string_view bytes) { Receive(link, bytes.data(), bytes.size()); }

  // Where both links' completed lines are logged (nullptr: nowhere).
  void SetLineLog(LineLog* log);
  // A consumer of both links' lines (with CR LF, at most 82 characters) after the intake
  // and the consumers added before it; the intake's result for the line is ready then.
  void AddLineConsumer(LineConsumer* consumer);
  void SetGpsStatusHook(GpsStatusHook hook) { gpsStatus_ = std::move(hook); }
  void SetByteTap(ByteTap tap) { byteTap_ = std::move(tap); }

  DataStores& Stores() { return *stores_; }
  const DataStores& Stores() const { return *stores_; }
  // The result of the last line that reached the intake.
  const SentenceIntake& Intake() const { return *intake_; }
  ais::AisDecoder& Ais() { return *ais_; }
  const ais::AisDecoder& Ais() const { return *ais_; }
  ais::TargetTable& Targets() { return ais_->Targets(); }
  const ais::TargetTable& Targets() const { return ais_->Targets(); }
  // The complete AIS messages heard per channel (the system check's counts).
  ais::ReceptionCounters& Reception() { return ais_->Reception(); }
  const ais::ReceptionCounters& Reception() const { return ais_->Reception(); }
  // The damaged input since construction or Reset().
  DamageCounts Damage() const;
  // The line under construction on `link` (without CR LF).
  const std::string& PendingLine(Link link) const { return Lines(link).Pending(); }

  // As freshly built: the stores zero, no partial line on either link, no record left
  // from an earlier line, nothing under assembly, the target table empty, the counters
  // at 0. The line log, the consumers and the GPS status hook stay.
  void Reset();
  // The reception counters back at 0, as the system check's clear button does.
  void ResetReception() { ais_->Reception() = ais::ReceptionCounters{}; }

 private:
  void UpdateGpsStatus(const SentenceRecord& record) override;
  LineAssembler& Lines(Link link) { return lines_[static_cast<size_t>(link)]; }
  const LineAssembler& Lines(Link link) const { return lines_[static_cast<size_t>(link)]; }
  // Builds the intake and both assemblers anew and wires them.
  void Build();

  std::unique_ptr<DataStores> stores_;
  std::unique_ptr<ais::AisDecoder> ais_;
  std::unique_ptr<SentenceIntake> intake_;
  LineAssembler lines_[kLinkCount];
  LineLog* log_ = nullptr;
  std::vector<LineConsumer*> consumers_;
  GpsStatusHook gpsStatus_;
  ByteTap byteTap_;
};

}  // namespace pelyx::receiver
