/*
 * Builds the configuration report and writes it to disk. Timer2Timer counts down the ticks set by
 * ArmReport, then RunReport runs the steps in order: ask the user, stamp the time, fill the
 * report's lines with ReportLines, propose a name with ProposedReportName, ask about overwriting,
 * and write with WriteReportFile. The ReportState carries both the countdown and the last
 * assembled lines between calls.
 */
#include "config/report.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "config/receiver_protocol.h"

namespace pelyx::config {

namespace {

// The title rule and the footer rule have their own widths; every footer line is centred on
// kFooterRuleWidth.
constexpr size_t kTitleRuleWidth = 43;
constexpr size_t kFooterRuleWidth = 34;
constexpr char kMakerName[] = "TESK Marine Electronics";
constexpr char kMakerWebAddress[] = "www.teskmarine.example";

// `text` centred in `width` columns with blanks on both sides.
std::string Centred(std::string_view text, size_t width) {
  // Text that already fills the width comes back uncut, so the line may be wider than the rule.
  if (text.size() >= width) return std::string(text);
  // For "abc" in 10 columns, left is (10-3)/2 = 3, and the remaining 4 blanks go on the right.
  const size_t left = (width - text.size()) / 2;
  std::string line(left, ' ');
  line.append(text);
  line.append(width - line.size(), ' ');
  return line;
}

bool NoExtension(const std::string& path) {
  return std::filesystem::path(path).filename().extension().empty();
}

}  // namespace

void ArmReport(ReportState& report) {
  report.ReportCountdown = kReportDelayTicks;
}

std::vector<std::string> ReportLines(const ProductInfo& info, const LocalTime& when) {
  std::vector<std::string> lines;
  const std::string titleRule(kTitleRuleWidth, '=');
  const std::string footerRule(kFooterRuleWidth, '=');
  // Six fields of 4 and 2 digits with separators need only 20 bytes, so 64 leaves room to spare.
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u/%02u/%02u %02u:%02u:%02u", unsigned{when.year},
                unsigned{when.month}, unsigned{when.day}, unsigned{when.hour},
                unsigned{when.minute}, unsigned{when.second});

  lines.push_back(titleRule);
  lines.push_back("   TESK Pelyx Configuration Report ");
  lines.push_back(std::string(7, ' ') + stamp);
  lines.push_back(titleRule);
  lines.push_back(std::string("  Serial Number    = ") + info.serialNumber);
  lines.push_back(std::string("  Firmware Version = ") + info.firmwareVersion);
  lines.push_back("");
  lines.push_back("");
  lines.push_back("[BAUD RATE]");
  lines.push_back("\tNMEA IN Baud Rate = " + std::to_string(info.nmeaInBaud));
  lines.push_back("");
  lines.push_back("\tNMEA OUT Baud Rate = " + std::to_string(info.nmeaOutBaud));
  lines.push_back("");
  // The Wi-Fi section appears only when the product has a daughter board.
  if (info.daughterBoard) {
    lines.push_back("[Wi-Fi]");
    lines.push_back(std::string("\tWi-Fi SSID = ") + info.wifiSsid);
    lines.push_back("");
    // A security code without a name drops both the security line and the password line.
    const char* security = WifiSecurityName(info.wifiSecurity);
    if (security != nullptr) {
      lines.push_back(std::string("\tWi-Fi Security = ") + security);
      lines.push_back("");
      if (info.wifiSecurity != kWifiOpen) {
        lines.push_back(std::string("\tWi-Fi Password = ") + info.wifiPassword);
        lines.push_back("");
      }
    }
  }
  lines.push_back(footerRule);
  lines.push_back(
      Centred("Copyright (C) " + std::to_string(unsigned{when.year}), kFooterRuleWidth));
  lines.push_back(Centred(kMakerName, kFooterRuleWidth));
  lines.push_back(Centred(kMakerWebAddress, kFooterRuleWidth));
  lines.push_back(footerRule);
  return lines;
}

std::string ProposedReportName(std::string_view serialNumber) {
  std::string name;
  for (char c : serialNumber) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters and DEL are skipped.
    if (u < 0x20 || u == 0x7F) continue;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) continue;
    name.push_back(c);
  }
  // No leading dots (".." or a hidden file) and no leading or trailing blanks; Windows
  // also drops trailing dots.
  const size_t first = name.find_first_not_of(". ");
  // A name made only of dots and blanks, or an empty one, gives an empty proposal.
  if (first == std::string::npos) return {};
  name.erase(0, first);
  // For "..A1 .", first is 2, which leaves "A1 ."; the trailing blank and dot are then cut, giving
  // "A1".
  name.erase(name.find_last_not_of(". ") + 1);
  return name;
}

bool WriteReportFile(const std::string& path, const std::vector<std::string>& lines) {
  // Binary mode keeps each CR LF exactly as written.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : lines) {
    out << line << "\r\n";
  }
  out.close();
  // A write failure is only seen once close has flushed the stream.
  return !out.fail();
}

ReportOutcome RunReport(const ProductInfo& info, ReportState& report, ConfigPrompt& prompt,
                        const ReportServices& services) {
  if (prompt.Message("Do you want to save the report?", "Save", PromptButtons::kOkCancel,
                     PromptIcon::kNone) != PromptAnswer::kOk) {
    return ReportOutcome::kDeclined;
  }
  SystemClock machineClock;
  // A local clock is built on every call; it is used only when the services give no clock.
  const LocalTime when = services.clock != nullptr ? services.clock->Now() : machineClock.Now();
  // Record is replaced with the new lines before the save dialog, so it holds them even when the
  // save is cancelled.
  report.Record = ReportLines(info, when);
  const std::vector<std::string>& lines = report.Record;

  std::optional<std::string> chosen = prompt.SaveFileName(kReportFileFilter, kReportFileExtension,
                                                          ProposedReportName(info.serialNumber));
  if (!chosen || chosen->empty()) return ReportOutcome::kCancelled;
  std::string path = *chosen;
  // A chosen name without an extension gets ".TXT" added.
  if (NoExtension(path)) path += std::string(".") + kReportFileExtension;

  std::error_code error;
  // When exists fails and sets error, it returns false, so the file is written without the
  // overwrite question.
  if (std::filesystem::exists(path, error) &&
      prompt.Message("File already exists. Do you want to overwrite?", "Warning",
                     PromptButtons::kYesNo, PromptIcon::kNone) != PromptAnswer::kYes) {
    return ReportOutcome::kNotOverwritten;
  }
  if (!WriteReportFile(path, lines)) {
    prompt.Message("Report file write error! Please check!", "Error", PromptButtons::kOk,
                   PromptIcon::kError);
    return ReportOutcome::kWriteFailed;
  }
  if (services.openInTextEditor) services.openInTextEditor(path);
  return ReportOutcome::kSaved;
}

ReportOutcome Timer2Timer(ReportState& report, const ProductInfo& info, ConfigPrompt& prompt,
                          const ReportServices& services) {
  // Only the values 1 to 254 count down. With ArmReport's 2, the first tick gives 1 and kNotDue,
  // and the second tick gives 0 and runs the report. The value 255 is never decremented.
  if (report.ReportCountdown >= 1 && report.ReportCountdown <= 254) --report.ReportCountdown;
  if (report.ReportCountdown != 0) return ReportOutcome::kNotDue;
  // The countdown is reset before RunReport, so ticks that arrive while its dialogs are open
  // return kNotDue.
  report.ReportCountdown = kNoReportPending;
  return RunReport(info, report, prompt, services);
}

}  // namespace pelyx::config
