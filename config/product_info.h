// What the receiver reported about itself: the product information record, filled from
// its text lines and read by the system check and the configuration report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelyx::config {

// One record for the whole run, all fields zero at start. The texts, rates and
// `daughterBoard` are only ever overwritten by newer lines; the four flags are cleared
// by the system check's reset.
struct ProductInfo {
  char serialNumber[16];     // "SERIAL NO.=", at most 15 characters
  char firmwareVersion[25];  // "FIRMWARE=", at most 24 characters
  int32_t nmeaInBaud;        // "RX BAUD RATE="
  int32_t nmeaOutBaud;       // "TX BAUD RATE="
  char wifiSsid[64];         // "WIFI SSID=(", at most 63 characters
  char wifiPassword[64];     // "WiFi PW=(", stored in clear
  uint8_t wifiSecurity;      // 0 open, 2 WPA-PSK TKIP, 4 WPA2-PSK AES
  bool firmwareKnown;        // a FIRMWARE= line was handled
  bool serialKnown;          // a SERIAL NO.= line was handled
  bool n2kReported;          // an NMEA 2000 status line was handled
  bool wifiReported;         // a Wi-Fi status line was handled
  bool daughterBoard;        // the last DAUGHTER BOARD= line gave 1
};

}  // namespace pelyx::config

namespace pelyx::config {

// What one received line changed of what the window shows from the product information,
// so that the window sets only those controls. A member without a value is unchanged.
struct ProductInfoChange {
  // lblFirmVer: "Firmware Version: " and the version.
  std::optional<std::string> firmwareLabel;
  // The BAUD RATE page: the item to select in cbxBaud_RS232 (NMEA IN) and in
  // cbxBaud_NMEA (NMEA OUT), an index of kBaudRateCodes.
  std::optional<int> nmeaInItem;
  std::optional<int> nmeaOutItem;
  // The system check's NMEA 2000 row (lblChkNMEA2K, ImageChkNMEA2K, lblValNMEA2K) and
  // Wi-Fi row (lblChkWiFi, ImageChkWiFi, lblValWiFI) shown or hidden, and the tab of the
  // extended options page (TabSheetDaughter).
  std::optional<bool> n2kRowShown;
  std::optional<bool> wifiRowShown;
  std::optional<bool> daughterTabShown;
  // The status texts of the two rows (lblValNMEA2K, lblValWiFI).
  std::optional<std::string> n2kStatus;
  std::optional<std::string> wifiStatus;
  // The extended options page: LabeledEditExOption_SSID; the ComboBoxExOption_Security
  // item (-1: none) and whether LabeledEditExOption_WifiPassword shows; the password's
  // text, one '*' per character.
  std::optional<std::string> wifiSsid;
  std::optional<int> wifiSecurityItem;
  std::optional<bool> wifiPasswordShown;
  std::optional<std::string> wifiPasswordMask;
  // The complete restart announcement arrived: the restart wait starts.
  bool restartAnnounced = false;

  // Anything changed.
  bool Any() const;
  bool operator==(const ProductInfoChange&) const = default;
};

// Looks for every product-information marker in a received line (CR LF included, any
// text: the line need not be a valid sentence) and applies each one found: stores its
// value in `info` and says what the window shows anew; the receiver's complete restart
// announcement is reported for the restart wait. Values are cut to their fields.
ProductInfoChange ParseProductInfoLine(std::string_view line, ProductInfo& info);

}  // namespace pelyx::config
