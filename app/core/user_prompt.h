// The window's save-file dialogs and the toolkit's form of their filters. The prompt
// itself (message boxes and save-file dialogs) is link::UserPrompt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "link/prompt.h"

namespace pelyx::app {

using link::PromptAnswer;
using link::PromptButtons;
using link::PromptIcon;
using link::SaveFileDialogSetup;
using link::UserPrompt;

inline constexpr SaveFileDialogSetup kSaveRptFileDialog = {"SaveRptFileDialog",
                                                           "Report File (*.TXT)|*.TXT", "TXT"};
inline constexpr SaveFileDialogSetup kSaveLogFileDialog = {"SaveLogFileDialog",
                                                           "Data Log File (*.TXT)|*.TXT", "TXT"};

// A filter "Description|pattern|Description|pattern" as the toolkit writes it:
// "Description;;Description" (each description already names its pattern). A filter
// whose description lacks the pattern gets it added in parentheses.
std::string ToolkitFilter(std::string_view filter);

}  // namespace pelyx::app
