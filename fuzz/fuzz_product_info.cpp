// Arbitrary received bytes through a line assembler into the device-line handler, as the
// window and the headless commands have it after the sentence intake: the identification
// handshake, the static-data capture and the product-information markers. A first byte
// chooses the state the connection is in. Aborts when a text field of the product
// information loses its terminating NUL, when the static-data capture holds more lines than
// it has room for or a line without its NUL, when the handshake leaves its states, or when
// a change record names an item a combo box does not have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codec/intake.h"
#include "config/commands.h"
#include "config/config_form.h"
#include "config/identification.h"
#include "config/product_info.h"
#include "config/receiver_protocol.h"

namespace {

using namespace pelyx;
using namespace pelyx::config;

void Check(bool condition) {
  if (!condition) std::abort();
}

// What the handler reports: a change record with values the window can apply (items
// the combo boxes have, texts of bounded length).
void CheckChange(const ProductInfoChange& change) {
  for (const std::optional<int>& item : {change.nmeaInItem, change.nmeaOutItem}) {
    Check(!item || (*item >= 0 && *item < kBaudRateCodeCount));
  }
  Check(!change.wifiSecurityItem ||
        (*change.wifiSecurityItem >= -1 && *change.wifiSecurityItem < kWifiSecurityItemCount));
  for (const std::optional<std::string>* text :
       {&change.firmwareLabel, &change.n2kStatus, &change.wifiStatus, &change.wifiSsid,
        &change.wifiPasswordMask}) {
    Check(!*text || text->value().size() < 1 << 20);
  }
}

// The connection as the handler sees it; nothing is written to a receiver here.
class Link : public ConnectionControl {
 public:
  explicit Link(bool pressed) : pressed_(pressed) {}
  bool WriteLine(const char*, size_t length) override { return length > 0; }
  bool AutoDetecting() const override { return false; }
  bool IsEngaged() const override { return pressed_; }
  void ToggleConnection() override { pressed_ = !pressed_; }
  void CloseLink() override { pressed_ = false; }
  bool ReconnectLink() override {
    pressed_ = true;
    return true;
  }
  void SelectPortByName(std::string_view) override {}
  std::string RestartPortName() const override { return "ttyUSB0"; }
  void ShowPortOpenError() override {}

 private:
  bool pressed_;
};

template <size_t N>
bool Terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  static ProductInfo* const info = new ProductInfo;
  static StaticCapture* const capture = new StaticCapture;
  *info = ProductInfo{};
  *capture = StaticCapture{};
  IdentificationState state;
  RestartWait restart;
  Link link((mode & 1) != 0);
  // Bit 1: a Read Device is under way (the static-data capture is armed); bit 2: the
  // connection attempt has started.
  capture->StaticCaptureArmed = (mode & 2) != 0;
  if (mode & 4) AdvanceIdentification(std::nullopt, link.IsEngaged(), state, *capture);

  DeviceLineHandler handler(*info, state, *capture, restart, link, CheckChange);
  LineAssembler assembler;
  assembler.AddConsumer(&handler);
  assembler.Feed(input.data(), input.size());

  Check(Terminated(info->serialNumber) && Terminated(info->firmwareVersion));
  Check(Terminated(info->wifiSsid) && Terminated(info->wifiPassword));
  Check(capture->StaticLineCount >= 0 && capture->StaticLineCount <= kStaticLineCapacity);
  for (int i = 0; i < capture->StaticLineCount; ++i) Check(Terminated(capture->StaticLines[i]));
  Check(capture->ViewLineCount >= 0 && capture->ViewLineCount <= kStaticLineCapacity);
  for (int i = 0; i < capture->ViewLineCount; ++i) Check(Terminated(capture->ViewLines[i]));
  Check(capture->StaticCaptureState == 0 || capture->StaticCaptureState == 1);
  Check(state.LinkState == TLinkState::Idle || state.LinkState == TLinkState::Identifying ||
        state.LinkState == TLinkState::Identified);
  Check(!state.DeviceIdentified || state.LinkState == TLinkState::Identified);
  Check(restart.RestartStep >= 0);
  Check(!restart.Progress.shown ||
        (restart.Progress.position >= 0 && restart.Progress.position <= restart.Progress.maximum));
  return 0;
}
