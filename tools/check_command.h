// `pelyx check`: connects and identifies the receiver as `info` does, listens for a
// while and prints the reception summary.
#pragma once

#include <cstdio>
#include <span>

#include "link/ports.h"

namespace pelyx::tools {

// `check (--port DEVICE | --auto | --tcp HOST:PORT) [--seconds N] [--position LAT,LON]
// [--json] [--plot FILE.svg]`: listens N seconds (60 without --seconds) from the
// receiver's identification. Exit status 0 when every check passes; 3 when the receiver
// answered but a check failed (the failed checks named on `err`); 1 when the link
// failed (no answer, a port that hangs up, a bridge that closes) or the plot could not be
// written; 2 for refused arguments.
int RunCheck(std::span<const char* const> args, link::PortEnumerator& ports, std::FILE* out,
             std::FILE* err);

}  // namespace pelyx::tools
