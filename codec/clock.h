// The local date and time, behind an interface so that a caller can fix them: the
// target table stamps the stations it hears with it, the configuration report its
// title, and `pelyx decode --now` and the tests give a fixed one.
#pragma once

#include <cstdint>
#include <ctime>

namespace pelyx {

struct LocalTime {
  uint16_t year;
  uint8_t month, day, hour, minute, second;
  bool operator==(const LocalTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

// The machine's local time, seconds truncated; converted at most once per second.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;

 private:
  std::time_t cachedSecond_ = -1;
  LocalTime cached_{};
};

// A clock that always tells the same time, for reproducible output.
class FixedClock : public Clock {
 public:
  explicit FixedClock(const LocalTime& time) : now(time) {}
  LocalTime Now() override { return now; }

  LocalTime now;  // the time it tells; a test may move it on
};

}  // namespace pelyx
