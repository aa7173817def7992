// `pelyx decode`: recorded receiver output through the line assembly, the sentence
// intake and the data stores, printed as JSON Lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ais/targets.h"
#include "codec/clock.h"
#include "codec/intake.h"
#include "codec/stores.h"
#include "config/product_info.h"
#include "receiver/receiver_core.h"
#include "receiver/reception_summary.h"
#include "tools/json_writer.h"

namespace pelyx::tools {

// The receive path of one link over any number of inputs: the state (a pending partial
// line, fragments being assembled, the stores, the stations, the reception counts, the
// line count) carries on from one Feed to the next. Every completed line gives one JSON
// object:
//   {"line": N, "text": "...", "decoded": b, "handled": b
//    [, "talker": "..", "formatter": "..."[, "direction": "c"]][, "ais": {...}, "slot": N]}
// "ais" and "slot" are there when the line completed an AIS message.
class DecodeSession : private LineLog, private LineConsumer {
 public:
  // `clock` stamps the stations heard; it must outlive the session.
  DecodeSession(JsonWriter& out, Clock& clock);
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;

  // Assembles the bytes into lines and appends the object of every line they completed.
  void Feed(const char* data, size_t size);
  void Feed(std::string_view data) { Feed(data.data(), data.size()); }

  // Appends {"stores": {...}, "reception": {"channelA": N, "channelB": N}}.
  void AppendStoresSummary();
  // Appends {"targets": [...]}: the stations heard, in slot order.
  void AppendTargetsSummary();

  // Follows, from now on, what the reception summary needs besides the receive path:
  // the product information lines of the recording and the UTC times of its GNSS
  // sentences. Called before the first Feed.
  void FollowSummary();
  // The reception summary of what was fed; its minutes are the span of the recording's
  // own UTC times (none without two of them).
  receiver::ReceptionSummary Summary(const std::optional<receiver::GeoPosition>& position) const;

  uint64_t LinesCompleted() const { return lineNumber_; }
  const DataStores& Stores() const { return core_.Stores(); }
  const ais::TargetTable& Targets() const { return core_.Targets(); }
  const ais::ReceptionCounters& Reception() const { return core_.Reception(); }

 private:
  // LineLog: every completed line, whatever its length, comes here first.
  bool LoggingEnabled() const override { return true; }
  void AppendLine(std::string_view text) override;
  // LineConsumer, after the intake: the line reached the intake, whose result is ready.
  void TakeLine(std::string_view line) override;

  void CloseLine(bool reachedIntake);

  // The product information lines of the recording, as the receiver's answers are read.
  class ProductInfoFollower final : public LineConsumer {
   public:
    void TakeLine(std::string_view line) override;
    config::ProductInfo info{};
    std::string n2kStatus;
    std::string wifiStatus;
  };

  JsonWriter& out_;
  receiver::ReceiverCore core_;
  std::unique_ptr<ProductInfoFollower> product_;
  std::unique_ptr<receiver::UtcSpan> span_;
  uint64_t lineNumber_ = 0;
  bool lineOpen_ = false;
};

// Runs `pelyx decode` with its arguments (after "decode"); writes the JSON Lines to
// `out` and messages to `err`; returns the exit status: 0 when every input was read,
// 2 when a file could not be opened or read (the other files are still read), 1 for a
// usage error or a failed write.
int RunDecode(std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace pelyx::tools
