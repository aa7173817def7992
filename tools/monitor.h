// `pelyx monitor (--port DEVICE | --auto | --tcp HOST:PORT) [--position LAT,LON]
// [--share [ADDR:]PORT]`: connects and identifies the receiver as `info` does, then shows
// the reception summary live, refreshed once a second, until `q` or Ctrl+C: full screen
// when standard output is a terminal, otherwise one plain summary line per second.
// With --share, every line received is served to TCP clients meanwhile.
//
// Exit status 0 when the user ends it, 1 when the link fails or ends (after the terminal
// is restored, one line on `err`), 2 for refused arguments.
#pragma once

#include <cstdio>
#include <span>

#include "link/ports.h"

namespace pelyx::tools {

int RunMonitor(std::span<const char* const> args, link::PortEnumerator& ports, std::FILE* out,
               std::FILE* err);

}  // namespace pelyx::tools
