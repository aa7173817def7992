/*
 * Runs the receiver's identification handshake and static-data capture from received lines, and
 * writes the DBG commands. SendDbgCommand fills the proprietary store's four code/value slots,
 * then SendProprietaryCommand composes and writes the sentence. RequestProductInfo can arm the
 * capture before sending. For each line, DeviceLineHandler::TakeLine calls AdvanceIdentification,
 * which hands lines to CaptureStaticData once the device is identified and the capture is armed.
 * It then calls ParseProductInfoLine, which may start the restart wait, and notifies the window.
 * IdentificationState and StaticCapture are shared by reference with their owners.
 */
#include "config/identification.h"

#include <cstring>

#include "codec/composer.h"
#include "config/commands.h"
#include "config/receiver_protocol.h"

namespace pelyx::config {

namespace {

bool Contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// Strips every trailing CR and LF, so "KEY=1\r\n" becomes "KEY=1".
std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool SendProprietaryCommand(const char* talker, const char* formatter, CommandSource source,
                            const DataStores& stores, ConnectionControl& link) {
  SentenceComposer composer(stores);
  char line[kComposeBufferSize] = {};
  if (!composer.ComposeSentence(line, sizeof line, formatter, talker)) return false;
  if (link.WriteLine(line, std::strlen(line))) return true;
  // During automatic port detection, a failed write is reported as sent, with no disconnect and no
  // message.
  if (source == CommandSource::kDetection && link.AutoDetecting()) return true;
  // Toggles only an engaged link, because toggling an idle one would connect it.
  if (link.IsEngaged()) link.ToggleConnection();
  link.ShowPortOpenError();
  return false;
}

bool SendDbgCommand(std::initializer_list<DbgPair> pairs, CommandSource source, DataStores& stores,
                    ConnectionControl& link) {
  ProprietaryStore& p = stores.proprietary;
  int i = 0;
  for (const DbgPair& pair : pairs) {
    // Pairs beyond kDbgPairCount are dropped.
    if (i == kDbgPairCount) break;
    p.dbgCode[i] = pair.code;
    p.dbgValue[i] = pair.value;
    ++i;
  }
  // Fills the unused slots with absent pairs, which the composer writes as empty fields; with one
  // pair, slots 1 to 3 are absent.
  for (; i < kDbgPairCount; ++i) {
    p.dbgCode[i] = kDbgAbsentCode;
    p.dbgValue[i] = kDbgAbsentValue;
  }
  // No direction letter, so the sentence goes out as $PDBG rather than $PTSK.
  p.dbgDirectionLetter = 0;
  return SendProprietaryCommand(kDbgTalker, kDbgFormatter, source, stores, link);
}

bool RequestProductInfo(int32_t value, bool capture, CommandSource source, DataStores& stores,
                        StaticCapture& staticCapture, ConnectionControl& link) {
  if (capture) {
    staticCapture.StaticCaptureArmed = true;
    staticCapture.ViewLineCount = 0;
    staticCapture.ViewChanged = true;
  }
  return SendDbgCommand({{kDbgProductInfo, value}}, source, stores, link);
}

void AdvanceIdentification(std::optional<std::string_view> line, bool engaged,
                           IdentificationState& state, StaticCapture& staticCapture) {
  switch (state.LinkState) {
    case TLinkState::Idle:
      // Stays Idle only while already identified and engaged; otherwise it restarts identification
      // with TickCount reset.
      if (state.DeviceIdentified && engaged) return;
      state.LinkState = TLinkState::Identifying;
      state.TickCount = 0;
      return;
    case TLinkState::Identifying:
      if (!line || state.DeviceIdentified) return;
      // GNSS and AIS traffic is skipped before the end marker is looked for.
      if (Contains(*line, "!AI") || Contains(*line, "$GP")) return;
      if (Contains(*line, kProductInfoEnd)) {
        state.DeviceIdentified = true;
        state.TickCount = 0;
        state.LinkState = TLinkState::Identified;
      }
      return;
    case TLinkState::Identified:
      if (line && staticCapture.StaticCaptureArmed) CaptureStaticData(*line, staticCapture);
      return;
  }
}

void CaptureStaticData(std::string_view line, StaticCapture& staticCapture) {
  StaticCapture& c = staticCapture;
  if (c.StaticCaptureState == 0) {
    if (Contains(line, kStaticDataBegin)) {
      c.StaticCaptureState = 1;
      c.StaticLineCount = 0;
    }
    return;
  }
  if (c.StaticCaptureState != 1) return;
  const std::string_view text = WithoutLineEnd(line);
  if (Contains(text, kStaticDataEnd)) {
    // The view shows the listing after what it showed (the request emptied it).
    for (int i = 0; i < c.StaticLineCount && i < kStaticLineCapacity; ++i) {
      // The view's capacity also limits the append: a view already holding 98 lines takes only 2
      // listing lines.
      if (c.ViewLineCount >= kStaticLineCapacity) break;
      std::memcpy(c.ViewLines[c.ViewLineCount++], c.StaticLines[i], kStaticLineSize);
    }
    c.ViewChanged = true;
    c.StaticCaptureState = 0;
    c.StaticLineCount = 0;
    c.StaticCaptureArmed = false;
    return;
  }
  if (c.StaticLineCount < 0) c.StaticLineCount = 0;
  if (c.StaticLineCount >= kStaticLineCapacity) return;  // past the 100th: ignored
  char* slot = c.StaticLines[c.StaticLineCount];
  // Keeps one byte for the terminator, so at most kStaticLineSize - 1 characters are copied.
  const size_t n = text.size() < kStaticLineSize - 1 ? text.size() : kStaticLineSize - 1;
  std::memcpy(slot, text.data(), n);
  slot[n] = '\0';
  ++c.StaticLineCount;
}

void DeviceLineHandler::TakeLine(std::string_view line) {
  // Identification sees the line before the product-information parser does.
  AdvanceIdentification(line, link_.IsEngaged(), state_, staticCapture_);
  const ProductInfoChange change = ParseProductInfoLine(line, info_);
  if (change.restartAnnounced) StartRestartWait(restart_, link_.RestartPortName());
  // The window is also told of a view change, and keeps being told until it clears ViewChanged.
  if (onChange_ && (change.Any() || staticCapture_.ViewChanged)) onChange_(change);
}

}  // namespace pelyx::config
