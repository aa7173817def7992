// Sharing the receiver's lines over TCP: while a program watches the receiver, a chart
// plotter or another program keeps its feed by connecting to this listener.
//
// Every line received from the receiver is served to every connected client exactly as
// it came (the bytes up to and including LF, CR and all). A client that reads slowly
// never holds back the receiver or the other clients: each client has a queue of its
// own, bounded in lines; beyond the bound its oldest unsent lines are dropped and
// counted. Whatever a client sends is read and discarded (it never reaches the
// receiver). A client that disconnects is removed.
//
// Threads. `Publish` and `Feed` are called by the thread that receives the lines; one
// thread of the share's own accepts clients, sends and reads, with non-blocking sockets
// and poll(). The statistics may be read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelyx::link {

// Where a share listens: "[ADDR:]PORT" with ADDR a dotted-decimal IPv4 address (default
// 127.0.0.1) and PORT 0 to 65535 (0: a free port chosen by the system).
struct ShareAddress {
  std::string address = "127.0.0.1";
  int port = 0;
};

// False with a message in `error` for anything but "[ADDR:]PORT".
[[nodiscard]] bool ParseShareAddress(std::string_view text, ShareAddress& out, std::string& error);

struct LineShareOptions {
  // Most lines waiting per client; past it the oldest unsent lines are dropped.
  size_t maxQueuedLines = 4096;
  // A line longer than this without LF is served in pieces of this size (a stream
  // without line ends must not grow without bound).
  size_t maxLineBytes = 4096;
  // > 0: SO_SNDBUF of each client's socket (tests make the kernel's share small).
  int sendBufferBytes = 0;
};

struct ShareClientStats {
  std::string peer;           // "127.0.0.1:50312"
  uint64_t sentLines = 0;     // served completely
  uint64_t droppedLines = 0;  // dropped from its queue unsent
  size_t queuedLines = 0;     // waiting now
};

class LineShare {
 public:
  explicit LineShare(LineShareOptions options = {});
  // Stops the thread and closes every connection.
  ~LineShare();
  LineShare(const LineShare&) = delete;
  LineShare& operator=(const LineShare&) = delete;

  // Binds and listens, then starts the thread. False with a message naming the address
  // and the reason ("cannot share on 127.0.0.1:10110: address already in use").
  [[nodiscard]] bool Listen(const ShareAddress& where, std::string& error);
  // The port listened on (the one chosen when 0 was asked for); 0 before Listen.
  [[nodiscard]] int Port() const;
  // "127.0.0.1:10110"
  [[nodiscard]] std::string Where() const;

  // Received bytes as they came, in any split: each line, once its LF has come, is
  // published.
  void Feed(const char* bytes, size_t count);
  void Feed(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }
  // One complete line, served as given.
  void Publish(std::string_view line);

  // Connected clients now.
  [[nodiscard]] size_t ClientCount() const;
  // Lines dropped from the queues of slow clients since Listen, over all clients
  // (those gone included).
  [[nodiscard]] uint64_t DroppedLines() const;
  // Lines published since Listen.
  [[nodiscard]] uint64_t PublishedLines() const;
  // Clients accepted since Listen, those gone included.
  [[nodiscard]] uint64_t AcceptedClients() const;
  [[nodiscard]] std::vector<ShareClientStats> Clients() const;

 private:
  struct State;
  void Run();

  LineShareOptions options_;
  std::shared_ptr<State> state_;
  std::string pending_;  // the line being fed, up to its LF
};

}  // namespace pelyx::link
