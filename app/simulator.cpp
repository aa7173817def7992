/*
 * Runs a simulated receiver inside the program and shows its terminal among the serial ports.
 * AddedPortsEnumerator puts the program's own names after the platform's. EmbeddedSimulator builds
 * the receiver and its host in Start, runs the host on its own thread, and stops and joins it when
 * destroyed.
 */
#include "app/simulator.h"

#include <chrono>

#include "sim/host.h"
#include "sim/receiver.h"

namespace pelyx::app {

// A failed platform listing gives an empty list but still returns true, so the added ports always
// appear; duplicates are not removed.
bool AddedPortsEnumerator::ListPorts(std::vector<std::string>& names) {
  std::vector<std::string> found;
  if (!platform_.ListPorts(found)) found.clear();
  for (const std::string& name : added_) found.push_back(name);
  names = std::move(found);
  return true;
}

EmbeddedSimulator::EmbeddedSimulator(sim::ReceiverConfig config, bool tcp)
    : config_(std::move(config)), tcp_(tcp) {}

EmbeddedSimulator::~EmbeddedSimulator() {
  // The stop request comes before the join, so Run can return and the join can finish.
  if (host_) host_->RequestStop();
  if (thread_.joinable()) thread_.join();
}

bool EmbeddedSimulator::Start(std::string& error) {
  // Works on a copy, so each Start stamps its own start time and config_ is left unchanged.
  sim::ReceiverConfig config = config_;
  config.startUtcMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  receiver_ = std::make_unique<sim::Receiver>(config);
  sim::HostOptions options;
  options.pty = true;
  options.tcp = tcp_;
  options.closeAfter = config.faults.closeAfter;
  options.closeOnRestart = config.faults.closeOnRestart;
  host_ = std::make_unique<sim::Host>(*receiver_, options);
  // On failure no thread is started and the destructor has nothing to join.
  if (!host_->Open(error)) return false;
  thread_ = std::thread([this] { host_->Run(-1); });
  return true;
}

int EmbeddedSimulator::TcpPort() const {
  return host_ ? host_->TcpPort() : 0;
}

std::string EmbeddedSimulator::PortName() const {
  const std::string& path = host_ ? host_->PtyPath() : std::string();
  // Strips a leading "/dev/": "/dev/pts/3" gives "pts/3", a path without that prefix stays as it
  // is, and with no host the result is empty.
  return path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
}

}  // namespace pelyx::app
