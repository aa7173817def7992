// A small JSON Lines writer: appends to one growing text buffer and writes it out in
// large blocks.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace pelyx::tools {

// Appends `text` as a JSON string. Every input gives valid JSON, binary garbage
// included: '"' and '\' are escaped, control characters (below 0x20 and 0x7F) and
// bytes above 0x7F are written as \u00XX (a byte is taken as the code point of the
// same value), everything else is copied.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the shortest text that reads back to the same 32-bit float, fixed or
// scientific, whichever is shorter (0.1f gives "0.1", 91.0f "91", -100000.0f "-1e+05").
// JSON has no NaN or infinity, so a non-finite value gives null.
void AppendJsonFloat(std::string& out, float value);

void AppendJsonInt(std::string& out, int64_t value);
// Appends `value` rounded to `decimals` places, without trailing zeros ("12.5", "3");
// null when not finite.
void AppendJsonDecimal(std::string& out, double value, int decimals);
void AppendJsonUint(std::string& out, uint64_t value);

// The same texts written at `out`, which has room for the longest: kMaxJsonNumber
// characters for a number, JsonStringRoom(text.size()) for a string. Each returns the end
// of what it wrote.
inline constexpr size_t kMaxJsonNumber = 32;
constexpr size_t JsonStringRoom(size_t size) {
  return 6 * size + 2;
}
char* WriteJsonString(char* out, std::string_view text);
char* WriteJsonFloat(char* out, float value);
char* WriteJsonInt(char* out, int64_t value);
inline char* WriteJsonUint(char* out, uint64_t value) {
  // Most fields are flags and small counts.
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

// Builds JSON values into a buffer, placing the commas itself. The caller keeps the
// nesting right: every Key() inside an object is followed by exactly one value. Each
// value is written straight into the buffer, which grows only when a value would not
// fit.
class JsonWriter {
 public:
  // The buffer is written out by FlushIfFull() once it holds this many bytes.
  static constexpr size_t kBlockSize = 1 << 20;

  JsonWriter() { Grow(kBlockSize + 4096); }

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // An object key; `key` is written as given, so it must need no escaping.
  void Key(std::string_view key) {
    char* w = Room(key.size() + 4);
    if (needComma_) *w++ = ',';
    *w++ = '"';
    std::memcpy(w, key.data(), key.size());
    w += key.size();
    *w++ = '"';
    *w++ = ':';
    Commit(w);
    needComma_ = false;
  }

  void String(std::string_view text) {
    char* w = Separate(JsonStringRoom(text.size()));
    Commit(WriteJsonString(w, text));
  }
  // A one-character string; "" for NUL.
  void Char(char c) { String(c == '\0' ? std::string_view() : std::string_view(&c, 1)); }
  void Int(int64_t value) { Commit(WriteJsonInt(Separate(kMaxJsonNumber), value)); }
  void Uint(uint64_t value) { Commit(WriteJsonUint(Separate(kMaxJsonNumber), value)); }
  void Float(float value) { Commit(WriteJsonFloat(Separate(kMaxJsonNumber), value)); }
  // `value` rounded to `decimals` places (AppendJsonDecimal).
  void Decimal(double value, int decimals) {
    std::string text;
    AppendJsonDecimal(text, value, decimals);
    Raw(text);
  }
  // A value that `write` writes at the pointer it is given, in at most `room` bytes
  // (a whole object or array included); `write` returns the end of what it wrote.
  template <typename Write>
  void Value(size_t room, Write write) {
    Commit(write(Separate(room)));
  }
  // Members of the open object that `write` writes at the pointer it is given, in at
  // most `room` bytes, commas included (the first one too, unless it opens the object);
  // a comma goes before the next value.
  template <typename Write>
  void Members(size_t room, Write write) {
    Commit(write(Room(room)));
    needComma_ = true;
  }
  void Bool(bool value) { Raw(value ? std::string_view("true") : std::string_view("false")); }
  void Null() { Raw("null"); }

  // Ends the current JSON Lines record.
  void EndLine() {
    char* w = Room(1);
    *w++ = '\n';
    Commit(w);
    needComma_ = false;
  }

  // The text buffered so far (a copy, made on each call).
  const std::string& Text() const {
    text_.assign(buffer_.get(), size_);
    return text_;
  }
  void Clear() {
    size_ = 0;
    needComma_ = false;
  }

  // Writes the buffer to `file` and empties it; false when the write failed.
  bool Flush(std::FILE* file);
  // Flush() once the buffer holds a block or more; true when nothing failed.
  bool FlushIfFull(std::FILE* file) { return size_ < kBlockSize || Flush(file); }

 private:
  // Where the next `n` bytes go; Commit() then says where the writing ended.
  char* Room(size_t n) {
    if (capacity_ - size_ < n) Grow(size_ + n);
    return buffer_.get() + size_;
  }
  void Commit(char* end) { size_ = static_cast<size_t>(end - buffer_.get()); }
  // Room for a value of at most `n` bytes, after the comma it needs.
  char* Separate(size_t n) {
    char* w = Room(n + 1);
    if (needComma_) *w++ = ',';
    needComma_ = true;
    return w;
  }
  void Raw(std::string_view text) {
    char* w = Separate(text.size());
    std::memcpy(w, text.data(), text.size());
    Commit(w + text.size());
  }
  void Open(char bracket) {
    char* w = Separate(1);
    *w++ = bracket;
    Commit(w);
    needComma_ = false;
  }
  void Close(char bracket) {
    char* w = Room(1);
    *w++ = bracket;
    Commit(w);
    needComma_ = true;
  }
  // Makes the buffer hold at least `capacity` bytes, keeping its text.
  void Grow(size_t capacity);

  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool needComma_ = false;
  mutable std::string text_;
};

}  // namespace pelyx::tools
