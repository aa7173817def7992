// The identification handshake, the static-data capture and the proprietary commands:
// asking the receiver for its product information, recognising the end of its answer,
// collecting its static-data listing for the static-data view, and composing and
// writing every DBG command of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "codec/intake.h"
#include "codec/stores.h"
#include "config/config_form.h"
#include "config/product_info.h"
#include "config/receiver_protocol.h"
#include "link/connection_manager.h"

namespace pelyx::config {

struct RestartWait;

// The handshake state, shared with the connection manager (which owns its definition).
using link::IdentificationState;
using link::TLinkState;

// The static-data listing between "[STATIC DATA]" and "[END OF STATIC DATA]".
inline constexpr int kStaticLineCapacity = 100;
inline constexpr size_t kStaticLineSize = kMaxProcessedLine + 1;

struct StaticCapture {
  bool StaticCaptureArmed = false;  // asked for, not yet ended
  int32_t StaticCaptureState = 0;   // 0 waiting for the start marker, 1 collecting
  char StaticLines[kStaticLineCapacity][kStaticLineSize] = {};
  int32_t StaticLineCount = 0;
  // What the static-data view (Memo1) shows: emptied by a request with capture, filled
  // with the listing at its end marker.
  char ViewLines[kStaticLineCapacity][kStaticLineSize] = {};
  int32_t ViewLineCount = 0;
  // The view's lines changed since the window last drew them; the window clears it.
  bool ViewChanged = false;
};

// Who sends a command, for the rule on failed writes.
enum class CommandSource {
  // The connection manager's identification queries: while the serial port is detected
  // automatically most ports tried are not the receiver's, so a failed write there
  // counts as sent.
  kDetection,
  // A command of the user's (Read Device, Config Device, Reset checks): a failed write
  // is always reported, in either connection mode.
  kUser,
};

// Composes the sentence of `talker` and `formatter` from the stores (the caller has set
// the formatter's fields) and writes it, CR LF included, with the connection's
// WriteLine. True when it was written, or when the write failed on a detection query in
// Auto mode. Otherwise a failed write disconnects (when a connection is engaged), shows
// PortOpenError and returns false. False without a message when the sentence
// cannot be composed.
bool SendProprietaryCommand(const char* talker, const char* formatter, CommandSource source,
                            const DataStores& stores, ConnectionControl& link);

// One code/value pair of the DBG command.
struct DbgPair {
  int16_t code;
  int32_t value;
};

// Sets the DBG fields of the proprietary store to `pairs` (at most kDbgPairCount; the
// pairs after them absent, no direction letter) and sends $PDBG with
// SendProprietaryCommand.
bool SendDbgCommand(std::initializer_list<DbgPair> pairs, CommandSource source, DataStores& stores,
                    ConnectionControl& link);

// Sends $PDBG,099,<value>,,,,,, (value kProductInfoFull or kProductInfoReset). With
// `capture`, arms the static-data capture and empties the static-data view first
// (ViewChanged set).
bool RequestProductInfo(int32_t value, bool capture, CommandSource source, DataStores& stores,
                        StaticCapture& staticCapture, ConnectionControl& link);

// One step of the handshake for a received line (CR LF included), or for no line when a
// connection attempt starts. `engaged`: a connection is engaged (ConnectionControl::
// IsEngaged). Once identified, the line goes to the static-data capture while it is
// armed.
void AdvanceIdentification(std::optional<std::string_view> line, bool engaged,
                           IdentificationState& state, StaticCapture& staticCapture);

// One line of the static-data listing (CR LF included). Lines past the 100th of a
// listing are ignored; each kept line is cut to kStaticLineSize - 1 characters. At the
// end marker the listing becomes the view's lines (ViewChanged set).
void CaptureStaticData(std::string_view line, StaticCapture& staticCapture);

// The two line handlers in the order the line assembler calls them: AdvanceIdentification,
// then ParseProductInfoLine, which starts the restart wait on the receiver's
// announcement (with the port the connection shows). Added to a line assembler after the
// sentence intake. `onChange`, when given, hears of every line that changed what the
// window shows: the product information's change record, the static-data view
// (StaticCapture::ViewChanged) or the restart wait's dialog (restartAnnounced).
class DeviceLineHandler final : public LineConsumer {
 public:
  using ChangeHandler = std::function<void(const ProductInfoChange& change)>;

  DeviceLineHandler(ProductInfo& info, IdentificationState& state, StaticCapture& staticCapture,
                    RestartWait& restart, ConnectionControl& link, ChangeHandler onChange = {})
      : info_(info),
        state_(state),
        staticCapture_(staticCapture),
        restart_(restart),
        link_(link),
        onChange_(std::move(onChange)) {}

  void TakeLine(std::string_view line) override;

 private:
  ProductInfo& info_;
  IdentificationState& state_;
  StaticCapture& staticCapture_;
  RestartWait& restart_;
  ConnectionControl& link_;
  ChangeHandler onChange_;
};

}  // namespace pelyx::config
