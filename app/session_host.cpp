/*
 * Defines SessionHost's defaulted constructor and virtual destructor out of line.
 */
#include "app/session_host.h"

#include "link/comm.h"

namespace pelyx::app {

SessionHost::SessionHost() = default;
SessionHost::~SessionHost() = default;

}  // namespace pelyx::app
