/*
 * Option readers shared by the commands. Each looks at the argument at index i and answers kOther
 * when it is not its option, kRefused with a message in error, or kRead once the option and any
 * value are consumed; readers that take a value move i onto it through OptionValue, so the
 * caller's loop steps past it. ReadLinkOption refuses a second link option of any kind, which lets
 * a command require exactly one through LinkGiven.
 */
#include "tools/command_options.h"

#include <string_view>

namespace pelyx::tools {

// Refuses when the option is the last argument; otherwise moves i to the value and returns it.
bool OptionValue(std::span<const char* const> args, size_t& i, std::string_view& text,
                 std::string& error) {
  if (i + 1 >= args.size()) {
    error = std::string(args[i]) + ": a value is needed";
    return false;
  }
  text = args[++i];
  return true;
}

OptionRead ReadFileOption(std::span<const char* const> args, size_t& i, std::string_view name,
                          std::string& file, std::string& error) {
  if (args[i] != name) return OptionRead::kOther;
  std::string_view text;
  if (!OptionValue(args, i, text, error)) return OptionRead::kRefused;
  // An empty value is refused here rather than left to fail when the file is opened.
  if (text.empty()) {
    error = std::string(name) + ": a file name is needed";
    return OptionRead::kRefused;
  }
  file = text;
  return OptionRead::kRead;
}

std::string UnknownOption(std::string_view arg) {
  return "unknown option '" + std::string(arg) + "'";
}

bool LinkGiven(const std::optional<LinkTarget>& link, std::string& error) {
  if (link) return true;
  error = "give one of --port DEVICE, --auto and --tcp HOST:PORT";
  return false;
}

OptionRead ReadLinkOption(std::span<const char* const> args, size_t& i,
                          std::optional<LinkTarget>& link, std::string& error) {
  const std::string_view arg = args[i];
  LinkTarget::Kind kind;
  if (arg == "--port") {
    kind = LinkTarget::Kind::kPort;
  } else if (arg == "--tcp") {
    kind = LinkTarget::Kind::kTcp;
  } else if (arg == "--auto") {
    kind = LinkTarget::Kind::kAuto;
  } else {
    return OptionRead::kOther;
  }
  // A second --port, --auto or --tcp is refused even when it repeats the first.
  if (link) {
    error = "give one of --port, --auto and --tcp, once";
    return OptionRead::kRefused;
  }
  std::string_view text;
  // --auto takes no value, so it reaches ParseLinkTarget with an empty text.
  if (kind != LinkTarget::Kind::kAuto && !OptionValue(args, i, text, error))
    return OptionRead::kRefused;
  LinkTarget target;
  if (!ParseLinkTarget(kind, text, target, error)) return OptionRead::kRefused;
  link = target;
  return OptionRead::kRead;
}

OptionRead ReadPositionOption(std::span<const char* const> args, size_t& i,
                              std::optional<receiver::GeoPosition>& position, std::string& error) {
  if (std::string_view(args[i]) != "--position") return OptionRead::kOther;
  std::string_view text;
  if (!OptionValue(args, i, text, error)) return OptionRead::kRefused;
  receiver::GeoPosition p;
  // The caller's position is set only when parsing succeeds.
  if (!receiver::ParsePosition(text, p)) {
    error = "--position: LAT,LON in decimal degrees is needed, not '" + std::string(text) + "'";
    return OptionRead::kRefused;
  }
  position = p;
  return OptionRead::kRead;
}

}  // namespace pelyx::tools
