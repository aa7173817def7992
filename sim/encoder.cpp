/*
 * Turns message fields into the six-bit armoured text of AIS payloads and wraps that text into
 * checksummed sentences. PayloadEncoder appends fields as bits, most significant first. Armour()
 * packs those bits six at a time into characters and counts the fill bits. Encapsulate() then
 * splits the characters across numbered sentences, and only the last one carries the fill count.
 */
#include "sim/encoder.h"

#include <cstdio>

namespace pelyx::sim {

namespace {

constexpr int kMaxSentences = 9;

// XOR of every character after the leading '!' (index 0 is skipped), written as two upper-case hex
// digits after '*' and followed by CR LF. Example: a body of "!A" gives 0x41 and ends in
// "*41\r\n".
std::string WithChecksum(const std::string& body) {
  unsigned x = 0;
  for (size_t i = 1; i < body.size(); ++i) x ^= static_cast<unsigned char>(body[i]);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x & 0xFFu);
  return body + tail;
}

}  // namespace

char ArmourCharacter(unsigned value) {
  value &= 0x3Fu;
  // Values 0 to 39 map to '0' to 'W' (0+48, 39+48); 40 to 63 skip eight characters and land on '`'
  // to 'w' (40+56, 63+56).
  return static_cast<char>(value < 40 ? value + 48 : value + 56);
}

unsigned SixBitCode(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Example: 'a' is first made 'A' and gives 1, '@' gives 0, ' ' gives 32, and '~' falls through
  // to '?', which is 63.
  if (c >= '@' && c <= '_') return static_cast<unsigned>(c - '@');
  if (c >= ' ' && c <= '?') return static_cast<unsigned>(c);
  return static_cast<unsigned>('?');
}

PayloadEncoder& PayloadEncoder::Unsigned(uint32_t value, int width) {
  // Emits bit width-1 down to bit 0. Positions 32 and up are pushed as 0 instead of being shifted,
  // so widths above 32 pad with leading zeros, and a width of 0 or less adds nothing. Example:
  // Unsigned(5, 4) pushes 0,1,0,1.
  for (int i = width - 1; i >= 0; --i) bits_.push_back(i < 32 && ((value >> i) & 1u) != 0);
  return *this;
}

PayloadEncoder& PayloadEncoder::Signed(int32_t value, int width) {
  // The cast keeps the two's-complement pattern and Unsigned keeps its low bits: -1 with width 8
  // gives eight ones.
  return Unsigned(static_cast<uint32_t>(value), width);
}

PayloadEncoder& PayloadEncoder::Text(std::string_view text, int chars) {
  for (int i = 0; i < chars; ++i) {
    const size_t at = static_cast<size_t>(i);
    // Past the end of the text the code 0 is written, which is '@' in six-bit text.
    Unsigned(at < text.size() ? SixBitCode(text[at]) : 0u, 6);
  }
  return *this;
}

ArmouredPayload PayloadEncoder::Armour() const {
  ArmouredPayload out;
  // Bits needed to reach a multiple of six. Example: 170 bits give 170 % 6 = 2, so 4 fill bits and
  // 29 characters; 168 bits give 0.
  out.fillBits = static_cast<int>((6 - bits_.size() % 6) % 6);
  out.text.reserve((bits_.size() + 5) / 6);
  for (size_t i = 0; i < bits_.size(); i += 6) {
    unsigned v = 0;
    // Positions past the last bit read as 0, padding the final group.
    for (size_t k = i; k < i + 6; ++k) v = v << 1 | (k < bits_.size() && bits_[k] ? 1u : 0u);
    out.text.push_back(ArmourCharacter(v));
  }
  return out;
}

std::vector<std::string> Encapsulate(const ArmouredPayload& payload, const Encapsulation& how) {
  std::vector<std::string> sentences;
  // A zero width would otherwise divide by zero below.
  if (how.maxTextPerSentence == 0) return sentences;
  const size_t per = how.maxTextPerSentence;
  const size_t length = payload.text.size();
  // An empty payload still gets one sentence with an empty text field. Example: 100 characters at
  // 60 per sentence give 2 sentences.
  const size_t total = length == 0 ? 1 : (length + per - 1) / per;
  if (total > kMaxSentences) return sentences;

  std::string sequence;
  // Any other id, -1 included, leaves the field empty.
  if (how.sequenceId >= 0 && how.sequenceId <= 9)
    sequence.push_back(static_cast<char>('0' + how.sequenceId));
  std::string channel;
  if (how.channel != 0) channel.push_back(how.channel);

  for (size_t n = 1; n <= total; ++n) {
    const size_t from = (n - 1) * per;
    // substr clamps to what is left: with 100 characters at 60 per sentence, sentence 2 takes
    // characters 60 to 99.
    const std::string_view text = std::string_view(payload.text).substr(from, per);
    // Only the last sentence carries the payload's fill bits.
    const int fill = n == total ? payload.fillBits : 0;
    std::string body = "!";
    body.append(how.talker).append(how.formatter);
    body.append(",").append(std::to_string(total));
    body.append(",").append(std::to_string(n));
    body.append(",").append(sequence);
    body.append(",").append(channel);
    body.append(",").append(text);
    body.append(",").append(std::to_string(fill));
    sentences.push_back(WithChecksum(body));
  }
  return sentences;
}

}  // namespace pelyx::sim
