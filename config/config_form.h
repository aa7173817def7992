// What the device configuration needs from the program around it: the message boxes and
// save dialog, and the connection manager's operations. The configuration code knows no
// toolkit and no window control: it takes values and gives its results as data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "link/prompt.h"

namespace pelyx::config {

// The buttons, icon and answer of a message box: those of the program's one prompt.
using link::PromptAnswer;
using link::PromptButtons;
using link::PromptIcon;

// The window's modal message boxes and save-file dialog.
class ConfigPrompt {
 public:
  virtual ~ConfigPrompt() = default;
  // Closing the box counts as Cancel, as No for Yes and No, as OK for a box with OK only.
  virtual PromptAnswer Message(std::string_view text, std::string_view caption,
                               PromptButtons buttons, PromptIcon icon) = 0;
  // A save-file dialog with `filter` ("Description|pattern"), the extension added to a
  // name typed without one, and the proposed file name. The chosen path, or nothing when
  // the user cancelled.
  virtual std::optional<std::string> SaveFileName(std::string_view filter,
                                                  std::string_view defaultExtension,
                                                  std::string_view proposedName) = 0;
};

// The connection manager, as the configuration commands use it: its operations and
// what it knows of the connection, never the window's controls.
class ConnectionControl {
 public:
  virtual ~ConnectionControl() = default;
  // Writes the bytes to the link chosen in the Connection menu; true when written.
  virtual bool WriteLine(const char* bytes, size_t length) = 0;
  // The connection settings choose automatic detection of the serial port (Auto).
  virtual bool AutoDetecting() const = 0;
  // A connection of the selected link is engaged: being established or up (the connect
  // button is down).
  virtual bool IsEngaged() const = 0;
  // Connect or disconnect the selected link, as a click on the connect button does.
  virtual void ToggleConnection() = 0;
  // Ends the connection of the selected link while one is engaged; nothing otherwise.
  virtual void CloseLink() = 0;
  // Connects the selected link again after the receiver's restart, only when nothing is
  // engaged (the port connected before, without asking again); a connection engaged
  // afterwards has the connect button down. True when a connection is engaged
  // afterwards.
  virtual bool ReconnectLink() = 0;
  // Selects the entry of the port list that names `portName`; nothing when absent.
  virtual void SelectPortByName(std::string_view portName) = 0;
  // The serial port the connection settings show, to connect again after a restart
  // (PortToRestart of the port list); empty when there is none.
  virtual std::string RestartPortName() const = 0;
  // The message box of a failed command write: PortOpenError with ErrorCaption and an
  // error icon, texts from the window's message table.
  virtual void ShowPortOpenError() = 0;
};

}  // namespace pelyx::config
