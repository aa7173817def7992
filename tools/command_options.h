// The options the commands that talk to the receiver share: the link (--port DEVICE,
// --auto, --tcp HOST:PORT) and the own position (--position LAT,LON).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "receiver/reception_summary.h"
#include "tools/device_session.h"

namespace pelyx::tools {

enum class OptionRead {
  kOther,    // not an option read here: args[i] is left to the caller
  kRead,     // read; `i` is on its last word
  kRefused,  // refused, with a message in `error`
};

// The value after args[i] (i moves onto it); false with "NAME: a value is needed" when
// there is none.
bool OptionValue(std::span<const char* const> args, size_t& i, std::string_view& text,
                 std::string& error);

// args[i] as the option `name` followed by a file name, which must not be empty.
OptionRead ReadFileOption(std::span<const char* const> args, size_t& i, std::string_view name,
                          std::string& file, std::string& error);

// The message for an option the command does not know.
std::string UnknownOption(std::string_view arg);

// True when a link was given; otherwise false with the message that asks for one.
bool LinkGiven(const std::optional<LinkTarget>& link, std::string& error);

// args[i] as a link option; refused when its value is missing or wrong, or a link was
// given before.
OptionRead ReadLinkOption(std::span<const char* const> args, size_t& i,
                          std::optional<LinkTarget>& link, std::string& error);

// args[i] as --position LAT,LON (decimal degrees).
OptionRead ReadPositionOption(std::span<const char* const> args, size_t& i,
                              std::optional<receiver::GeoPosition>& position, std::string& error);

}  // namespace pelyx::tools
