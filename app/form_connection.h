// The connection box of the window: renders what the connection manager shows (its
// ConnectionDisplay) into the window's widgets. No decisions are made here: the manager
// decides, the widgets show it, and the user's changes go back to the manager through
// the window's handlers.
#pragma once

#include <optional>

#include "app/core/message_texts.h"
#include "link/connection_manager.h"

namespace pelyx::app {

class TForm1;

// The connection manager's box texts from the window's message table.
link::ConnectionTexts ConnectionTextsOf(const MessageTable& texts);

class FormConnection final {
 public:
  explicit FormConnection(TForm1& form) : form_(form) {}

  // Brings the widgets to `display`; what already shows it is left alone (a text the
  // user is typing keeps its cursor, a running timer keeps its phase).
  void Render(const link::ConnectionDisplay& display);

 private:
  void RenderPorts(const link::PortForm& ports);
  void RenderStatus(const link::ConnectionDisplay& display);
  void RenderTimers(const link::ConnectionDisplay& display);

  TForm1& form_;
  std::optional<link::ConnectionDisplay> shown_;
};

}  // namespace pelyx::app
