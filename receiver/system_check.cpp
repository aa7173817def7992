/*
 * Judges the system-check rows and builds the page's texts from the product information, the GNSS
 * fix and the reception counters; RowPasses is the one rule used by EvaluateSystemCheck and
 * SystemCheck. SystemCheck keeps references to that state and to a host, and Tick evaluates,
 * shows, then advances the restart wait. Reset clears counters and flags, ticks once and marks a
 * request pending, which FireResetRequest sends once when the caller's timer fires.
 */
#include "receiver/system_check.h"

#include <cstring>

namespace pelyx::receiver {

namespace {

// A text field of the record, up to its NUL or its width.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen caps the length at N, so a field filling its width without a NUL is still read within
  // bounds.
  return std::string(field, strnlen(field, N));
}

}  // namespace

bool RowPasses(int row, const config::ProductInfo& product, const GnssStore& gnss,
               const ais::ReceptionCounters& counters) {
  switch (row) {
    case kRowFirmware:
      return product.firmwareKnown;
    case kRowSerial:
      return product.serialKnown;
    case kRowWiFi:
      return product.wifiReported;
    case kRowNmea2k:
      return product.n2kReported;
    case kRowGps:
      return gnss.positionValid != 0;
    case kRowReception:
      // Summed wide: two counters near their limit must not wrap to a negative sum.
      return static_cast<int64_t>(counters.channelA) + counters.channelB > 0;
    default:
      // Any other row number, kSystemCheckRows included, fails.
      return false;
  }
}

bool SystemCheck::Passes(int row) const {
  return RowPasses(row, product_, gnss_, counters_);
}

void SystemCheck::UpdateCheckImages() {
  for (int row = 0; row < kSystemCheckRows; ++row) {
    texts_.images[static_cast<size_t>(row)] = Passes(row) ? kImageCheck : kImageCross;
  }
}

SystemCheckTexts EvaluateSystemCheck(const config::ProductInfo& product, const GnssStore& gnss,
                                     const ais::ReceptionCounters& counters) {
  SystemCheckTexts texts;
  texts.firmwareVersion =
      product.firmwareKnown ? FieldText(product.firmwareVersion) : kUnknownValue;
  texts.serialNumber = product.serialKnown ? FieldText(product.serialNumber) : kUnknownValue;
  texts.gps = gnss.positionValid ? "Fixed" : "Lost";
  texts.receivedA = std::to_string(counters.channelA);
  texts.receivedB = std::to_string(counters.channelB);
  // All six row images come from the same rule, so reception passes when either channel has a
  // count.
  for (int row = 0; row < kSystemCheckRows; ++row) {
    texts.images[static_cast<size_t>(row)] =
        RowPasses(row, product, gnss, counters) ? kImageCheck : kImageCross;
  }
  return texts;
}

void SystemCheck::Tick() {
  texts_ = EvaluateSystemCheck(product_, gnss_, counters_);
  host_.ShowSystemCheck(texts_);
  host_.AdvanceRestartWait();
}

void SystemCheck::Reset() {
  // The counters and flags are references, so this clears the shared state that other users of
  // them read.
  counters_.channelA = 0;
  counters_.channelB = 0;
  product_.firmwareKnown = false;
  product_.serialKnown = false;
  product_.n2kReported = false;
  product_.wifiReported = false;
  host_.ClearDaughterBoardTexts();
  // Tick runs after the clear so the page shows the cleared values at once; it also advances the
  // restart wait.
  Tick();
  // Set after Tick; a second Reset before the timer fires only sets it again, leaving one request
  // pending.
  resetPending_ = true;
}

void SystemCheck::FireResetRequest() {
  if (!resetPending_) return;
  // Cleared before the request, so a second fire does nothing.
  resetPending_ = false;
  host_.RequestProductInfo(0, false);
}

}  // namespace pelyx::receiver
