#include "config/commands.h"

#include "config/receiver_protocol.h"
#include "config/report.h"

namespace pelyx::config {

namespace {

constexpr char kNoPortText[] = "N/A";

bool UsablePort(std::string_view text) {
  return !text.empty() && text != kNoPortText;
}

}  // namespace

std::string PortToRestart(std::string_view shownText, const std::vector<std::string>& items,
                          int selected) {
  if (UsablePort(shownText)) return std::string(shownText);
  if (selected >= 0 && selected < static_cast<int>(items.size())) {
    const std::string& text = items[static_cast<size_t>(selected)];
    if (UsablePort(text)) return text;
  }
  if (!items.empty() && UsablePort(items.front())) return items.front();
  return {};
}

void StartRestartWait(RestartWait& restart, std::string_view portName) {
  // The port is the one the link is on as the receiver announces its restart: a port
  // that hangs up meanwhile refills the port list, which then shows its first port.
  if (restart.RestartStep <= 1) restart.RestartPort = portName;
  restart.RestartStep = 1;
  restart.Progress = {true, kRestartLastStep, 0};
}

bool AdvanceRestartWait(RestartWait& restart, ConnectionControl& link) {
  if (restart.RestartStep == 1) {
    restart.RestartStep = 2;
    restart.Progress.position = restart.RestartStep;
    // The receiver's side may have ended the link already (a Wi-Fi bridge that drops
    // the connection as the receiver restarts): nothing is opened then.
    link.CloseLink();
    return true;
  }
  if (restart.RestartStep < 2 || restart.RestartStep >= kRestartLastStep) return false;
  ++restart.RestartStep;
  restart.Progress.position = restart.RestartStep;
  if (restart.RestartStep < kRestartLastStep) return true;
  link.SelectPortByName(restart.RestartPort);
  restart.RestartStep = 0;
  // A connection started meanwhile (by the user) is kept as it is.
  link.ReconnectLink();
  restart.Progress.shown = false;
  return true;
}

bool ReadDevice(DataStores& stores, StaticCapture& staticCapture, ReportState& report,
                ConnectionControl& link) {
  const bool sent =
      RequestProductInfo(kProductInfoFull, true, CommandSource::kUser, stores, staticCapture, link);
  ArmReport(report);
  return sent;
}

BaudRateSend SendBaudRateCommand(int32_t nmeaInBaud, int32_t nmeaOutBaud, DataStores& stores,
                                 ConnectionControl& link) {
  const int32_t inCode = CodeOfBaudRate(nmeaInBaud);
  const int32_t outCode = CodeOfBaudRate(nmeaOutBaud);
  if (inCode < 0 || outCode < 0) return BaudRateSend::kNoSelection;
  return SendDbgCommand({{kDbgNmeaInBaud, inCode}, {kDbgNmeaOutBaud, outCode}},
                        CommandSource::kUser, stores, link)
             ? BaudRateSend::kSent
             : BaudRateSend::kWriteFailed;
}

}  // namespace pelyx::config
