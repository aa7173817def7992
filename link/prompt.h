// What the program asks the user: modal message boxes and the save-file dialog. Every
// part of the program that tells or asks the user something does it through this one
// interface; the window implements it with the toolkit's boxes, the command line and the
// tests with answers of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelyx::link {

// The buttons, icon and answer of a message box.
enum class PromptButtons { kOk, kOkCancel, kYesNo };
enum class PromptIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class PromptAnswer { kOk, kCancel, kYes, kNo };

// A save-file dialog: its name, its filter in the form "Description|pattern" (pairs
// joined with '|'), the extension added to a name typed without one, and the file name
// the dialog starts with.
struct SaveFileDialogSetup {
  std::string_view name;
  std::string_view filter;
  std::string_view defaultExtension;
  std::string_view proposedName = {};
};

class UserPrompt {
 public:
  virtual ~UserPrompt() = default;
  // A modal message box; returns the button pressed (closing the box counts as Cancel,
  // or as No for Yes/No, or as OK for a box with only OK).
  virtual PromptAnswer Message(std::string_view text, std::string_view caption,
                               PromptButtons buttons, PromptIcon icon) = 0;
  // The file name chosen in a modal save-file dialog; nothing when cancelled.
  virtual std::optional<std::string> SaveFileName(const SaveFileDialogSetup& dialog) = 0;
};

}  // namespace pelyx::link
