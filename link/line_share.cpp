/*
 * Serves each received line to every connected TCP client. `Feed` cuts incoming bytes into lines,
 * or into pieces of maxLineBytes. `Publish` appends one shared copy of each line to every client's
 * bounded queue and wakes the share's thread through a pipe. `Run` polls the pipe, the listener
 * and the clients; it sends queued lines, discards what clients send and removes those gone.
 * Everything both threads touch lives in `State` behind one mutex. `Listen` must succeed before
 * the thread exists, and the destructor sets `stop`, wakes the thread and joins it.
 */
#include "link/line_share.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace pelyx::link {

namespace {

using SharedLine = std::shared_ptr<const std::string>;

// strerror's message with its first letter lowered, so it reads inside "cannot share on ADDR:PORT:
// reason"; "Address already in use" becomes "address already in use".
std::string ErrorText(int error) {
  std::string words = std::strerror(error);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') {
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  }
  return words;
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// EINTR counts with the would-block errors: the caller just returns, and the next poll round tries
// again.
bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

bool ParseShareAddress(std::string_view text, ShareAddress& out, std::string& error) {
  ShareAddress parsed;
  std::string_view port = text;
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    parsed.address = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    in_addr probe{};
    if (::inet_pton(AF_INET, parsed.address.c_str(), &probe) != 1) {
      error =
          "--share: the address must be a dotted-decimal IPv4 address: '" + parsed.address + "'";
      return false;
    }
  }
  int number = -1;
  const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || number < 0 ||
      number > 65535) {
    error =
        "--share: expected [ADDR:]PORT with PORT from 0 to 65535, got '" + std::string(text) + "'";
    return false;
  }
  parsed.port = number;
  out = parsed;
  return true;
}

// Its fields are read and written with `mutex` held; `Run` copies the descriptors into its pollfd
// array under the lock and polls outside it.
struct LineShare::State {
  struct Client {
    int fd = -1;
    std::string peer;
    // Each entry points at the one string made per published line, so a line queued for many
    // clients is stored once.
    std::deque<SharedLine> queue;
    size_t offset = 0;  // bytes of the front line already sent
    uint64_t sent = 0;
    uint64_t dropped = 0;
    // Set by Discard or Send when the socket closed or failed; Run closes and erases such a client
    // in the same round.
    bool gone = false;
  };

  mutable std::mutex mutex;
  int listener = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  // True while a wake byte is written but not yet drained, so many Publish calls between two polls
  // write one byte and the non-blocking pipe does not fill.
  bool wakePending = false;
  bool stop = false;
  int port = 0;
  std::string where;
  std::vector<Client> clients;
  uint64_t dropped = 0;  // of the clients gone
  uint64_t published = 0;
  uint64_t accepted = 0;
  std::thread thread;

  // The LineShare destructor joins the thread before its members go, so no poll is still using
  // these descriptors when they are closed.
  ~State() {
    for (Client& client : clients) ::close(client.fd);
    for (int fd : {listener, wakeRead, wakeWrite}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // With the mutex held.
  void Wake() {
    // Does nothing before Listen has made the pipe. The write's result is ignored: if the pipe is
    // full, a byte is already pending and the poll will wake anyway.
    if (wakePending || wakeWrite < 0) return;
    wakePending = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
  }

  // Takes every waiting connection; the listener is non-blocking, so the loop ends on EAGAIN
  // instead of blocking. A new client starts with an empty queue and receives only lines published
  // after it was accepted.
  void Accept(const LineShareOptions& options) {
    while (true) {
      sockaddr_in address{};
      socklen_t size = sizeof address;
      const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &size,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // none waiting (or one gone before it was taken)
      // Set before the client is listed, so its first send already meets the smaller buffer.
      if (options.sendBufferBytes > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options.sendBufferBytes,
                     sizeof options.sendBufferBytes);
      }
      Client client;
      client.fd = fd;
      client.peer = AddressText(address);
      clients.push_back(std::move(client));
      ++accepted;
    }
  }

  // Reads and discards what the client sent; marks it gone when it has closed.
  static void Discard(Client& client) {
    char sink[4096];
    while (true) {
      // A return of 0 is the peer's orderly close; that, and any error other than would-block,
      // ends the client.
      const ssize_t n = ::recv(client.fd, sink, sizeof sink, 0);
      if (n > 0) continue;
      if (n < 0 && WouldBlock(errno)) return;
      client.gone = true;
      return;
    }
  }

  // Resumes at `offset` inside the front line, where a partial send stopped; a line is popped and
  // counted in `sent` only once all of it is out. MSG_NOSIGNAL turns a closed peer into an EPIPE
  // error, which marks the client gone, instead of a SIGPIPE.
  static void Send(Client& client) {
    while (!client.queue.empty()) {
      const std::string& line = *client.queue.front();
      const ssize_t n =
          ::send(client.fd, line.data() + client.offset, line.size() - client.offset, MSG_NOSIGNAL);
      if (n < 0) {
        if (!WouldBlock(errno)) client.gone = true;
        return;
      }
      client.offset += static_cast<size_t>(n);
      if (client.offset < line.size()) continue;
      client.queue.pop_front();
      client.offset = 0;
      ++client.sent;
    }
  }
};

LineShare::LineShare(LineShareOptions options)
    : options_(options), state_(std::make_shared<State>()) {
  // Both limits are kept at least 1: with 0, Feed's room would stay 0 and it could make no
  // progress, and Publish's drop loop could not stop.
  if (options_.maxQueuedLines == 0) options_.maxQueuedLines = 1;
  if (options_.maxLineBytes == 0) options_.maxLineBytes = 1;
}

LineShare::~LineShare() {
  {
    // `stop` is set under the lock, and the wake lets a poll that waits without timeout return;
    // Run checks `stop` both before and after its poll.
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->Wake();
  }
  if (state_->thread.joinable()) state_->thread.join();
}

bool LineShare::Listen(const ShareAddress& where, std::string& error) {
  const std::string named = where.address + ":" + std::to_string(where.port);
  auto fail = [&](const std::string& reason) {
    error = "cannot share on " + named + ": " + reason;
    return false;
  };
  // A second Listen is refused, because the pipe and the thread exist only once.
  if (state_->listener >= 0) return fail("already listening");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(where.port));
  // The range is checked again because a ShareAddress can be filled without ParseShareAddress.
  if (where.port < 0 || where.port > 65535 ||
      ::inet_pton(AF_INET, where.address.c_str(), &address.sin_addr) != 1) {
    return fail("not a dotted-decimal IPv4 address and port");
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(ErrorText(errno));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    const int saved = errno;
    ::close(fd);
    return fail(ErrorText(saved));
  }
  // Reads back the bound address, so that a request for port 0 reports the port the system chose.
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int saved = errno;
    ::close(fd);
    return fail(ErrorText(saved));
  }
  // The fields are set and the thread is started under the lock; Run's first step takes the same
  // lock, so it sees them all.
  std::lock_guard lock(state_->mutex);
  state_->listener = fd;
  state_->wakeRead = pipeFds[0];
  state_->wakeWrite = pipeFds[1];
  state_->port = ntohs(address.sin_port);
  state_->where = AddressText(address);
  state_->thread = std::thread([this] { Run(); });
  return true;
}

int LineShare::Port() const {
  std::lock_guard lock(state_->mutex);
  return state_->port;
}

std::string LineShare::Where() const {
  std::lock_guard lock(state_->mutex);
  return state_->where;
}

void LineShare::Feed(const char* bytes, size_t count) {
  std::string_view rest(bytes, count);
  while (!rest.empty()) {
    // `room` is what pending_ may still take before it reaches maxLineBytes, and only that much of
    // `rest` is searched for LF. With maxLineBytes 4, "abcdef\n" publishes "abcd" (full without
    // LF), then "ef\n". A line still without LF waits in pending_ for the next Feed.
    const size_t room = options_.maxLineBytes - pending_.size();
    const size_t lf = rest.substr(0, room).find('\n');
    if (lf == std::string_view::npos) {
      const size_t take = std::min(room, rest.size());
      pending_.append(rest.substr(0, take));
      rest.remove_prefix(take);
      if (pending_.size() < options_.maxLineBytes) return;
    } else {
      pending_.append(rest.substr(0, lf + 1));
      rest.remove_prefix(lf + 1);
    }
    Publish(pending_);
    pending_.clear();
  }
}

void LineShare::Publish(std::string_view text) {
  std::lock_guard lock(state_->mutex);
  ++state_->published;
  // `published` counts every line, even with no client; with none, no copy is made.
  if (state_->clients.empty()) return;
  auto line = std::make_shared<const std::string>(text);
  for (State::Client& client : state_->clients) {
    // Makes room before the new line is queued. With maxQueuedLines 2 and queue [A,B] with A half
    // sent, B is erased and the queue becomes [A,C]. With limit 1 and A half sent, the loop breaks
    // and the queue holds [A,C].
    while (client.queue.size() >= options_.maxQueuedLines) {
      // A line already begun is finished, so the client never sees half a line.
      if (client.offset > 0) {
        if (client.queue.size() < 2) break;
        client.queue.erase(client.queue.begin() + 1);
      } else {
        client.queue.pop_front();
      }
      ++client.dropped;
    }
    client.queue.push_back(line);
  }
  state_->Wake();
}

// Each round builds the pollfd array under the lock, polls without the lock and without timeout,
// then handles the results under the lock. POLLOUT is asked only of clients with queued lines, so
// an idle writable socket does not keep waking the loop.
void LineShare::Run() {
  State& s = *state_;
  std::vector<pollfd> fds;
  while (true) {
    {
      std::lock_guard lock(s.mutex);
      if (s.stop) return;
      fds.clear();
      fds.push_back({s.wakeRead, POLLIN, 0});
      fds.push_back({s.listener, POLLIN, 0});
      for (const State::Client& client : s.clients) {
        fds.push_back(
            {client.fd, static_cast<short>(POLLIN | (client.queue.empty() ? 0 : POLLOUT)), 0});
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    std::lock_guard lock(s.mutex);
    if (s.stop) return;
    // Every wake byte is drained before wakePending clears, so the next Publish writes a fresh
    // byte.
    if (fds[0].revents != 0) {
      char sink[64];
      while (::read(s.wakeRead, sink, sizeof sink) > 0) {
      }
      s.wakePending = false;
    }
    // Only this thread adds or removes clients: the first ones are those polled.
    for (size_t i = 2; i < fds.size(); ++i) {
      State::Client& client = s.clients[i - 2];
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) State::Discard(client);
      // Every client still present gets a send attempt, POLLOUT or not, so lines published during
      // the poll go out this round.
      if (!client.gone) State::Send(client);
    }
    // Removal follows the send loop because erasing shifts the positions the loop maps from `fds`.
    // A removed client's drops move into the total, so DroppedLines keeps counting them.
    for (auto it = s.clients.begin(); it != s.clients.end();) {
      if (!it->gone) {
        ++it;
        continue;
      }
      ::close(it->fd);
      s.dropped += it->dropped;
      it = s.clients.erase(it);
    }
    // Accepting last keeps new clients out of this round's index mapping.
    if (fds[1].revents != 0) s.Accept(options_);
  }
}

size_t LineShare::ClientCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->clients.size();
}

uint64_t LineShare::DroppedLines() const {
  std::lock_guard lock(state_->mutex);
  uint64_t dropped = state_->dropped;
  for (const State::Client& client : state_->clients) dropped += client.dropped;
  return dropped;
}

uint64_t LineShare::PublishedLines() const {
  std::lock_guard lock(state_->mutex);
  return state_->published;
}

uint64_t LineShare::AcceptedClients() const {
  std::lock_guard lock(state_->mutex);
  return state_->accepted;
}

std::vector<ShareClientStats> LineShare::Clients() const {
  std::lock_guard lock(state_->mutex);
  std::vector<ShareClientStats> stats;
  for (const State::Client& client : state_->clients) {
    stats.push_back({client.peer, client.sent, client.dropped, client.queue.size()});
  }
  return stats;
}

}  // namespace pelyx::link
