#include "config/product_info.h"

#include <array>
#include <cstring>
#include <string>

#include "config/receiver_protocol.h"

namespace pelyx::config {

namespace {

constexpr size_t npos = std::string_view::npos;

// The text after `marker` at `at`, up to the first `delimiter` of the whole line; empty
// when the line has no delimiter or it comes before the end of the marker.
std::string_view ValueTo(std::string_view line, size_t at, std::string_view marker,
                         char delimiter) {
  const size_t start = at + marker.size();
  const size_t end = line.find(delimiter);
  if (end == npos || end < start) return {};
  return line.substr(start, end - start);
}

// The decimal integer at the start of `text`: leading blanks and a sign allowed, up to
// the first non-digit, 0 without digits. Out-of-range values saturate.
int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < INT64_C(1) << 40) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

int32_t ToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Clears the field, then copies as much of `value` as it holds.
template <size_t N>
void StoreText(char (&field)[N], std::string_view value) {
  std::memset(field, 0, N);
  const size_t n = value.size() < N - 1 ? value.size() : N - 1;
  if (n > 0) std::memcpy(field, value.data(), n);  // an empty value may have no data
}

// A baud-rate value: cut at its first character that is not a decimal digit.
int32_t BaudRateValue(std::string_view value) {
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  return ToInt32(LeadingInteger(value.substr(0, digits)));
}

// The first baud-rate item whose text contains the rate in decimal; the first item when
// none does.
int BaudItemOf(int32_t rate) {
  const std::string text = std::to_string(rate);
  for (int i = 0; i < kBaudRateCodeCount; ++i) {
    if (std::string_view(kBaudRateCodes[i].item).find(text) != std::string_view::npos) return i;
  }
  return 0;
}

}  // namespace

bool ProductInfoChange::Any() const {
  return firmwareLabel || nmeaInItem || nmeaOutItem || n2kRowShown || wifiRowShown ||
         daughterTabShown || n2kStatus || wifiStatus || wifiSsid || wifiSecurityItem ||
         wifiPasswordShown || wifiPasswordMask || restartAnnounced;
}

namespace {

// Whether `c` stands just before the '=' that ends a marker (an '=' of an AIS payload,
// frequent in the traffic, mostly has another character before it).
constexpr bool PrecedesMarkerEquals(char c) {
  for (const ProductInfoMarker& marker : kProductInfoMarkers) {
    const std::string_view text = marker.text;
    if (text.size() >= 2 && text.back() == '=' && text[text.size() - 2] == c) return true;
  }
  return false;
}

// Whether a marker that ends with '=' ends at one of the '=' of the line.
bool HoldsMarkerEndingInEquals(std::string_view line) {
  static constexpr std::array<bool, 256> kBeforeEquals = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = PrecedesMarkerEquals(static_cast<char>(c));
    return table;
  }();
  for (size_t eq = line.find('='); eq != npos; eq = line.find('=', eq + 1)) {
    if (eq == 0 || !kBeforeEquals[static_cast<unsigned char>(line[eq - 1])]) continue;
    const std::string_view head = line.substr(0, eq + 1);
    for (const ProductInfoMarker& marker : kProductInfoMarkers) {
      if (head.ends_with(marker.text)) return true;
    }
  }
  return false;
}

}  // namespace

ProductInfoChange ParseProductInfoLine(std::string_view line, ProductInfo& info) {
  ProductInfoChange change;
  // Every marker holds the text prefix or ends with '=': the lines of the GNSS and AIS
  // traffic, nearly all, hold no marker and are passed over at once.
  if (line.find(kTextPrefix) == npos && !HoldsMarkerEndingInEquals(line)) return change;
  size_t at = npos;
  const auto found = [&](std::string_view marker) {
    at = line.find(marker);
    return at != npos;
  };

  if (found(kFirmwareMarker)) {
    StoreText(info.firmwareVersion, ValueTo(line, at, kFirmwareMarker, '*'));
    change.firmwareLabel = std::string("Firmware Version: ") + info.firmwareVersion;
    info.firmwareKnown = true;
  }
  if (found(kRxBaudRateMarker)) {
    info.nmeaInBaud = BaudRateValue(ValueTo(line, at, kRxBaudRateMarker, '*'));
    change.nmeaInItem = BaudItemOf(info.nmeaInBaud);
  }
  if (found(kTxBaudRateMarker)) {
    info.nmeaOutBaud = BaudRateValue(ValueTo(line, at, kTxBaudRateMarker, '*'));
    change.nmeaOutItem = BaudItemOf(info.nmeaOutBaud);
  }
  if (found(kSerialNoMarker)) {
    StoreText(info.serialNumber, ValueTo(line, at, kSerialNoMarker, '*'));
    info.serialKnown = true;
  }
  if (found(kDaughterBoardMarker)) {
    const std::string_view marker = kDaughterBoardMarker;
    info.daughterBoard = LeadingInteger(line.substr(at + marker.size())) == 1;
    // A board shows its NMEA 2000 row; without one both rows and the page's tab hide.
    change.n2kRowShown = info.daughterBoard;
    if (!info.daughterBoard) {
      change.wifiRowShown = false;
      change.daughterTabShown = false;
    }
  }
  static const std::string restartSentence = SystemRestartSentence();
  if (found(restartSentence)) change.restartAnnounced = true;
  if (found(kN2kStatusMarker)) {
    change.n2kStatus = std::string(ValueTo(line, at, kN2kStatusMarker, '*'));
    info.n2kReported = true;
  }
  if (found(kWifiStatusMarker)) {
    change.wifiStatus = std::string(ValueTo(line, at, kWifiStatusMarker, '*'));
    info.wifiReported = true;
  }
  if (found(kWifiSsidMarker)) {
    StoreText(info.wifiSsid, ValueTo(line, at, kWifiSsidMarker, ')'));
    change.wifiSsid = std::string(info.wifiSsid);
  }
  if (found(kWifiSecurityMarker)) {
    const int64_t code = LeadingInteger(ValueTo(line, at, kWifiSecurityMarker, ')'));
    info.wifiSecurity = static_cast<uint8_t>(static_cast<uint64_t>(code) & 0xFF);
    const int item = info.wifiSecurity / 2;
    const int selected = item < kWifiSecurityItemCount ? item : -1;
    change.wifiSecurityItem = selected;
    change.wifiPasswordShown = selected != 0;
  }
  if (found(kWifiPasswordMarker)) {
    StoreText(info.wifiPassword, ValueTo(line, at, kWifiPasswordMarker, ')'));
    change.wifiPasswordMask = std::string(std::strlen(info.wifiPassword), '*');
  }
  return change;
}

}  // namespace pelyx::config
