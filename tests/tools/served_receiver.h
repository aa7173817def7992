// The simulated receiver served in-process on a pseudo-terminal and a loopback listener,
// for the tests that run pelyx against it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "sim/host.h"
#include "sim/receiver.h"

namespace pelyx::tools::testing {

// The simulated receiver on a pseudo-terminal and a loopback listener, served on a
// thread of its own.
class ServedReceiver {
 public:
  explicit ServedReceiver(sim::ReceiverConfig config, std::string ptyLink = "")
      : receiver_(std::move(config)),
        host_(receiver_, Options(std::move(ptyLink), receiver_.Config().faults, written_)) {
    std::string error;
    opened_ = host_.Open(error);
    EXPECT_TRUE(opened_) << error;
    if (opened_) thread_ = std::thread([this] { host_.Run(90'000); });
  }
  ~ServedReceiver() {
    host_.RequestStop();
    if (thread_.joinable()) thread_.join();
  }
  bool opened() const { return opened_; }
  const std::string& PtyPath() const { return host_.PtyPath(); }
  std::string TcpAddress() const { return "127.0.0.1:" + std::to_string(host_.TcpPort()); }
  // Read after the serving thread has stopped.
  int Restarts() { return Counters().restarts; }
  const sim::ReceiverCounters& Counters() {
    host_.RequestStop();
    if (thread_.joinable()) thread_.join();
    return receiver_.Counters();
  }
  // What the receiver wrote to its links so far, as written.
  std::string Written() const { return written_.Text(); }

 private:
  class Record {
   public:
    void Append(std::string_view bytes) {
      std::lock_guard lock(mutex_);
      text_.append(bytes);
    }
    std::string Text() const {
      std::lock_guard lock(mutex_);
      return text_;
    }

   private:
    mutable std::mutex mutex_;
    std::string text_;
  };

  static sim::HostOptions Options(std::string ptyLink, const sim::Faults& faults, Record& record) {
    sim::HostOptions options;
    options.onWritten = [&record](std::string_view bytes) { record.Append(bytes); };
    options.closeAfter = faults.closeAfter;
    options.hangUpOnRequest = faults.hangUpOnRequest;
    options.pty = true;
    options.ptyLink = std::move(ptyLink);
    options.tcp = true;
    options.tcpPort = 0;
    options.closeOnRestart = faults.closeOnRestart;
    return options;
  }

  Record written_;  // before the host, which writes to it
  sim::Receiver receiver_;
  sim::Host host_;
  std::thread thread_;
  bool opened_ = false;
};

}  // namespace pelyx::tools::testing
