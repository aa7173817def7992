/*
 * Returns the machine's local time, calling localtime_r only when the second has changed and
 * otherwise returning the value cached from the last conversion.
 */
#include "codec/clock.h"

namespace pelyx {

LocalTime SystemClock::Now() {
  std::time_t now = std::time(nullptr);
  if (now != cachedSecond_) {
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become year 2024,
    // month 1.
    cached_ = {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
               static_cast<uint8_t>(tm.tm_mday),         static_cast<uint8_t>(tm.tm_hour),
               static_cast<uint8_t>(tm.tm_min),          static_cast<uint8_t>(tm.tm_sec)};
    cachedSecond_ = now;
  }
  return cached_;
}

}  // namespace pelyx
