// The configuration commands the user reaches (Read Device, Config Device on the BAUD
// RATE page) and the wait through the receiver's restart that a new setting causes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/stores.h"
#include "config/config_form.h"
#include "config/identification.h"

namespace pelyx::config {

struct ReportState;

// The restart wait: 0 none, 1 announced, 2 to 8 the ticks counted.
inline constexpr int32_t kRestartLastStep = 8;

// The waiting-progress dialog ("Configuring. Please wait...") as the restart wait has
// it: shown or hidden, its bar at `position` of `maximum`.
struct WaitProgress {
  bool shown = false;
  int32_t maximum = 0;
  int32_t position = 0;
  bool operator==(const WaitProgress&) const = default;
};

struct RestartWait {
  int32_t RestartStep = 0;
  std::string RestartPort;  // the serial port to connect again (its name)
  WaitProgress Progress;
};

// The port to connect again after a restart, from the port list: the text it shows
// (the selected item, or a port the user typed that the list does not hold), else its
// selected item, else its first item; empty when the list holds no port ("N/A").
std::string PortToRestart(std::string_view shownText, const std::vector<std::string>& items,
                          int selected);

// The receiver announced its restart: RestartStep 1 and the waiting-progress dialog
// shown at 0 of 8, whatever step a wait in progress had reached. Unless the wait has
// closed the link already, `portName` (the port the link is on now,
// ConnectionControl::RestartPortName) is the port to connect again.
void StartRestartWait(RestartWait& restart, std::string_view portName);

// One tick of the system-check timer. Step 1 closes the link if it is still engaged; steps 2
// to 7 move the bar; at step 8 the port is selected again, a connection is started anew
// unless one is engaged already, and the dialog hides. True when the dialog changed.
bool AdvanceRestartWait(RestartWait& restart, ConnectionControl& link);

// Read Device: the product-information request with a static-data capture, then the
// report countdown starts, whatever the request gave. Returns the request's result.
bool ReadDevice(DataStores& stores, StaticCapture& staticCapture, ReportState& report,
                ConnectionControl& link);

// What Config Device on the BAUD RATE page did.
enum class BaudRateSend {
  kNoSelection,  // a rate is none of the items: nothing sent
  kWriteFailed,  // the command could not be written (SendProprietaryCommand told the user)
  kSent,
};

// Config Device on the BAUD RATE page: $PDBG,040,a,042,b,,,, with the codes of the rates
// selected for NMEA IN (a, cbxBaud_RS232) and NMEA OUT (b, cbxBaud_NMEA). Nothing is
// sent while either rate is not one of the items (BaudRateOfItem gives 0 for a combo box
// with no item selected). Unless nothing was sent, the window then releases the page's
// Config button.
BaudRateSend SendBaudRateCommand(int32_t nmeaInBaud, int32_t nmeaOutBaud, DataStores& stores,
                                 ConnectionControl& link);

}  // namespace pelyx::config
