/*
 * Serves a simulated receiver over a pseudo-terminal and TCP connections from one poll loop. Each
 * round of Run closes aged links, erases closed ones and rechecks an absent pseudo-terminal. It
 * then advances the receiver and appends its output to every present link's queue before polling
 * the wake pipe, the listener and the links, which feed received lines back to the receiver. Links
 * share one vector: CloseLink only marks a link closed, and DropClosedLinks erases it later and
 * makes a replacement pseudo-terminal when one was requested. Open must succeed before Run.
 */
#include "sim/host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pelyx::sim {

namespace {

constexpr Millis kMaxPollWait = 100;  // also how often an absent pty is looked at again
constexpr size_t kMaxReceivedLine = 256;

// Reads errno, so it must be called before anything else can change it.
std::string Failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // Also marks the descriptor close-on-exec, replacing its descriptor flags.
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

Host::Host(Receiver& receiver, HostOptions options)
    : receiver_(receiver), options_(std::move(options)), start_(std::chrono::steady_clock::now()) {}

Host::~Host() {
  // CloseLink also removes the symlink when the pseudo-terminal made one.
  for (Link& link : links_) CloseLink(link);
  if (listener_ >= 0) close(listener_);
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

Millis Host::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void Host::RequestStop() {
  // The byte in the pipe wakes a poll that is waiting. The pipe is non-blocking, so when it is
  // full the write fails and is ignored, since unread bytes are already there to wake the loop.
  stop_.store(true);
  if (wakeWrite_ >= 0) {
    const char c = 'x';
    [[maybe_unused]] ssize_t n = write(wakeWrite_, &c, 1);
  }
}

bool Host::Open(std::string& error) {
  int wake[2];
  if (pipe(wake) != 0) {
    error = Failure("pipe");
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // Both ends are non-blocking: RequestStop's write cannot block, and Run's drain loop ends when
  // the pipe is empty.
  if (!SetNonBlocking(wakeRead_) || !SetNonBlocking(wakeWrite_)) {
    error = Failure("pipe");
    return false;
  }

  if (options_.pty) {
    if (!OpenPty(error)) return false;
    // ptyPath_ keeps the first device; currentPtyPath_ moves on when a replacement is made.
    ptyPath_ = currentPtyPath_;
  }

  if (options_.tcp) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0 || !SetNonBlocking(listener_)) {
      error = Failure("socket");
      return false;
    }
    const int yes = 1;
    // Lets a fixed port be bound again right after an earlier run; the result is not checked.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(options_.tcpPort));
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0) {
      error = Failure("127.0.0.1");
      return false;
    }
    socklen_t length = sizeof address;
    // With port 0 the kernel chooses the port, and reading the bound address back gives the real
    // one for TcpPort().
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    tcpPort_ = ntohs(address.sin_port);
  }
  // Now() counts from here, so the receiver's clock starts once the links exist.
  start_ = std::chrono::steady_clock::now();
  return true;
}

bool Host::OpenPty(std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    error = Failure("posix_openpt");
    return false;
  }
  // The link is recorded before the rest of the setup, so if a later step fails its descriptor is
  // still closed by CloseLink from the destructor. present starts false until someone opens the
  // device side.
  Link link;
  link.fd = master;
  link.pty = true;
  link.present = false;
  links_.push_back(link);
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
      !SetNonBlocking(master)) {
    error = Failure("pseudo-terminal");
    return false;
  }
  currentPtyPath_ = name;
  // Raw mode on the device side, so that nothing is echoed or translated; the setting
  // stays with the pseudo-terminal when the device is closed and opened again.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    error = Failure(name);
    return false;
  }
  termios t{};
  bool raw = tcgetattr(slave, &t) == 0;
  if (raw) {
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    raw = tcsetattr(slave, TCSANOW, &t) == 0;
  }
  if (!raw) error = Failure("tcsetattr");
  close(slave);
  if (!raw) return false;
  if (!options_.ptyLink.empty()) {
    struct stat st {};
    // Only an existing symlink is removed; any other file at that path stays, and symlink() then
    // fails with an error.
    if (lstat(options_.ptyLink.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      unlink(options_.ptyLink.c_str());
    }
    if (symlink(name, options_.ptyLink.c_str()) != 0) {
      error = Failure(options_.ptyLink.c_str());
      return false;
    }
    // linkMade_ lets CloseLink remove only a symlink this host created.
    linkMade_ = true;
  }
  return true;
}

void Host::Run(Millis duration) {
  // A negative duration never reaches a deadline.
  const Millis deadline = duration >= 0 ? Now() + duration : INT64_MAX;
  std::vector<pollfd> fds;
  std::vector<size_t> owners;  // link index of fds[i], or SIZE_MAX
  while (!stop_.load()) {
    Millis now = Now();
    if (now >= deadline) break;

    for (Link& link : links_) {
      // The pseudo-terminal's opened field stays 0, so its age counts from Open().
      if (link.fd >= 0 && options_.closeAfter > 0 && now - link.opened >= options_.closeAfter) {
        CloseLink(link);
      }
    }
    // Closing only sets fd to -1; erasing waits until here so the references held in the loops
    // above stay valid.
    DropClosedLinks();
    // Example: a pseudo-terminal closed by closeAfter with no TCP listener ends Run.
    if (links_.empty() && listener_ < 0) break;
    for (Link& link : links_) {
      // An absent pseudo-terminal is left out of the poll below, so its presence is checked here
      // once per round, at most kMaxPollWait apart.
      if (link.pty && !link.present) CheckPtyPresence(link);
    }

    receiver_.Advance(now);
    const std::string out = receiver_.TakeOutput();
    // The receiver restarted (a command was handled since the last round): a bridge
    // that drops its connections then closes each once the announcement is out, and a
    // pseudo-terminal in use hangs up then, as the device of a receiver on USB goes away
    // while it restarts.
    const int restarts = receiver_.Counters().restarts;
    // restartsSeen_ starts at 0 and follows the counter each round, so any change triggers this
    // once. A pseudo-terminal nobody has open is neither hung up nor replaced.
    if (restarts != restartsSeen_ && options_.closeOnRestart) {
      for (Link& link : links_) {
        if (link.pty && !link.present) continue;
        link.closeWhenWritten = true;
        link.replaceWhenClosed = link.pty;
      }
    }
    restartsSeen_ = restarts;
    for (Link& link : links_) {
      // Output produced while a pseudo-terminal is absent is not queued for it.
      if (!link.present || out.empty()) continue;
      // A chunk that would take the queue past maxQueued is dropped whole for this link, while
      // what is already queued is still written.
      if (link.out.size() + out.size() <= options_.maxQueued) link.out += out;
      WriteLink(link);
    }
    for (Link& link : links_) {
      // Catches flagged links that had nothing to write this round, which the loop above skipped.
      if (link.closeWhenWritten && link.out.empty()) CloseLink(link);
    }
    DropClosedLinks();

    fds.clear();
    owners.clear();
    // Entry 0 is always the wake pipe. owners tags it SIZE_MAX and the listener SIZE_MAX - 1, and
    // every other entry holds an index into links_.
    fds.push_back({wakeRead_, POLLIN, 0});
    owners.push_back(SIZE_MAX);
    if (listener_ >= 0) {
      fds.push_back({listener_, POLLIN, 0});
      owners.push_back(SIZE_MAX - 1);
    }
    for (size_t i = 0; i < links_.size(); ++i) {
      if (!links_[i].present) continue;
      // POLLOUT is asked for only while output is queued, so an idle writable socket does not wake
      // poll.
      const short events = static_cast<short>(POLLIN | (links_[i].out.empty() ? 0 : POLLOUT));
      fds.push_back({links_[i].fd, events, 0});
      owners.push_back(i);
    }
    // Sleeps until the receiver's next event or the deadline, but never longer than kMaxPollWait:
    // an event 30 ms away waits 30 ms, and one 5 s away waits 100 ms.
    Millis wait = std::min(receiver_.NextEventTime(now), deadline) - now;
    wait = std::clamp<Millis>(wait, 0, kMaxPollWait);
    if (poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0) {
      // A signal interrupts poll; the loop restarts and sees stop_.
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < fds.size(); ++k) {
      const short revents = fds[k].revents;
      if (revents == 0) continue;
      if (owners[k] == SIZE_MAX) {
        char drain[64];
        // Empties the pipe so the next poll blocks again.
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
      } else if (owners[k] == SIZE_MAX - 1) {
        Accept();
      } else {
        // Accept only appends to links_ and nothing erases during this loop, so the recorded
        // indices still name the same links.
        Link& link = links_[owners[k]];
        // A link already closed is skipped.
        if (link.fd < 0) continue;
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadLink(link);
        // Writes only if the read did not close the link or mark the pseudo-terminal absent.
        if (link.fd >= 0 && link.present && (revents & POLLOUT) != 0) WriteLink(link);
      }
    }
  }
}

void Host::DropClosedLinks() {
  std::erase_if(links_, [](const Link& link) { return link.fd < 0; });
  if (!replacePty_) return;
  // The device comes back as a new pseudo-terminal, behind the same symlink.
  replacePty_ = false;
  std::string error;
  // OpenPty appends the new link and remakes the symlink. On failure, the half-made link it may
  // have appended is closed and erased, and the error text is dropped.
  if (OpenPty(error)) return;
  for (Link& link : links_) {
    if (link.pty) CloseLink(link);
  }
  std::erase_if(links_, [](const Link& link) { return link.fd < 0; });
}

void Host::Accept() {
  for (;;) {
    // The listener is non-blocking, so the loop takes every pending connection and ends when
    // accept fails, normally with EAGAIN.
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    // A connection that cannot be made non-blocking is closed and not counted.
    if (!SetNonBlocking(fd)) {
      close(fd);
      continue;
    }
    Link link;
    link.fd = fd;
    // Starts the closeAfter clock for this connection.
    link.opened = Now();
    links_.push_back(link);
    // Atomic so that ConnectionsAccepted can be read from another thread.
    accepted_.fetch_add(1);
  }
}

void Host::ReadLink(Link& link) {
  char buffer[4096];
  // Reads until the descriptor would block; link.in carries a partial line over from one read to
  // the next.
  for (;;) {
    const ssize_t n = read(link.fd, buffer, sizeof buffer);
    if (n > 0) {
      const Millis now = Now();
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c == '\n') {
          // Lines of up to kMaxReceivedLine characters reach the receiver, any carriage return
          // included. A longer line stops growing at 257 characters and is discarded here. All
          // lines of one read share the same timestamp.
          if (link.in.size() <= kMaxReceivedLine) receiver_.HandleLine(link.in, now);
          link.in.clear();
          // Checked after each handled line. The request's answer only reaches links through
          // TakeOutput in the next round of Run, so closing now means it is never written. No
          // replacement follows unless a restart flagged one.
          if (link.pty && options_.hangUpOnRequest > 0 &&
              receiver_.Counters().productInfoRequests >= options_.hangUpOnRequest) {
            // The device goes away as a network serial server's terminal does; the
            // answer to this request is never sent.
            CloseLink(link);
            return;
          }
        } else if (link.in.size() <= kMaxReceivedLine) {
          link.in.push_back(c);  // a line longer than kMaxReceivedLine is dropped whole
        }
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0 && errno == EINTR) continue;
    // Reached on end of file (n == 0) or on a hard error.
    if (link.pty) {
      // EIO: nobody has the device open any more.
      link.present = false;
      link.out.clear();
      link.in.clear();
      FlushPtyInput();
    } else {
      CloseLink(link);
    }
    return;
  }
}

void Host::WriteLink(Link& link) {
  // A link flagged to close with nothing left is closed at once.
  if (link.closeWhenWritten && link.out.empty()) {
    CloseLink(link);
    return;
  }
  while (!link.out.empty()) {
    const ssize_t n = link.pty ? write(link.fd, link.out.data(), link.out.size())
                               : send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      // onWritten sees exactly the bytes this call took, before they are erased from the queue.
      if (options_.onWritten)
        options_.onWritten(std::string_view(link.out).substr(0, static_cast<size_t>(n)));
      link.out.erase(0, static_cast<size_t>(n));
      if (link.out.empty() && link.closeWhenWritten) CloseLink(link);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0 && errno == EINTR) continue;
    // Also reached when a write returns 0. A pseudo-terminal stays open and is only marked absent,
    // dropping its queue; a socket is closed.
    if (link.pty) {
      link.present = false;
      link.out.clear();
      FlushPtyInput();
    } else {
      CloseLink(link);
    }
    return;
  }
}

void Host::CheckPtyPresence(Link& link) {
  pollfd p{link.fd, POLLIN, 0};
  // A master reports POLLHUP while no process has the device side open, so its absence marks the
  // device as present; a failing poll leaves present unchanged.
  if (poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0) link.present = true;
}

void Host::FlushPtyInput() {
  // What the device side left unread would greet the next program that opens it.
  const int fd = open(currentPtyPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // If the device cannot be opened, nothing is flushed.
  if (fd < 0) return;
  tcflush(fd, TCIFLUSH);
  close(fd);
}

void Host::CloseLink(Link& link) {
  // A second call on the same link does nothing.
  if (link.fd < 0) return;
  // The name goes first, so whoever sees the hang-up finds the link gone as well.
  if (link.pty && linkMade_) {
    unlink(options_.ptyLink.c_str());
    linkMade_ = false;
  }
  close(link.fd);
  link.fd = -1;
  // The replacement is made later, in DropClosedLinks, after this link has been erased.
  if (link.pty && link.replaceWhenClosed) replacePty_ = true;
}

}  // namespace pelyx::sim
