// Word-at-a-time scans over short texts: eight bytes per step, loaded with memcpy (any
// alignment, either byte order), the rest byte by byte. Each scan reads only the bytes
// of [begin, end).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelyx::scan {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

inline uint64_t Load(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of `word` in the opposite order.
inline uint64_t ByteSwap(uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_bswap64(word);
#else
  uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, word >>= 8) swapped = swapped << 8 | (word & 0xFF);
  return swapped;
#endif
}

// A word loaded from (or to be stored to) memory in big-endian byte order, as the
// number it stands for (or back): the bytes reversed on a little-endian machine.
inline uint64_t BigEndian(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return ByteSwap(word);
  return word;
}

// A word loaded with p[0] in the lowest byte whatever the byte order, for scans that
// turn a marked byte into its position (FirstMarked).
inline uint64_t LoadLittle(const char* p) {
  const uint64_t word = Load(p);
  if constexpr (std::endian::native == std::endian::big) return ByteSwap(word);
  return word;
}

// The high bit of every byte of `word` that equals `c`, nothing else (exact: a byte
// next to a match never shows as one).
constexpr uint64_t BytesEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Copies `n` bytes with eight-byte moves, the last one overlapping the one before. For
// the short texts of a line, cheaper than the block-move instructions a compiler may
// pick for a copy whose size it knows to be small.
inline void CopyShort(char* dst, const char* src, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    return;
  }
  for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(dst + i, src + i, 8);
  std::memcpy(dst + n - 8, src + n - 8, 8);
}

// Sets `n` (at least 8) bytes to zero the same way.
inline void ZeroShort(uint8_t* dst, size_t n) {
  for (size_t i = 0; i + 8 < n; i += 8) std::memset(dst + i, 0, 8);
  std::memset(dst + n - 8, 0, 8);
}

// The XOR of every byte.
inline uint8_t XorBytes(const char* begin, const char* end) {
#if defined(__SSE2__)
  if (end - begin >= 16) {
    auto load = [](const char* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i acc = _mm_setzero_si128();
    const char* p = begin;
    for (; end - p >= 16; p += 16) acc = _mm_xor_si128(acc, load(p));
    if (p < end) {
      // The last bytes with the block that ends the text, the bytes already taken
      // masked out: from kKeep + rest on, the last `rest` of sixteen bytes are set.
      static constexpr char kKeep[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                         0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
      acc = _mm_xor_si128(acc, _mm_and_si128(load(end - 16), load(kKeep + (end - p))));
    }
    acc = _mm_xor_si128(acc, _mm_srli_si128(acc, 8));
    acc = _mm_xor_si128(acc, _mm_srli_si128(acc, 4));
    acc = _mm_xor_si128(acc, _mm_srli_si128(acc, 2));
    acc = _mm_xor_si128(acc, _mm_srli_si128(acc, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(acc));
  }
#endif
  uint64_t acc = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) acc ^= Load(p);
  if (p < end && end - begin >= 8) {
    // The last bytes with the word that ends the text, shifted down to them alone (the
    // order of the bytes in `acc` does not matter to the folding below).
    acc ^= LoadLittle(end - 8) >> (8 * (8 - (end - p)));
    p = end;
  }
  acc ^= acc >> 32;
  acc ^= acc >> 16;
  acc ^= acc >> 8;
  auto x = static_cast<uint8_t>(acc);
  for (; p < end; ++p) x ^= static_cast<uint8_t>(*p);
  return x;
}

// How many bytes of a BytesEqual() result are marked.
constexpr size_t CountMarked(uint64_t marks) {
  // One per marked byte, summed into the top byte (at most 8: no carry).
  return static_cast<size_t>(((marks >> 7) * kOnes) >> 56);
}

// The position (0 to 7) of the first marked byte of a BytesEqual() result on a
// LoadLittle() word; `marks` is not 0.
constexpr size_t FirstMarked(uint64_t marks) {
  return static_cast<size_t>(std::countr_zero(marks)) / 8;
}

// How many bytes equal `c`.
inline size_t CountByte(const char* begin, const char* end, char c) {
  size_t n = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) n += CountMarked(BytesEqual(Load(p), c));
  for (; p < end; ++p) n += *p == c;
  return n;
}

// True when some byte equals `a` or `b`.
inline bool ContainsEither(const char* begin, const char* end, char a, char b) {
  const char* p = begin;
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i byteA = _mm_set1_epi8(a);
    const __m128i byteB = _mm_set1_epi8(b);
    auto found = [&](const char* at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_movemask_epi8(
                 _mm_or_si128(_mm_cmpeq_epi8(block, byteA), _mm_cmpeq_epi8(block, byteB))) != 0;
    };
    for (; end - p >= 16; p += 16) {
      if (found(p)) return true;
    }
    // The last bytes with the block that ends the text.
    return p < end && found(end - 16);
  }
#endif
  for (; end - p >= 8; p += 8) {
    const uint64_t word = Load(p);
    if ((BytesEqual(word, a) | BytesEqual(word, b)) != 0) return true;
  }
  for (; p < end; ++p) {
    if (*p == a || *p == b) return true;
  }
  return false;
}

// How many bytes `first` are directly followed by `second1` or `second2`.
inline size_t CountPairs(const char* begin, const char* end, char first, char second1,
                         char second2) {
  size_t n = 0;
  const char* p = begin;
  // Byte k of the word at p + 1 follows byte k of the word at p.
  for (; end - p >= 9; p += 8) {
    const uint64_t next = Load(p + 1);
    n += CountMarked(BytesEqual(Load(p), first) &
                     (BytesEqual(next, second1) | BytesEqual(next, second2)));
  }
  for (; end - p >= 2; ++p) n += p[0] == first && (p[1] == second1 || p[1] == second2);
  return n;
}

// A set of positions 0 to 127 in a text: bit i stands for byte i.
__extension__ typedef unsigned __int128 Positions;

// The lowest position of a non-empty set.
inline size_t FirstPosition(Positions set) {
  const auto low = static_cast<uint64_t>(set);
  return low != 0 ? static_cast<size_t>(std::countr_zero(low))
                  : 64 + static_cast<size_t>(std::countr_zero(static_cast<uint64_t>(set >> 64)));
}

// The highest position of a non-empty set.
inline size_t LastPosition(Positions set) {
  const auto high = static_cast<uint64_t>(set >> 64);
  return high != 0 ? 127 - static_cast<size_t>(std::countl_zero(high))
                   : 63 - static_cast<size_t>(std::countl_zero(static_cast<uint64_t>(set)));
}

// How many positions a set holds. Bit arithmetic: without a population-count
// instruction (not in the base x86-64 set), std::popcount is a library call.
inline size_t CountPositions(Positions set) {
  auto pairs = [](uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;  // per byte, at most 8
  };
  const uint64_t bytes =
      pairs(static_cast<uint64_t>(set)) + pairs(static_cast<uint64_t>(set >> 64));
  return static_cast<size_t>((bytes * kOnes) >> 56);
}

// One bit per byte of a BytesEqual() result on a LoadLittle() word: bit i for byte i.
constexpr uint64_t PackMarks(uint64_t marks) {
  // Byte i's bit (at 8i + 7 before the shift) lands on bit 56 + i of the product; no
  // two products share a bit, so nothing carries.
  return ((marks >> 7) * 0x0102040810204080u) >> 56;
}

// The positions of the bytes of text[0, length) (length at most 128) that equal `a`,
// and of those that equal `a` or `b`; eight bytes a step. Reads only the text.
inline void MarkTwoByWords(const char* text, size_t length, char a, char b, Positions& onlyA,
                           Positions& either) {
  onlyA = 0;
  either = 0;
  auto mark = [&](size_t at) {
    const uint64_t word = LoadLittle(text + at);
    const uint64_t isA = BytesEqual(word, a);
    onlyA |= static_cast<Positions>(PackMarks(isA)) << at;
    either |= static_cast<Positions>(PackMarks(isA | BytesEqual(word, b))) << at;
  };
  if (length < 8) {
    for (size_t i = 0; i < length; ++i) {
      onlyA |= static_cast<Positions>(text[i] == a) << i;
      either |= static_cast<Positions>(text[i] == a || text[i] == b) << i;
    }
    return;
  }
  size_t i = 0;
  for (; i + 8 <= length; i += 8) mark(i);
  // The last bytes with the word that ends the text: marking a byte twice changes nothing.
  if (i < length) mark(length - 8);
}

// The same, sixteen bytes a step where the processor has the instructions for it.
inline void MarkTwo(const char* text, size_t length, char a, char b, Positions& onlyA,
                    Positions& either) {
#if defined(__SSE2__)
  if (length >= 16) {
    const __m128i byteA = _mm_set1_epi8(a);
    const __m128i byteB = _mm_set1_epi8(b);
    uint64_t marksA;
    uint64_t marksEither;
    auto mark = [&](size_t at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      const __m128i isA = _mm_cmpeq_epi8(block, byteA);
      marksA = static_cast<uint32_t>(_mm_movemask_epi8(isA));
      marksEither =
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(isA, _mm_cmpeq_epi8(block, byteB))));
    };
    // Gathered in 64-bit halves: a variable shift of 128 bits costs several instructions.
    uint64_t half[2][2] = {{0, 0}, {0, 0}};  // [low, high][onlyA, either]
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
      mark(i);
      const size_t h = i / 64;
      half[h][0] |= marksA << (i % 64);
      half[h][1] |= marksEither << (i % 64);
    }
    onlyA = static_cast<Positions>(half[1][0]) << 64 | half[0][0];
    either = static_cast<Positions>(half[1][1]) << 64 | half[0][1];
    // The last bytes with the block that ends the text: marking a byte twice changes
    // nothing.
    if (i < length) {
      mark(length - 16);
      onlyA |= static_cast<Positions>(marksA) << (length - 16);
      either |= static_cast<Positions>(marksEither) << (length - 16);
    }
    return;
  }
#endif
  MarkTwoByWords(text, length, a, b, onlyA, either);
}

}  // namespace pelyx::scan
