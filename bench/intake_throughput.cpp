// pelyx-bench-intake CORPUS [PASSES]: the sentence codec alone (line assembly, decoding,
// store merge), then the whole receive path of a receiver connection (the same with the
// AIS stage: assembly, de-armouring, message decoder, target table, reception counters;
// no output) over a corpus read into memory, fed in 64 KiB chunks. Prints the best of
// PASSES runs (default 5) in lines per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "codec/clock.h"
#include "codec/intake.h"
#include "codec/stores.h"
#include "receiver/receiver_core.h"

namespace {

// Counts the lines that reached the intake and those that decoded.
class Tally : public pelyx::LineConsumer {
 public:
  explicit Tally(const pelyx::SentenceIntake*& intake) : intake_(intake) {}
  void TakeLine(std::string_view) override {
    ++lines;
    decoded += intake_->LastDecoded() ? 1 : 0;
  }
  long lines = 0;
  long decoded = 0;

 private:
  const pelyx::SentenceIntake*& intake_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: pelyx-bench-intake CORPUS [PASSES]\n", stderr);
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pelyx-bench-intake: cannot open %s\n", argv[1]);
    return 2;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  constexpr size_t kChunk = 64 * 1024;

  for (bool withAis : {false, true}) {
    double best = 1e300;
    long decoded = 0;
    int targets = 0;
    for (int pass = 0; pass < passes; ++pass) {
      const pelyx::SentenceIntake* intake = nullptr;
      Tally tally(intake);
      // The codec alone: one line assembler and the intake without an AIS stage.
      auto stores = std::make_unique<pelyx::DataStores>();
      pelyx::SentenceIntake codecIntake(*stores);
      pelyx::LineAssembler assembler;
      assembler.AddConsumer(&codecIntake);
      assembler.AddConsumer(&tally);
      // The receiver's receive path.
      pelyx::SystemClock clock;
      auto core = std::make_unique<pelyx::receiver::ReceiverCore>(clock);
      core->AddLineConsumer(&tally);
      intake = withAis ? &core->Intake() : &codecIntake;
      auto start = std::chrono::steady_clock::now();
      for (size_t at = 0; at < text.size(); at += kChunk) {
        const size_t n = std::min(kChunk, text.size() - at);
        if (withAis) {
          core->Receive(pelyx::receiver::Link::kSerial, text.data() + at, n);
        } else {
          assembler.Feed(text.data() + at, n);
        }
      }
      std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      best = std::min(best, elapsed.count());
      decoded = tally.decoded;
      targets = core->Targets().count() - 1;
    }
    std::printf(
        "intake%s: %ld lines (%ld decoded), %.1f MB, best of %d: %.3f s, %.0f lines/s, "
        "%.0f MB/s",
        withAis ? " + AIS" : "", lines, decoded, static_cast<double>(text.size()) / 1e6, passes,
        best, static_cast<double>(lines) / best, static_cast<double>(text.size()) / 1e6 / best);
    if (withAis) std::printf(", %d stations", targets);
    std::printf("\n");
  }
  return 0;
}
