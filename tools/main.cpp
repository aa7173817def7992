// pelyx: the command-line companion of the configuration tool.
#include <cstdio>
#include <span>
#include <string_view>

#include "link/ports.h"
#include "tools/check_command.h"
#include "tools/decode.h"
#include "tools/device_commands.h"
#include "tools/monitor.h"

namespace {

#ifndef PELYX_VERSION
// When the build defines no PELYX_VERSION, `pelyx --version` prints "pelyx unknown".
#define PELYX_VERSION "unknown"
#endif

// One subcommand: the word typed after pelyx, the synopsis shown in usage lines, the help text and
// the function that runs it. IsLinkCommand and CommandUsage search the synopsis for "(--port",
// "[--json]" and "--show-password", so editing a synopsis also changes which option lines its help
// prints.
struct Command {
  const char* name;
  const char* arguments;
  const char* help;  // what the command does and what its options mean
  // Gets the arguments after the command name (argv[2] onward); its return value becomes the
  // process exit status unchanged.
  int (*run)(std::span<const char* const> args);
};

int Decode(std::span<const char* const> args) {
  return pelyx::tools::RunDecode(args, stdin, stdout, stderr);
}

int Ports(std::span<const char* const> args) {
  // Each link command builds its own enumerator, which lives only for that one call and is passed
  // by reference.
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunPorts(args, ports, stdout, stderr);
}

int Info(std::span<const char* const> args) {
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunInfo(args, ports, stdout, stderr);
}

int SetBaud(std::span<const char* const> args) {
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunSetBaud(args, ports, stdout, stderr);
}

int Check(std::span<const char* const> args) {
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunCheck(args, ports, stdout, stderr);
}

int Report(std::span<const char* const> args) {
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunReportCommand(args, ports, stdout, stderr);
}

int Monitor(std::span<const char* const> args) {
  pelyx::link::SysfsPortEnumerator ports;
  return pelyx::tools::RunMonitor(args, ports, stdout, stderr);
}

// Appended to the help of every command whose synopsis starts with "(--port", so the three link
// choices are described in one place.
constexpr char kLinkHelp[] =
    "  --port DEVICE    the serial port: its device path (links are followed) or its\n"
    "                   name under /dev, such as ttyUSB0\n"
    "  --auto           find the receiver's port among the openable serial ports\n"
    "  --tcp HOST:PORT  the receiver's Wi-Fi bridge at a dotted IPv4 address\n";

// clang-format off
constexpr Command kCommands[] = {
    {"decode", "[--stores] [--targets] [--summary [--position LAT,LON] [--plot FILE.svg]] [--now \"YYYY-MM-DD hh:mm:ss\"] [FILE...]",
     "Decodes recorded receiver output (standard input without FILE) into JSON Lines.\n"
     "  --stores         then the data stores and the reception counts\n"
     "  --targets        then the table of heard stations\n"
     "  --summary        last, the reception summary {\"summary\": {...}}; its rates are per\n"
     "                   minute of the recording's own GNSS times (null without them)\n"
     "  --position LAT,LON  the own position in decimal degrees (wins over the recorded fix)\n"
     "  --plot FILE.svg  the summary as a polar chart of ranges and stations\n"
     "  --now TIME       the local time the stations are stamped with\n",
     Decode},
    {"ports", "[--json]",
     "Lists the serial ports and whether each can be opened now.\n"
     "  --json           one JSON line\n",
     Ports},
    {"info", "(--port DEVICE | --auto | --tcp HOST:PORT) [--json] [--show-password]",
     "Connects, identifies the receiver and prints its product information.\n",
     Info},
    {"set-baud", "(--port DEVICE | --auto | --tcp HOST:PORT) --in RATE --out RATE [--json] [--show-password]",
     "Sets the NMEA IN and NMEA OUT rates, rides out the restart and prints the product\n"
     "information read back.\n"
     "  --in RATE        NMEA IN: 38400, 9600 or 4800\n"
     "  --out RATE       NMEA OUT: 38400, 9600 or 4800\n",
     SetBaud},
    {"check", "(--port DEVICE | --auto | --tcp HOST:PORT) [--seconds N] [--position LAT,LON] [--json] [--plot FILE.svg]",
     "Connects, identifies the receiver, listens and prints the reception summary: the system\n"
     "check, messages per channel and type, damaged input, the stations heard with their\n"
     "distances and bearings, the farthest station per 10-degree sector.\n"
     "Exit status 0 when every check passes, 3 when one fails (named on standard error),\n"
     "1 when the link fails, 2 for refused arguments.\n"
     "  --seconds N      listen N seconds from the identification (60 without it)\n"
     "  --position LAT,LON  the own position in decimal degrees (wins over the receiver's fix)\n"
     "  --json           one JSON line {\"summary\": {...}}\n"
     "  --plot FILE.svg  the summary as a polar chart of ranges and stations\n",
     Check},
    {"report", "(--port DEVICE | --auto | --tcp HOST:PORT) -o FILE",
     "Writes the configuration report to FILE.\n"
     "  -o FILE          the report file (replaced)\n",
     Report},
    {"monitor", "(--port DEVICE | --auto | --tcp HOST:PORT) [--position LAT,LON] [--share [ADDR:]PORT]",
     "Shows what the receiver hears, refreshed once a second, until q or Ctrl+C: the system\n"
     "check, the messages per channel and type with their rates, the damaged input, the\n"
     "farthest station per 10-degree sector and the stations, most recently heard first\n"
     "(the arrow keys scroll). When standard output is not a terminal, one plain summary\n"
     "line per second instead.\n"
     "  --position LAT,LON  the own position in decimal degrees (instead of the receiver's)\n"
     "  --share [ADDR:]PORT serve every received line, as received, to TCP clients at\n"
     "                   ADDR (default 127.0.0.1) and PORT (customarily 10110)\n",
     Monitor},
};
// clang-format on

bool IsLinkCommand(const Command& command) {
  // Only a synopsis that begins exactly with "(--port" counts: decode and ports begin with "[" and
  // get no link help.
  return std::string_view(command.arguments).starts_with("(--port");
}

void CommandUsage(const Command& command, std::FILE* to) {
  // Every help string ends with a newline, so the option lines printed below follow it directly.
  std::fprintf(to, "usage: pelyx %s %s\n\n%s", command.name, command.arguments, command.help);
  if (IsLinkCommand(command)) std::fputs(kLinkHelp, to);
  // The productInfo --json line goes only to link commands that list [--json], except check, whose
  // own help describes its {"summary"} line. Of the table's commands, that leaves info and
  // set-baud.
  if (std::string_view(command.arguments).find("[--json]") != std::string_view::npos &&
      IsLinkCommand(command) && std::string_view(command.name) != "check") {
    std::fputs("  --json           one JSON line {\"productInfo\": {...}}\n", to);
  }
  // Of the table's commands, only info and set-baud list --show-password.
  if (std::string_view(command.arguments).find("--show-password") != std::string_view::npos) {
    std::fputs("  --show-password  show the Wi-Fi password in the text output (masked otherwise)\n",
               to);
  }
}

// Any --help or -h after the command name wins, wherever it stands. For example, `pelyx report
// --auto -o -h` prints help and does not run.
bool AsksForHelp(std::span<const char* const> args) {
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Prints only the synopses; the per-command help texts appear only through `pelyx COMMAND --help`.
void Usage(std::FILE* to) {
  std::fputs("usage:\n", to);
  for (const Command& command : kCommands) {
    std::fprintf(to, "  pelyx %s %s\n", command.name, command.arguments);
  }
  std::fputs("  pelyx COMMAND --help\n  pelyx --version\n", to);
  std::fputs("RATE: 38400, 9600 or 4800 (the receiver's NMEA IN and NMEA OUT ports).\n", to);
}

}  // namespace

int main(int argc, char** argv) {
  // args[0] is the program name and args[1] the command word.
  std::span<const char* const> args(argv, static_cast<size_t>(argc));
  // With no command word, usage goes to standard error and the exit status is 1.
  if (args.size() < 2) {
    Usage(stderr);
    return 1;
  }
  std::string_view name = args[1];
  // Asked-for help goes to standard output with status 0, unlike the error path below.
  if (name == "help" || name == "--help" || name == "-h") {
    Usage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("pelyx %s\n", PELYX_VERSION);
    return 0;
  }
  // The first table entry whose name matches is used, so command names must stay unique.
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    // Help is checked before run, so `--help` never opens a port or reads input.
    if (AsksForHelp(args.subspan(2))) {
      CommandUsage(command, stdout);
      return 0;
    }
    return command.run(args.subspan(2));
  }
  // An unknown command word prints its name and the full usage, then exits with status 1.
  std::fprintf(stderr, "pelyx: unknown command '%s'\n", args[1]);
  Usage(stderr);
  return 1;
}
