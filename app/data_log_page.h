// The DATA LOG page: the received lines (an editable log keeping the newest lines), the
// logging switch, Save and Clear, and the command line with its Send Command button.
#pragma once

#include <string>
#include <string_view>

#include "app/widgets.h"

class QCheckBox;
class QPushButton;

namespace pelyx::app {

class DataLogPage final {
 public:
  static constexpr int kMaxLines = 200000;  // the log keeps the newest lines

  // Builds the page on `page`.
  explicit DataLogPage(QWidget* page);
  DataLogPage(const DataLogPage&) = delete;
  DataLogPage& operator=(const DataLogPage&) = delete;

  // Received lines, joined by LF, added at the log's end.
  void AppendLines(std::string_view lines);
  // The log's text as the bytes of its file.
  std::string LogBytes() const;
  void ClearLog();
  // The command typed, a character as the byte of its code.
  std::string CommandText() const;

  QWidget* TabSheetDataLog;
  TLogMemo* MemoDataLog;  // editable; received lines go to its end
  QCheckBox* cbxEnableLog;
  QPushButton* btnSaveLog;
  QPushButton* btnClearLog;
  TLabeledEdit* LabeledEditCommandText;
  QPushButton* btnSendCommand;
};

}  // namespace pelyx::app
