// Arbitrary received bytes through the receiver connection of the window and the headless
// commands, on its serial link's receive path: the sentence intake, then the device-line
// handling (the identification handshake, the static-data capture and the
// product-information markers). A first byte chooses the state the connection is in.
// Aborts when a text field of the product information loses its terminating NUL, when the
// static-data capture holds more lines than it has room for or a line without its NUL,
// when the handshake leaves its states, or when a change record names an item a combo box
// does not have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/clock.h"
#include "config/commands.h"
#include "config/identification.h"
#include "config/product_info.h"
#include "config/receiver_protocol.h"
#include "link/ports.h"
#include "link/prompt.h"
#include "link/ui_dispatcher.h"
#include "receiver/receiver_connection.h"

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

// No port is listed and no link is opened: nothing is written to a receiver here.
struct NoPorts : link::PortEnumerator {
  bool ListPorts(std::vector<std::string>& names) override {
    names.clear();
    return true;
  }
  bool TrialOpen(const std::string&) override { return false; }
};

// The boxes a failed write would show, answered OK.
struct Answers : link::UserPrompt {
  link::PromptAnswer Message(std::string_view, std::string_view, link::PromptButtons,
                             link::PromptIcon) override {
    return link::PromptAnswer::kOk;
  }
  std::optional<std::string> SaveFileName(const link::SaveFileDialogSetup&) override {
    return std::nullopt;
  }
};

receiver::ReceiverConnection& Connection() {
  static link::EventQueueDispatcher* const ui = new link::EventQueueDispatcher;
  static NoPorts* const ports = new NoPorts;
  static Answers* const answers = new Answers;
  static FixedClock* const clock = new FixedClock(LocalTime{2026, 1, 1, 0, 0, 0});
  static receiver::ReceiverConnection* const connection = [] {
    auto* made = new receiver::ReceiverConnection(*ui, *ports, *answers, *clock);
    receiver::ConnectionNotices notices;
    notices.productInfoChanged = CheckChange;
    made->SetNotices(std::move(notices));
    return made;
  }();
  return *connection;
}

template <size_t N>
bool Terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  receiver::ReceiverConnection& connection = Connection();
  connection.Core().Reset();
  connection.Product() = ProductInfo{};
  connection.Capture() = StaticCapture{};
  connection.Restart() = RestartWait{};
  IdentificationState& state = connection.Identification();
  state = IdentificationState{};
  // Bit 0: the handshake is under way; bit 2: the receiver has identified itself; bit 1:
  // a Read Device is under way (the static-data capture is armed).
  if (mode & 1) state.LinkState = TLinkState::Identifying;
  if (mode & 4) {
    state.LinkState = TLinkState::Identified;
    state.DeviceIdentified = true;
  }
  connection.Capture().StaticCaptureArmed = (mode & 2) != 0;

  connection.Receive(receiver::Link::kSerial, input);

  const ProductInfo* const info = &connection.Product();
  const StaticCapture* const capture = &connection.Capture();
  const RestartWait& restart = connection.Restart();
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
