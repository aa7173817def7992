/*
 * Runs recorded receiver output through a ReceiverCore and prints it as JSON Lines. DecodeSession
 * registers itself with the core as both the line log and a line consumer. AppendLine opens each
 * line's object when the log sees the line. CloseLine finishes that object with the intake's
 * result once the line has reached the intake, or with false results when a later line or the end
 * of a Feed finds it still open. RunDecode reads its options, picks the clock, and feeds each
 * input in slices, writing the JSON out as it fills. It then appends the stores, targets and
 * summary objects, which must come after all input has been fed.
 */
#include "tools/decode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "tools/ais_json.h"
#include "tools/store_json.h"
#include "tools/summary_output.h"
#include "tools/summary_plot.h"

namespace pelyx::tools {

// Registering as the log and as a consumer lets one completed line open its object in AppendLine
// and close it in TakeLine.
DecodeSession::DecodeSession(JsonWriter& out, Clock& clock) : out_(out), core_(clock) {
  core_.SetLineLog(this);
  core_.AddLineConsumer(this);
}

void DecodeSession::Feed(const char* data, size_t size) {
  // Every recording is fed as the serial link, whatever link it was captured on.
  core_.Receive(receiver::Link::kSerial, data, size);
  // A line still open went to the log only: it was too long for the consumers.
  if (lineOpen_) CloseLine(false);
}

// The log sees a line before the consumers, so the object opens here with the keys the
// log knows and is closed once the intake had the line, or by the next line when the
// line was too long to reach the intake.
namespace {

// Writes no terminator and returns the position just past the text; the caller's Members call must
// have reserved the room.
char* Copy(char* w, std::string_view text) {
  std::memcpy(w, text.data(), text.size());
  return w + text.size();
}

// A NUL-terminated name of at most `size` characters.
std::string_view Name(const char* name, size_t size) {
  // strnlen stops at the field's size, so a field filled to the end with no NUL is not read past.
  return std::string_view(name, strnlen(name, size));
}

}  // namespace

void DecodeSession::AppendLine(std::string_view text) {
  // The previous line never reached the intake (it was too long), so it is closed with false
  // results before this one opens.
  if (lineOpen_) CloseLine(false);
  // Counts every completed line, including those too long for the consumers, so "line" numbers run
  // on without gaps.
  ++lineNumber_;
  out_.BeginObject();
  // The 16 bytes cover the two key literals ("line": is 7 bytes, ,"text": is 8); the number and
  // the escaped text get their own worst-case room.
  out_.Members(16 + kMaxJsonNumber + JsonStringRoom(text.size()), [&](char* w) {
    w = WriteJsonUint(Copy(w, "\"line\":"), lineNumber_);
    return WriteJsonString(Copy(w, ",\"text\":"), text);
  });
  lineOpen_ = true;
}

// The text is not needed: the intake's last result, read in CloseLine, already describes this
// line.
void DecodeSession::TakeLine(std::string_view /*line*/) {
  CloseLine(true);
}

void DecodeSession::CloseLine(bool reachedIntake) {
  const SentenceIntake& intake = core_.Intake();
  // When the line did not reach the intake, the intake's result belongs to an earlier line, so
  // decoded and handled are forced to false.
  const bool decoded = reachedIntake && intake.LastDecoded();
  const bool handled = reachedIntake && intake.LastHandled();
  const SentenceRecord& record = intake.IntakeRecord();
  out_.Members(160, [&](char* w) {
    w = Copy(w, decoded ? ",\"decoded\":true" : ",\"decoded\":false");
    w = Copy(w, handled ? ",\"handled\":true" : ",\"handled\":false");
    // An undecoded line ends with just the two flags; talker, formatter and direction come only
    // from a decoded record.
    if (!decoded) return w;
    w = WriteJsonString(Copy(w, ",\"talker\":"), Name(record.talker, sizeof record.talker));
    w = WriteJsonString(Copy(w, ",\"formatter\":"),
                        Name(record.formatter, sizeof record.formatter));
    // Only a $PTSK,c,... sentence carries a direction letter.
    if (record.directionLetter != '\0') {
      w = WriteJsonString(Copy(w, ",\"direction\":"), std::string_view(&record.directionLetter, 1));
    }
    return w;
  });
  if (decoded) {
    const ais::AisDecoder& decoder = core_.Ais();
    // The AIS message and slot are written through the writer's key and value calls after Members
    // returns, inside the same object.
    if (decoder.Completed()) {
      out_.Key("ais");
      AppendAisMessage(out_, decoder.Message());
      out_.Key("slot");
      out_.Int(decoder.Slot());
    }
  }
  out_.EndObject();
  out_.EndLine();
  // Cleared so that neither Feed nor the next AppendLine closes this object a second time.
  lineOpen_ = false;
}

void DecodeSession::AppendStoresSummary() {
  const ais::ReceptionCounters& reception = Reception();
  out_.BeginObject();
  out_.Key("stores");
  AppendStores(out_, Stores());
  out_.Key("reception");
  out_.BeginObject();
  out_.Key("channelA");
  // The channel counts are written as 32-bit unsigned values.
  out_.Uint(static_cast<uint32_t>(reception.channelA));
  out_.Key("channelB");
  out_.Uint(static_cast<uint32_t>(reception.channelB));
  out_.EndObject();
  out_.EndObject();
  out_.EndLine();
}

void DecodeSession::AppendTargetsSummary() {
  out_.BeginObject();
  out_.Key("targets");
  AppendTargets(out_, Targets());
  out_.EndObject();
  out_.EndLine();
}

void DecodeSession::ProductInfoFollower::TakeLine(std::string_view line) {
  // The parse fills `info` in place; a status text is replaced only when this line carries one, so
  // the last one reported is kept.
  const config::ProductInfoChange change = config::ParseProductInfoLine(line, info);
  if (change.n2kStatus) n2kStatus = *change.n2kStatus;
  if (change.wifiStatus) wifiStatus = *change.wifiStatus;
}

void DecodeSession::FollowSummary() {
  // A second call does nothing. The followers are added only from the first call on, so lines fed
  // before it are not seen by them.
  if (product_) return;
  product_ = std::make_unique<ProductInfoFollower>();
  span_ = std::make_unique<receiver::UtcSpan>(core_);
  core_.AddLineConsumer(product_.get());
  core_.AddLineConsumer(span_.get());
}

receiver::ReceptionSummary DecodeSession::Summary(
    const std::optional<receiver::GeoPosition>& position) const {
  receiver::SummaryInput input;
  input.position = position;
  // Without FollowSummary, the product, status texts and minutes keep the SummaryInput defaults.
  if (product_) {
    input.product = &product_->info;
    input.nmea2000Status = product_->n2kStatus;
    input.wifiStatus = product_->wifiStatus;
  }
  if (span_) input.minutes = span_->Minutes();
  return receiver::Summarize(core_, input);
}

namespace {

// A 1 MiB read gives 16 feed slices of 64 KiB.
constexpr size_t kReadChunk = 1 << 20;
constexpr size_t kFeedSlice = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Feeds the whole of `file` to the session; false when reading failed.
bool FeedFile(std::FILE* file, DecodeSession& session, JsonWriter& json, std::FILE* out,
              bool& writeFailed, char* chunk) {
  for (;;) {
    // A 2.5 MiB file reads 1 MiB, 1 MiB, then 0.5 MiB. The short third read ends the loop. A file
    // of exactly 1 MiB ends on a second read of 0 bytes.
    size_t n = std::fread(chunk, 1, kReadChunk, file);
    // The output of a slice is a few times its size: fed a slice at a time, the output
    // stays within a block or two, written out as it fills.
    for (size_t at = 0; at < n; at += kFeedSlice) {
      session.Feed(chunk + at, std::min(kFeedSlice, n - at));
      // A failed write is only recorded; reading goes on, and RunDecode reports it at the end.
      if (!json.FlushIfFull(out)) writeFailed = true;
    }
    // A short read is either end of file or an error; ferror tells them apart.
    if (n < kReadChunk) return std::ferror(file) == 0;
  }
}

void Usage(std::FILE* err) {
  std::fputs(
      "usage: pelyx decode [--stores] [--targets] [--summary [--position LAT,LON] [--plot "
      "FILE.svg]]\n"
      "                    [--now \"YYYY-MM-DD hh:mm:ss\"] [FILE...]\n",
      err);
}

}  // namespace

int RunDecode(std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err) {
  bool stores = false;
  bool targets = false;
  bool summary = false;
  std::optional<receiver::GeoPosition> position;
  const char* plot = nullptr;
  const char* now = nullptr;
  bool endOfOptions = false;
  size_t first = 0;
  for (; first < args.size(); ++first) {
    std::string_view arg = args[first];
    // Options end at the first argument that is "-", empty, or does not start with '-', or right
    // after "--". For example, `--stores a.log --targets` leaves `--targets` as a file name.
    if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') break;
    if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "--stores") {
      stores = true;
    } else if (arg == "--targets") {
      targets = true;
    } else if (arg == "--now" && first + 1 < args.size()) {
      now = args[++first];
    } else if (arg == "--summary") {
      summary = true;
    } else if (arg == "--position" && first + 1 < args.size()) {
      receiver::GeoPosition p;
      if (!receiver::ParsePosition(args[++first], p)) {
        std::fprintf(err, "pelyx decode: --position wants LAT,LON in decimal degrees, not '%s'\n",
                     args[first]);
        return 1;
      }
      position = p;
    } else if (arg == "--plot" && first + 1 < args.size()) {
      plot = args[++first];
    } else {
      std::fprintf(err, "pelyx decode: unknown option '%s'\n", args[first]);
      Usage(err);
      return 1;
    }
  }
  std::span<const char* const> files = args.subspan(first);
  // Checked after the loop, so --position or --plot may come before --summary.
  if ((position || plot != nullptr) && !summary) {
    std::fputs("pelyx decode: --position and --plot go with --summary\n", err);
    Usage(err);
    return 1;
  }

  // The target table stamps stations with the local time; --now fixes it, so that the
  // output of a recording is the same on every run.
  SystemClock systemClock;
  // The fixed clock is built even without --now, from a zeroed time, but it is chosen only when
  // --now was given.
  LocalTime fixedTime{};
  if (now != nullptr && !ParseLocalTime(now, fixedTime)) {
    std::fprintf(err, "pelyx decode: --now wants \"YYYY-MM-DD hh:mm:ss\", not '%s'\n", now);
    return 1;
  }
  FixedClock fixedClock(fixedTime);
  Clock& clock = now != nullptr ? static_cast<Clock&>(fixedClock) : systemClock;

  JsonWriter json;
  DecodeSession session(json, clock);
  if (summary) session.FollowSummary();
  // The 1 MiB buffer is allocated once and reused for every input.
  auto chunk = std::make_unique<char[]>(kReadChunk);
  int status = 0;
  bool writeFailed = false;

  auto readFrom = [&](std::FILE* file, const char* name) {
    if (!FeedFile(file, session, json, out, writeFailed, chunk.get())) {
      std::fprintf(err, "pelyx decode: cannot read %s: %s\n", name, std::strerror(errno));
      // Status 2 is set but the loop goes on, so the remaining files are still read.
      status = 2;
    }
  };
  if (files.empty()) {
    readFrom(in, "standard input");
  } else {
    for (const char* name : files) {
      // "-" among the files reads standard input again at that place in the order.
      if (std::string_view(name) == "-") {
        readFrom(in, "standard input");
        continue;
      }
      // FileCloser closes the file at the end of each pass of the loop, including after a read
      // failure.
      std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name, "rb"));
      if (!file) {
        std::fprintf(err, "pelyx decode: cannot open %s: %s\n", name, std::strerror(errno));
        status = 2;
        continue;
      }
      readFrom(file.get(), name);
    }
  }

  // The summary objects follow all line objects, in the order stores, targets, summary.
  if (stores) session.AppendStoresSummary();
  if (targets) session.AppendTargetsSummary();
  if (summary) {
    const receiver::ReceptionSummary result = session.Summary(position);
    AppendSummary(json, result);
    json.EndLine();
    std::string error;
    if (plot != nullptr && !WriteSummaryPlot(plot, result, error)) {
      std::fprintf(err, "pelyx decode: %s\n", error.c_str());
      // This overwrites an earlier 2, so an unreadable file followed by a failed plot exits with
      // 1.
      status = 1;
    }
  }
  // The final flush and fflush run even after a failed write. Any failed write turns the exit
  // status into 1, whatever the read status was.
  if (!json.Flush(out) || std::fflush(out) != 0) writeFailed = true;
  if (writeFailed) {
    std::fputs("pelyx decode: cannot write the output\n", err);
    return 1;
  }
  return status;
}

}  // namespace pelyx::tools
