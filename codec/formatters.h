// The formatter registry: one row per formatter the codec knows, holding everything
// the codec does with it (the comma counts and parser of the decoder, the store group
// and merge, the fill from the stores, the composer). The decoder finds a sentence's
// row once; the merge, the fill and the composer take the row from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/fields.h"
#include "codec/records.h"

namespace pelyx {

struct DataStores;

using ParseFn = bool (*)(char* text, const FieldLayout& fields, SentenceRecord& record);
using MergeFn = void (*)(const SentenceRecord& record, DataStores& stores);
using FillFn = void (*)(SentenceRecord& record, const DataStores& stores);
// Writes the sentence without checksum; returns what snprintf returns for it.
using ComposeFn = int (*)(const SentenceRecord& record, char* out, size_t size);

// A `commaCounts` of 0: the parser checks its own fields.
inline constexpr uint64_t kUncountedCommas = 0;

struct FormatterRow {
  char formatter[4];     // "GGA", "Smg", "Q"; NUL-padded
  uint64_t commaCounts;  // bit n set: a sentence with n commas goes to the parser
  ParseFn parse;
  int group;          // FormatterGroupId; kGroupNone has no store
  MergeFn merge;      // null for the formatters without a store
  FillFn fill;        // null where a caller prepares the record itself
  ComposeFn compose;  // null for the formatters the codec never sends
};

// The row of `formatter`: its first three characters, stopping at a NUL, compared
// exactly (case-sensitive). Null for a formatter the codec does not know.
[[nodiscard]] const FormatterRow* FindFormatter(const char* formatter);

// Every row, most frequent formatters first.
[[nodiscard]] std::span<const FormatterRow> FormatterRows();

}  // namespace pelyx
