// The window as the receiver session sees it: the state both share (the message texts,
// the language), the prompt and the
// hand-off of the links, and the pages the session's results are shown on. The window
// implements it; the session knows nothing else of the window.
#pragma once

#include <memory>

#include "app/core/message_texts.h"
#include "app/core/user_prompt.h"
#include "link/connection_manager.h"

class QObject;

namespace pelyx::config {
struct WaitProgress;
}  // namespace pelyx::config

namespace pelyx::link {
class TComm;
class UiDispatcher;
}  // namespace pelyx::link

namespace pelyx::app {

class ConfigurationPage;
class DataLogPage;
class GpsStatusPage;
class SystemCheckPage;

class SessionHost {
 public:
  SessionHost();
  virtual ~SessionHost();
  SessionHost(const SessionHost&) = delete;
  SessionHost& operator=(const SessionHost&) = delete;

  // The window's boxes (message boxes and save dialogs), whichever prompt it has now.
  virtual UserPrompt& Prompt() = 0;
  // Hands the links' events to the window's thread.
  virtual link::UiDispatcher& Dispatcher() = 0;
  // The parent of the session's timers and notifiers: they end with the window.
  virtual QObject& Owner() = 0;
  // The connection box, the Connection menu and the supervision timers brought to what
  // the connection manager shows.
  virtual void RenderConnection(const link::ConnectionDisplay& display) = 0;
  // The waiting-progress dialog of a restart: shown anew (`announced`), its bar moved, or
  // hidden.
  virtual void ShowWaitProgress(const config::WaitProgress& progress, bool announced) = 0;

  // The pages.
  virtual ConfigurationPage& ConfigPage() = 0;
  virtual SystemCheckPage& SystemCheck() = 0;
  virtual GpsStatusPage& GpsStatus() = 0;
  virtual DataLogPage& DataLog() = 0;

  // ---- State shared with the session ----
  int LanguageIndex = 0;
  MessageTable MessageTexts;
};

}  // namespace pelyx::app
