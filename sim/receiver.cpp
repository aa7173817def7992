/*
 * Simulates a marine receiver that runs only on the time the caller passes in. The constructor
 * builds a schedule of periodic items: GNSS sentences, AIS messages and injected faults. Received
 * DBG command lines are decoded into commands that run at once or after the answer delay. Advance
 * is the only place now_ moves forward; it runs each due item in time order and, when a full-rate
 * baud is set, tops up the line with filler traffic. A settings change announces a restart and
 * silences streaming and commands until restartTime has passed, then may repeat the product
 * information. All output goes through Send into a buffer that TakeOutput drains.
 */
#include "sim/receiver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codec/decoder.h"
#include "config/receiver_protocol.h"
#include "sim/encoder.h"
#include "sim/sentences.h"

namespace pelyx::sim {

namespace {

// Once a received line reaches this many characters, it is flagged and discarded at its LF rather
// than truncated and handled.
constexpr size_t kMaxReceivedLine = 256;  // longer lines are dropped whole
constexpr size_t kMaxTextPerSentence = 60;
// While full-rate filling is on, NextEventTime never asks for a wait longer than this, so FillLine
// keeps topping up the line in 10 ms steps.
constexpr Millis kFullRateStep = 10;  // how often the host should come back at full rate

// The six-bit text of one AIS sentence never exceeds kMaxTextPerSentence characters.
static_assert(kMaxTextPerSentence <= 60);

}  // namespace

// Builds the pairs in listing order, with numbers written in decimal, so an MMSI of 211000000
// becomes the pair MMSI, 211000000.
std::vector<std::pair<std::string, std::string>> StaticDataOf(const OwnShip& own) {
  return {
      {"MMSI", std::to_string(own.mmsi)},
      {"SHIP NAME", own.name},
      {"CALL SIGN", own.callSign},
      {"SHIP TYPE", std::to_string(own.shipType)},
      {"DIM A", std::to_string(own.dimensions.toBow)},
      {"DIM B", std::to_string(own.dimensions.toStern)},
      {"DIM C", std::to_string(own.dimensions.toPort)},
      {"DIM D", std::to_string(own.dimensions.toStarboard)},
  };
}

ReceiverConfig DefaultReceiverConfig() {
  ReceiverConfig config;
  // The listing is copied from the default own ship, so a later change to config.own does not
  // update staticData until StaticDataOf is called again.
  config.device.staticData = StaticDataOf(config.own);
  return config;
}

// random_ is seeded from config_.seed, which works because config_ is declared before random_. The
// same seed gives the same garbage, long-line and SNR jitter sequence.
Receiver::Receiver(ReceiverConfig config) : config_(std::move(config)), random_(config_.seed) {
  const Behaviour& on = config_.on;
  // GNSS starts at 0 ms and own ship at 500 ms, both every 1000 ms. A station's static data starts
  // 2000 ms after its phase. A period of zero or less leaves the item out, since a zero step would
  // never move its next time forward.
  if (on.gnss) schedule_.push_back({0, 1000, Event::kGnss, 0});
  if (on.ownShip) schedule_.push_back({500, 1000, Event::kOwnShip, 0});
  if (on.ais) {
    for (size_t i = 0; i < config_.stations.size(); ++i) {
      const Station& s = config_.stations[i];
      if (s.reportPeriod > 0) schedule_.push_back({s.phase, s.reportPeriod, Event::kPosition, i});
      const bool hasStatic = s.kind == StationKind::kClassA || s.kind == StationKind::kClassB;
      if (hasStatic && s.staticPeriod > 0) {
        schedule_.push_back({s.phase + 2000, s.staticPeriod, Event::kStatic, i});
      }
    }
  }
  const Faults& f = config_.faults;
  if (f.garbageEvery > 0) schedule_.push_back({f.garbageEvery, f.garbageEvery, Event::kGarbage, 0});
  if (f.longLineEvery > 0) {
    schedule_.push_back({f.longLineEvery, f.longLineEvery, Event::kLongLine, 0});
  }
  if (f.badChecksumEvery > 0) {
    schedule_.push_back({f.badChecksumEvery, f.badChecksumEvery, Event::kBadChecksum, 0});
  }
  // Every station starts on channel A, and NextChannel flips the flag on each use.
  channelB_.assign(config_.stations.size(), false);
}

// ---- time ---------------------------------------------------------------------

void Receiver::Advance(Millis now) {
  // Time never runs backwards: a now earlier than now_ is treated as now_.
  now = std::max(now, now_);
  for (;;) {
    // The earliest due item; at equal times the end of a restart comes first, then the
    // commands, then the schedule in its order.
    Millis at = now + 1;
    int kind = -1;  // 0 restart end, 1 command, 2 schedule
    size_t index = 0;
    // The restart end is only a candidate once it has passed by now, so it is never picked early.
    if (restartPending_ && silentUntil_ <= now) {
      at = silentUntil_;
      kind = 0;
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i].due < at) {
        at = pending_[i].due;
        kind = 1;
        index = i;
      }
    }
    for (size_t i = 0; i < schedule_.size(); ++i) {
      if (schedule_[i].next < at) {
        at = schedule_[i].next;
        kind = 2;
        index = i;
      }
    }
    if (kind < 0) break;

    // Filler is topped up to the event's time before the event's own output, so bytes leave in
    // time order.
    FillLine(at);
    now_ = std::max(now_, at);
    if (kind == 0) {
      // The full-rate budget restarts here because FillLine sent nothing while restartPending_ was
      // set.
      restartPending_ = false;
      rateSince_ = at;
      rateBytes_ = 0;
      if (config_.on.restartReport) EmitProductInfo(false);
    } else if (kind == 1) {
      // The command is copied before the erase; Execute may also clear pending_ through Restart.
      const Command command = pending_[index];
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
      Execute(command, at);
    } else {
      Periodic& p = schedule_[index];
      const Periodic due = p;
      // The item is rescheduled even during a restart, so output resumes on its usual grid rather
      // than bursting. For example, with GNSS every 1000 ms and silence from 300 to 5300 ms, the
      // ticks at 1000 to 5000 are skipped and GNSS resumes at 6000.
      p.next += p.period;
      if (!Restarting(at)) Run(due, at);
    }
  }
  // Fills up to now even when no event fell due, then records the new time.
  FillLine(now);
  now_ = now;
}

// Takes the earliest of the restart end, pending commands and scheduled items, then clamps it up
// to now, so an overdue item yields now. With full-rate filling on, the result is at most now +
// kFullRateStep; with nothing due at all, it is INT64_MAX.
Millis Receiver::NextEventTime(Millis now) const {
  Millis next = INT64_MAX;
  if (restartPending_) next = silentUntil_;
  for (const Command& c : pending_) next = std::min(next, c.due);
  for (const Periodic& p : schedule_) next = std::min(next, p.next);
  if (config_.faults.fullRateBaud > 0) next = std::min(next, now + kFullRateStep);
  return std::max(next, now);
}

std::string Receiver::TakeOutput() {
  // Swapping hands over the buffer and leaves out_ empty for the next sends.
  std::string out;
  out.swap(out_);
  return out;
}

// ---- commands -----------------------------------------------------------------

void Receiver::Receive(std::string_view bytes, Millis now) {
  // Bytes accumulate in partial_ across calls, and only LF ends a line, so a CR stays in partial_
  // for HandleLine to strip.
  for (char c : bytes) {
    if (c == '\n') {
      if (!partialTooLong_) HandleLine(partial_, now);
      partial_.clear();
      partialTooLong_ = false;
    } else if (partial_.size() < kMaxReceivedLine) {
      partial_.push_back(c);
    } else {
      // A 300-character line is never handled: bytes past kMaxReceivedLine set the flag, and the
      // whole line is dropped at its LF.
      partialTooLong_ = true;
    }
  }
}

void Receiver::HandleLine(std::string_view line, Millis now) {
  // Runs everything due up to the arrival time first, so the command sees the restart state of its
  // own moment.
  Advance(now);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  // The line is copied into a zero-initialised buffer with CR LF appended before decoding. The
  // fits check leaves at least one zero byte after the CR LF inside kSentenceBufferSize.
  char buffer[kSentenceBufferSize + 8] = {};
  const bool fits = line.size() + 2 < kSentenceBufferSize;
  // A muted receiver, a restart silence or an oversized line each count the line as ignored and
  // give no answer.
  if (config_.faults.mute || Restarting(now_) || !fits) {
    ++counters_.ignoredLines;
    return;
  }
  std::memcpy(buffer, line.data(), line.size());
  std::memcpy(buffer + line.size(), "\r\n", 2);
  // Only a sentence that decodes and carries the DBG talker and formatter is treated as a command.
  if (!DecodeSentence(buffer, record_) || std::strcmp(record_.talker, config::kDbgTalker) != 0 ||
      std::strcmp(record_.formatter, config::kDbgFormatter) != 0) {
    ++counters_.ignoredLines;
    return;
  }

  // The command is due answerDelay after now_. A productInfo of -1 and baud rates of 0 mark fields
  // the line did not set.
  Command command{now_ + config_.faults.answerDelay, -1, 0, 0};
  const DbgFields& dbg = record_.payload.dbg;
  // Pairs are applied in order, so a later pair with the same code overrides an earlier one.
  // Product-info values other than full or reset are dropped, and unknown codes are skipped.
  for (int i = 0; i < config::kDbgPairCount; ++i) {
    if (config::IsAbsentPair(dbg.code[i], dbg.value[i])) continue;
    switch (dbg.code[i]) {
      case config::kDbgProductInfo:
        if (dbg.value[i] == config::kProductInfoFull || dbg.value[i] == config::kProductInfoReset) {
          command.productInfo = dbg.value[i];
        }
        break;
      case config::kDbgNmeaInBaud:
        command.nmeaIn = config::BaudRateOfCode(dbg.value[i]);
        break;
      case config::kDbgNmeaOutBaud:
        command.nmeaOut = config::BaudRateOfCode(dbg.value[i]);
        break;
      default:
        break;
    }
  }
  // The request is counted here even if Execute later drops it, for example because it comes due
  // during a restart.
  if (command.productInfo >= 0) ++counters_.productInfoRequests;
  // A line whose pairs are all absent or unrecognised is not a command.
  if (command.productInfo < 0 && command.nmeaIn == 0 && command.nmeaOut == 0) {
    ++counters_.ignoredLines;
    return;
  }
  ++counters_.commands;
  // With no delay, the command runs at once at now_; otherwise Advance takes it from pending_ when
  // it is due.
  if (config_.faults.answerDelay > 0) {
    pending_.push_back(command);
  } else {
    Execute(command, now_);
  }
}

void Receiver::Execute(const Command& command, Millis at) {
  // A command that comes due during a restart silence is dropped, not deferred.
  if (Restarting(at)) return;
  // The answer is sent before any settings change, so it reports the old baud rates, and the
  // restart announcement follows it.
  if (command.productInfo >= 0 && config_.on.productInfo) {
    ++counters_.answers;
    EmitProductInfo(command.productInfo == config::kProductInfoFull && config_.on.staticData);
  }
  if (config_.on.settings && (command.nmeaIn != 0 || command.nmeaOut != 0)) {
    if (command.nmeaIn != 0) config_.device.nmeaInBaud = command.nmeaIn;
    if (command.nmeaOut != 0) config_.device.nmeaOutBaud = command.nmeaOut;
    Restart(at);
  }
}

void Receiver::Restart(Millis at) {
  // A negative restartTime counts as zero. Clearing pending_ ensures no command queued before the
  // restart runs after it, and a pending checksum corruption is cancelled.
  if (!config_.faults.dropRestartAnnouncement) Send(config::SystemRestartLine());
  ++counters_.restarts;
  silentUntil_ = at + std::max<Millis>(config_.restartTime, 0);
  restartPending_ = true;
  pending_.clear();
  corruptNext_ = false;
}

void Receiver::EmitProductInfo(bool withListing) {
  const DeviceInfo& d = config_.device;
  const Faults& f = config_.faults;
  // answer is the zero-based index of this answer, restart reports included. With
  // dropFirmwareAnswers set to 2, answers 0 and 1 lack FIRMWARE and answer 2 has it; kAlways drops
  // it from every answer.
  const int answer = counters_.productInfoSent++;
  auto dropped = [answer](int count) { return count == kAlways || answer < count; };
  if (!dropped(f.dropFirmwareAnswers)) Send(config::FirmwareLine(d.firmware));
  if (!dropped(f.dropSerialAnswers)) Send(config::SerialNoLine(d.serialNumber));
  Send(config::RxBaudRateLine(d.nmeaInBaud));
  Send(config::TxBaudRateLine(d.nmeaOutBaud));
  Send(config::DaughterBoardLine(d.daughterBoard));
  // The WiFi and N2K lines follow only with a daughter board, and the password line only when
  // security is not open.
  if (d.daughterBoard) {
    Send(config::WifiStatusLine(d.wifiStatus));
    Send(config::N2kStatusLine(d.n2kStatus));
    Send(config::WifiSsidLine(d.wifiSsid));
    Send(config::WifiSecurityLine(d.wifiSecurity));
    if (d.wifiSecurity != config::kWifiOpen) Send(config::WifiPasswordLine(d.wifiPassword));
  }
  Send(config::ProductInfoEndLine());
  // The listing comes after the end-of-product-info line, only for a full request with staticData
  // on.
  if (withListing) {
    Send(config::StaticDataBeginLine());
    for (const auto& [key, value] : d.staticData) Send(config::StaticDataLine(key, value));
    Send(config::StaticDataEndLine());
  }
}

// ---- streaming ----------------------------------------------------------------

void Receiver::Run(const Periodic& p, Millis at) {
  // The bad-checksum event only arms corruptNext_, so the damage lands on the next sentence that
  // passes through Stream.
  switch (p.event) {
    case Event::kGnss:
      EmitGnss(at);
      break;
    case Event::kOwnShip:
      EmitOwnShip(at);
      break;
    case Event::kPosition:
      EmitPosition(p.station, at);
      break;
    case Event::kStatic:
      EmitStatic(p.station, at);
      break;
    case Event::kGarbage: {
      // A garbage line is 8 to 40 random bytes, none of them zero, CR, LF, $, ! or *, so it cannot
      // start a sentence, end a line or mark a checksum.
      std::uniform_int_distribution<int> length(8, 40);
      std::uniform_int_distribution<int> byte(1, 255);
      std::string line;
      for (int n = length(random_); static_cast<int>(line.size()) < n;) {
        const char c = static_cast<char>(byte(random_));
        if (std::strchr("\r\n$!*", c) == nullptr) line.push_back(c);
      }
      ++counters_.garbageLines;
      Send(line + "\r\n");
      break;
    }
    case Event::kLongLine: {
      std::uniform_int_distribution<int> length(84, 120);
      // The body is built to the drawn length minus three, leaving room for the *hh suffix; a draw
      // of 100 gives a 97-character body.
      const size_t n = static_cast<size_t>(length(random_)) - 3;  // before "*hh"
      std::string line = "$GPTXT,01,01,02,OVERLONG LINE ";
      while (line.size() < n) line.push_back(static_cast<char>('A' + line.size() % 26));
      ++counters_.longLines;
      Send(config::WithChecksum(line));
      break;
    }
    case Event::kBadChecksum:
      corruptNext_ = true;
      break;
  }
}

void Receiver::EmitGnss(Millis at) {
  GnssFix fix{};
  // The time is startUtcMillis plus simulated time, and the position is dead-reckoned from the own
  // ship's start, so every sentence of one tick describes the same fix.
  fix.time = UtcOf(config_.startUtcMillis + at);
  const OwnShip& own = config_.own;
  fix.position = DeadReckon(own.start, own.speedKnots, own.courseDegrees, at);
  fix.speedKnots = own.speedKnots;
  fix.courseDegrees = own.courseDegrees;
  fix.magneticVariation = 3.1;
  fix.altitude = 14.6;
  fix.geoidSeparation = 41.3;
  fix.pdop = 1.6;
  fix.hdop = 0.9;
  fix.vdop = 1.3;

  // Works on a copy so the configured satellites stay unchanged. Azimuth advances one degree per
  // simulated minute, and SNR gets a jitter of -2 to +2 clamped to 0..99. A negative SNR is left
  // as it is and is never jittered.
  std::vector<Satellite> sky = config_.satellites;
  std::uniform_int_distribution<int> jitter(-2, 2);
  int used = 0;
  for (Satellite& s : sky) {
    s.azimuth = static_cast<int>((s.azimuth + at / 60000) % 360);
    if (s.snr >= 0) s.snr = std::clamp(s.snr + jitter(random_), 0, 99);
    used += s.used ? 1 : 0;
  }
  Stream(RmcSentence(fix));
  Stream(VtgSentence(fix));
  // GGA reports at most 12 satellites in use, matching the 12 id slots of GSA.
  Stream(GgaSentence(fix, std::min(used, 12)));
  Stream(GsaSentence(fix, sky));
  for (std::string& line : GsvSentences(sky)) Stream(std::move(line));
  Stream(GllSentence(fix));
  Stream(ZdaSentence(fix));
}

void Receiver::EmitOwnShip(Millis at) {
  const OwnShip& own = config_.own;
  const Position p = DeadReckon(own.start, own.speedKnots, own.courseDegrees, at);
  const int second = UtcOf(config_.startUtcMillis + at).second;
  const ArmouredPayload payload =
      PositionReport(1, own.mmsi, 0, p, own.speedKnots, own.courseDegrees, second);
  // The own-ship report is sent as VDO with channel value 0 rather than A or B.
  EmitAis(payload.text, payload.fillBits, "VDO", 0);
}

void Receiver::EmitPosition(size_t index, Millis at) {
  const Station& s = config_.stations[index];
  // Base stations and aids to navigation report their fixed start position; the other kinds report
  // the dead-reckoned one. NextChannel alternates the channel per station.
  const Position p = DeadReckon(s.start, s.speedKnots, s.courseDegrees, at);
  const UtcDateTime utc = UtcOf(config_.startUtcMillis + at);
  ArmouredPayload payload;
  switch (s.kind) {
    case StationKind::kClassA:
      payload = PositionReport(s.positionType, s.mmsi, s.navigationalStatus, p, s.speedKnots,
                               s.courseDegrees, utc.second);
      break;
    case StationKind::kBaseStation:
      payload = BaseStationReport(s.mmsi, utc, s.start);
      break;
    case StationKind::kClassB:
      payload = ClassBPositionReport(s, p, utc.second);
      break;
    case StationKind::kClassBExtended:
      payload = ExtendedClassBReport(s, p, utc.second);
      break;
    case StationKind::kAidToNavigation:
      payload = AidToNavigationReport(s, s.start, utc.second);
      break;
  }
  EmitAis(payload.text, payload.fillBits, "VDM", NextChannel(index));
}

void Receiver::EmitStatic(size_t index, Millis at) {
  const Station& s = config_.stations[index];
  const char channel = NextChannel(index);
  if (s.kind == StationKind::kClassA) {
    // The ETA is 36 hours ahead, on the hour. Class B stations send parts A and B on the channel
    // picked once above.
    UtcDateTime eta = UtcOf(config_.startUtcMillis + at + 36LL * 3600 * 1000);
    eta.minute = 0;
    const ArmouredPayload payload = StaticVoyageData(s, eta);
    EmitAis(payload.text, payload.fillBits, "VDM", channel);
  } else {
    const ArmouredPayload a = StaticDataReportA(s);
    EmitAis(a.text, a.fillBits, "VDM", channel);
    const ArmouredPayload b = StaticDataReportB(s);
    EmitAis(b.text, b.fillBits, "VDM", channel);
  }
}

void Receiver::FillLine(Millis upTo) {
  const int32_t baud = config_.faults.fullRateBaud;
  // At 8N1 each byte costs ten bits, so over upTo - rateSince_ milliseconds the budget is ms *
  // baud / 10000 bytes; 38400 baud over 1000 ms allows 3840 bytes. All sent bytes count against
  // it, and nothing is filled during a restart.
  if (baud <= 0 || restartPending_ || upTo <= rateSince_) return;
  // 8N1: ten bits a byte.
  const uint64_t allowed =
      static_cast<uint64_t>(upTo - rateSince_) * static_cast<uint64_t>(baud) / 10000;
  for (;;) {
    // Filler cycles through 200 variants on a 20-by-10 grid around the own ship's start. MMSI,
    // speed, course and second come from the index, and the channel alternates between A and B.
    const uint32_t i = fillerIndex_ % 200;
    const OwnShip& own = config_.own;
    const Position p{own.start.latitude + (static_cast<int>(i % 20) - 10) * 0.004,
                     own.start.longitude + (static_cast<int>(i / 20) - 5) * 0.006};
    const ArmouredPayload payload = PositionReport(1, 211900000 + i, 0, p, 4.0 + i % 9,
                                                   (i * 37) % 360, static_cast<int>(i % 60));
    Encapsulation how;
    how.channel = (fillerIndex_ & 1) != 0 ? 'B' : 'A';
    std::vector<std::string> lines = Encapsulate(payload, how);
    size_t length = 0;
    for (const std::string& line : lines) length += line.size();
    // The candidate is built before the check and discarded if it does not fit whole, and
    // fillerIndex_ advances only for sent messages.
    if (rateBytes_ + length > allowed) break;
    ++fillerIndex_;
    ++counters_.fillerMessages;
    for (std::string& line : lines) Stream(std::move(line));
  }
}

void Receiver::EmitAis(const std::string& payloadText, int fillBits, const char* formatter,
                       char channel) {
  Encapsulation how;
  how.formatter = formatter;
  how.channel = channel;
  how.maxTextPerSentence = kMaxTextPerSentence;
  // Only payloads that span several sentences get a sequential message id, which cycles 0 to 9.
  if (payloadText.size() > kMaxTextPerSentence) {
    how.sequenceId = sequenceId_;
    sequenceId_ = (sequenceId_ + 1) % 10;
  }
  for (std::string& line : Encapsulate({payloadText, fillBits}, how)) Stream(std::move(line));
}

char Receiver::NextChannel(size_t station) {
  // Returns the station's current channel and flips it, so one station's messages alternate A, B,
  // A.
  const bool b = channelB_[station];
  channelB_[station] = !b;
  return b ? 'B' : 'A';
}

void Receiver::Stream(std::string line) {
  if (corruptNext_) {
    const size_t star = line.rfind('*');
    // Only a line with at least two characters after its last * is corrupted, and the flag stays
    // armed until such a line passes. XOR with a nonzero mask guarantees the written value differs
    // from SentenceChecksum's result. Lines sent directly through Send are never corrupted.
    if (star != std::string::npos && star + 2 < line.size()) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const uint8_t wrong = config::SentenceChecksum(line) ^ 0x5A;
      line[star + 1] = kHex[wrong >> 4];
      line[star + 2] = kHex[wrong & 0x0F];
      ++counters_.badChecksums;
      corruptNext_ = false;
    }
  }
  Send(line);
}

void Receiver::Send(const std::string& line) {
  Send(std::string_view(line));
}

void Receiver::Send(std::string_view bytes) {
  // Every byte, filler included, counts toward counters_.bytes and the full-rate budget.
  out_.append(bytes);
  counters_.bytes += bytes.size();
  rateBytes_ += bytes.size();
}

}  // namespace pelyx::sim
