/*
 * Runs `pelyx check`: parses the options, connects and listens through a device session,
 * summarises what the receiver delivered, prints the summary as text or JSON, optionally writes a
 * plot, then turns failed checks into the exit status. The summary is built from the session
 * before Close, and the output is flushed and checked before the plot and the checks are looked
 * at, so a failed write reports status 1 ahead of any check result.
 */
#include "tools/check_command.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "receiver/reception_summary.h"
#include "tools/command_options.h"
#include "tools/device_session.h"
#include "tools/json_writer.h"
#include "tools/summary_output.h"
#include "tools/summary_plot.h"

namespace pelyx::tools {

namespace {

constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr int kCheckFailed = 3;
constexpr int kDefaultSeconds = 60;
// A day: long enough for any survey, short enough for the clock's arithmetic.
constexpr int kMostSeconds = 24 * 3600;

// Options parsed from the arguments; without --seconds the listen lasts kDefaultSeconds.
struct CheckOptions {
  std::optional<LinkTarget> link;
  int seconds = kDefaultSeconds;
  std::optional<receiver::GeoPosition> position;
  bool json = false;
  std::string plot;
};

// Each argument is offered in turn to the link, position and --plot readers, where kOther means
// not theirs and kRead means consumed, possibly with a value that moves i on; only then are
// --seconds and --json tried. A link option is required at the end.
bool ParseCheckOptions(std::span<const char* const> args, CheckOptions& options,
                       std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view text;
    OptionRead read = ReadLinkOption(args, i, options.link, error);
    if (read == OptionRead::kOther) read = ReadPositionOption(args, i, options.position, error);
    if (read == OptionRead::kOther) read = ReadFileOption(args, i, "--plot", options.plot, error);
    if (read == OptionRead::kRefused) return false;
    if (read == OptionRead::kRead) continue;
    if (arg == "--seconds") {
      if (!OptionValue(args, i, text, error)) return false;
      int n = 0;
      // The whole text must be a number: "90s" stops from_chars before the 's' and is refused, as
      // are "0" and 86401.
      auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || n < 1 ||
          n > kMostSeconds) {
        error = "--seconds: a whole number from 1 to " + std::to_string(kMostSeconds) +
                " is needed, not '" + std::string(text) + "'";
        return false;
      }
      options.seconds = n;
    } else if (arg == "--json") {
      options.json = true;
    } else {
      error = UnknownOption(arg);
      return false;
    }
  }
  return LinkGiven(options.link, error);
}

// Uses the session's error, or "failed" when it has none, adds the last port warning if any, and
// turns line breaks into spaces so the message stays on one line.
int Failed(const DeviceSession& session, std::FILE* err) {
  std::string text = session.Error().empty() ? "failed" : session.Error();
  if (!session.Warnings().empty()) text += " (last port error: " + session.Warnings().back() + ")";
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(err, "pelyx check: %s\n", text.c_str());
  return kFailed;
}

}  // namespace

int RunCheck(std::span<const char* const> args, link::PortEnumerator& ports, std::FILE* out,
             std::FILE* err) {
  CheckOptions options;
  std::string error;
  if (!ParseCheckOptions(args, options, error)) {
    std::fprintf(err, "pelyx check: %s\n", error.c_str());
    return kRefused;
  }
  DeviceSession session(ports);
  // Taken before Connect, so the minutes span the same time as the counts.
  const auto started = std::chrono::steady_clock::now();
  if (!session.Connect(*options.link)) return Failed(session, err);
  if (!session.Listen(std::chrono::seconds(options.seconds))) return Failed(session, err);
  // The counts cover everything the link delivered, from its opening.
  const std::chrono::duration<double> listened = std::chrono::steady_clock::now() - started;

  receiver::SummaryInput input;
  input.product = &session.Info();
  // 90 seconds of listening give 1.5 minutes.
  input.minutes = listened.count() / 60.0;
  input.position = options.position;
  input.nmea2000Status = session.Nmea2000Status();
  input.wifiStatus = session.WifiStatus();
  const receiver::ReceptionSummary summary = receiver::Summarize(session.Core(), input);
  // Closed only after Summarize has read the session's core.
  session.Close();

  if (options.json) {
    JsonWriter json;
    AppendSummary(json, summary);
    json.EndLine();
    json.Flush(out);
  } else {
    PrintSummaryText(out, summary);
  }
  // A failed flush means the summary may not have reached out, which is reported as a failure
  // rather than as the check result.
  if (std::fflush(out) != 0) {
    std::fputs("pelyx check: cannot write the output\n", err);
    return kFailed;
  }
  if (!options.plot.empty() && !WriteSummaryPlot(options.plot, summary, error)) {
    std::fprintf(err, "pelyx check: %s\n", error.c_str());
    return kFailed;
  }
  const std::vector<std::string> failed = summary.FailedChecks();
  if (failed.empty()) return 0;
  std::string names;
  // Joins the failed check names with ", ".
  for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
  std::fprintf(err, "pelyx check: failed checks: %s\n", names.c_str());
  return kCheckFailed;
}

}  // namespace pelyx::tools
