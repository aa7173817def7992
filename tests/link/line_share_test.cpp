// The line share against loopback clients: every client gets every line exactly, a
// client that never reads holds back nobody and its drops are counted, what clients
// send is discarded, clients that go away are removed, a port in use is refused.
#include "link/line_share.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/link/loopback_server.h"

namespace pelyx::link {
namespace {

using testing::Fd;
using testing::LoopbackServer;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 5000;

// Waits (bounded) until `condition` holds.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A client of the share on 127.0.0.1; `receiveBuffer` > 0 makes its SO_RCVBUF small.
Fd Connect(int port, int receiveBuffer = 0) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (receiveBuffer > 0) {
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Fd();
  return fd;
}

// Sends all of `data` unless the peer stops taking it for `timeoutMs`.
bool SendWithin(const Fd& fd, std::string_view data, int timeoutMs) {
  while (!data.empty()) {
    pollfd p{fd.get(), POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    const ssize_t n = ::send(fd.get(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A share listening on a free loopback port.
void StartShare(LineShare& share) {
  std::string error;
  ASSERT_TRUE(share.Listen(ShareAddress{"127.0.0.1", 0}, error)) << error;
  ASSERT_GT(share.Port(), 0);
}

std::string NumberedLine(int i) {
  return "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D," + std::to_string(i) + "*00\r\n";
}

TEST(ShareAddress, ReadsAddressAndPortOrRefusesWithAMessage) {
  struct Row {
    const char* text;
    bool ok;
    const char* address;
    int port;
  };
  const Row rows[] = {
      {"10110", true, "127.0.0.1", 10110},
      {"0.0.0.0:10110", true, "0.0.0.0", 10110},
      {"127.0.0.2:0", true, "127.0.0.2", 0},
      {"65535", true, "127.0.0.1", 65535},
      {"", false, "", 0},
      {"65536", false, "", 0},
      {"-1", false, "", 0},
      {"10110x", false, "", 0},
      {"localhost:10110", false, "", 0},
      {"1.2.3:10110", false, "", 0},
      {":10110", false, "", 0},
      {"127.0.0.1:", false, "", 0},
  };
  for (const Row& row : rows) {
    ShareAddress parsed;
    std::string error;
    EXPECT_EQ(ParseShareAddress(row.text, parsed, error), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(parsed.address, row.address) << row.text;
      EXPECT_EQ(parsed.port, row.port) << row.text;
      EXPECT_EQ(error, "") << row.text;
    } else {
      EXPECT_EQ(error.rfind("--share: ", 0), 0u) << row.text << ": " << error;
    }
  }
}

TEST(LineShare, EveryClientGetsEveryLineExactlyAsReceivedInOrder) {
  LineShare share;
  StartShare(share);
  constexpr int kClients = 6;
  std::vector<Fd> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(Connect(share.Port()));
  for (const Fd& client : clients) ASSERT_TRUE(client.valid());
  ASSERT_TRUE(WaitFor([&] { return share.ClientCount() == kClients; }));

  // Lines as a receiver may send them: CR LF, LF alone, a stray CR inside, a NUL.
  std::string stream;
  for (int i = 0; i < 300; ++i) stream += NumberedLine(i);
  stream += "$GPGGA,no cr\n";
  stream += std::string("$PTSK,odd\r\rline\0with nul\r\n", 27);
  stream += "\r\n";
  // Fed in splits that cut lines anywhere; a partial last line is kept back.
  const std::string partial = "!AIVDM,1,1,,B,unfinished";
  const std::string fed = stream + partial;
  for (size_t at = 0, step = 1; at < fed.size(); at += step, step = step % 97 + 13) {
    share.Feed(fed.substr(at, step));
  }
  for (const Fd& client : clients) {
    EXPECT_EQ(LoopbackServer::Read(client, stream.size(), kWaitMs), stream);
  }
  EXPECT_EQ(LoopbackServer::Read(clients[0], 1, 200), "") << "a partial line is kept back";
  EXPECT_EQ(share.PublishedLines(), 303u);
  EXPECT_EQ(share.DroppedLines(), 0u);
  // The rest of the partial line completes it.
  share.Feed("*00\r\n");
  for (const Fd& client : clients) {
    EXPECT_EQ(LoopbackServer::Read(client, partial.size() + 5, kWaitMs), partial + "*00\r\n");
  }
}

TEST(LineShare, AStreamWithoutLineEndsIsServedInPiecesOfTheLongestLine) {
  LineShareOptions options;
  options.maxLineBytes = 16;
  LineShare share(options);
  StartShare(share);
  Fd client = Connect(share.Port());
  ASSERT_TRUE(WaitFor([&] { return share.ClientCount() == 1; }));
  const std::string noise(40, '#');
  share.Feed(noise);
  // Two whole pieces go out; the rest waits for its line end.
  EXPECT_EQ(LoopbackServer::Read(client, 32, kWaitMs), noise.substr(0, 32));
  EXPECT_EQ(share.PublishedLines(), 2u);
  share.Feed("\r\n");
  EXPECT_EQ(LoopbackServer::Read(client, 10, kWaitMs), noise.substr(32) + "\r\n");
}

TEST(LineShare, AClientThatNeverReadsHoldsBackNobodyAndItsDropsAreCounted) {
  LineShareOptions options;
  options.maxQueuedLines = 64;
  options.sendBufferBytes = 4096;
  LineShare share(options);
  StartShare(share);
  Fd stalled = Connect(share.Port(), 4096);
  Fd reader = Connect(share.Port());
  ASSERT_TRUE(stalled.valid() && reader.valid());
  ASSERT_TRUE(WaitFor([&] { return share.ClientCount() == 2; }));

  // Batches below the bound, each read by the reader before the next: the reader keeps
  // up, the stalled client's kernel buffers fill and its queue overflows.
  constexpr int kLines = 6400;  // whole batches
  constexpr int kBatch = 32;
  std::string received;
  std::string expected;
  for (int i = 0; i < kLines; i += kBatch) {
    std::string batch;
    for (int j = i; j < i + kBatch; ++j) batch += NumberedLine(j);
    share.Feed(batch);
    expected += batch;
    received += LoopbackServer::Read(reader, expected.size() - received.size(), kWaitMs);
    ASSERT_EQ(received.size(), expected.size()) << "the reader was held back at line " << i;
  }
  EXPECT_EQ(received, expected);

  const std::vector<ShareClientStats> stats = share.Clients();
  ASSERT_EQ(stats.size(), 2u);
  const ShareClientStats& slow = stats[0].droppedLines > 0 ? stats[0] : stats[1];
  const ShareClientStats& fast = stats[0].droppedLines > 0 ? stats[1] : stats[0];
  EXPECT_EQ(fast.droppedLines, 0u);
  EXPECT_EQ(fast.sentLines, static_cast<uint64_t>(kLines));
  EXPECT_GT(slow.droppedLines, 0u);
  EXPECT_LE(slow.queuedLines, options.maxQueuedLines);
  // Every line was either sent, dropped or is still waiting.
  EXPECT_EQ(slow.sentLines + slow.droppedLines + slow.queuedLines, static_cast<uint64_t>(kLines));
  EXPECT_EQ(share.DroppedLines(), slow.droppedLines);

  // What the stalled client gets when it reads at last: whole lines, in order, the
  // newest among them; the dropped ones are simply missing.
  const std::string late = LoopbackServer::Read(stalled, 1 << 20, 300);
  ASSERT_FALSE(late.empty());
  ASSERT_EQ(late.substr(late.size() - 2), "\r\n");
  int previous = -1;
  for (size_t at = 0; at < late.size();) {
    const size_t end = late.find("\r\n", at);
    const std::string line = late.substr(at, end + 2 - at);
    const size_t comma = line.rfind(',');
    const int number = std::stoi(line.substr(comma + 1));
    ASSERT_EQ(line, NumberedLine(number));
    EXPECT_GT(number, previous);
    previous = number;
    at = end + 2;
  }
  EXPECT_EQ(previous, kLines - 1);
}

TEST(LineShare, WhatAClientSendsIsDiscarded) {
  LineShare share;
  StartShare(share);
  Fd talker = Connect(share.Port());
  Fd listener = Connect(share.Port());
  ASSERT_TRUE(WaitFor([&] { return share.ClientCount() == 2; }));
  // More than the socket buffers hold: the share must keep reading it.
  EXPECT_TRUE(SendWithin(talker, std::string(1 << 20, 'x'), kWaitMs));
  const std::string line = NumberedLine(1);
  share.Publish(line);
  EXPECT_EQ(LoopbackServer::Read(talker, line.size(), kWaitMs), line);
  EXPECT_EQ(LoopbackServer::Read(listener, line.size(), kWaitMs), line);
  // Nothing more arrives at either: the noise went nowhere.
  EXPECT_EQ(LoopbackServer::Read(listener, 1, 100), "");
  EXPECT_EQ(LoopbackServer::Read(talker, 1, 100), "");
  EXPECT_EQ(share.ClientCount(), 2u);
}

TEST(LineShare, ClientsThatGoAwayAreRemoved) {
  LineShare share;
  StartShare(share);
  Fd stays = Connect(share.Port());
  Fd closes = Connect(share.Port());
  Fd resets = Connect(share.Port(), 4096);
  ASSERT_TRUE(WaitFor([&] { return share.ClientCount() == 3; }));
  // Unsent lines waiting for the one that resets.
  for (int i = 0; i < 2000; ++i) share.Publish(NumberedLine(i));
  closes.Close();
  LoopbackServer::Reset(resets);
  EXPECT_TRUE(WaitFor([&] { return share.ClientCount() == 1; })) << share.ClientCount();
  std::string all;
  for (int i = 0; i < 2000; ++i) all += NumberedLine(i);
  EXPECT_EQ(LoopbackServer::Read(stays, all.size(), kWaitMs), all);
  share.Publish("after\r\n");
  EXPECT_EQ(LoopbackServer::Read(stays, 7, kWaitMs), "after\r\n");
  EXPECT_EQ(share.AcceptedClients(), 3u);
}

TEST(LineShare, APortInUseIsRefusedNamingTheAddress) {
  LineShare first;
  StartShare(first);
  LineShare second;
  std::string error;
  EXPECT_FALSE(second.Listen(ShareAddress{"127.0.0.1", first.Port()}, error));
  EXPECT_EQ(error, "cannot share on 127.0.0.1:" + std::to_string(first.Port()) +
                       ": address already in use");
  EXPECT_EQ(second.Port(), 0);
  // Lines fed to a share that does not listen go nowhere, harmlessly.
  second.Feed("$GPGGA\r\n");
  EXPECT_EQ(second.ClientCount(), 0u);
}

}  // namespace
}  // namespace pelyx::link
