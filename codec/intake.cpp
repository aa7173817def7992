#include "codec/intake.h"

#include <cstring>

#include "codec/byte_scan.h"

namespace pelyx {

void LineAssembler::Feed(const char* data, size_t size) {
  const char* p = data;
  const char* end = data + size;
  while (p < end) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (lf == nullptr) {
      Append(p, end);
      break;
    }
    // The common case: a whole line in this block, ending with CR LF and without any
    // other CR or NUL, goes on from where it lies.
    const char* cr = lf - 1;
    if (buffer_.empty() && lf > p && *cr == '\r' && static_cast<size_t>(cr - p) <= kMaxHeldLine &&
        !scan::ContainsEither(p, cr, '\r', '\0')) {
      CompleteLine(std::string_view(p, static_cast<size_t>(cr - p)), true);
    } else {
      Append(p, lf);
      CompleteLine(buffer_, false);
      buffer_.clear();
    }
    p = lf + 1;
  }
}

void LineAssembler::Append(const char* p, const char* stop) {
  // The bytes up to `stop`, leaving out CR and NUL.
  while (p < stop) {
    const char* run = p;
    while (p < stop && *p != '\r' && *p != '\0') ++p;
    size_t room = kMaxHeldLine - buffer_.size();
    size_t n = static_cast<size_t>(p - run);
    buffer_.append(run, n < room ? n : room);
    while (p < stop && (*p == '\r' || *p == '\0')) ++p;
  }
}

void LineAssembler::CompleteLine(std::string_view text, bool crLfFollows) {
  if (log_ != nullptr && log_->LoggingEnabled()) log_->AppendLine(text);
  if (text.size() > kMaxSentenceLength) {
    ++tooLong_;
    return;
  }
  // Each consumer gets the line with CR LF: the received ones when they follow the text,
  // otherwise a copy with CR LF appended.
  char copy[kMaxSentenceLength + 3];
  std::string_view line(text.data(), text.size() + 2);
  if (!crLfFollows) {
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\r';
    copy[text.size() + 1] = '\n';
    copy[text.size() + 2] = '\0';
    line = std::string_view(copy, text.size() + 2);
  }
  for (LineConsumer* consumer : consumers_) consumer->TakeLine(line);
}

void SentenceIntake::AcceptSentence(std::string_view line) {
  lastDecoded_ = false;
  lastHandled_ = false;
  if (line.empty() || (line[0] != '$' && line[0] != '!') || line.size() > kMaxSentenceLength) {
    return;
  }
  scan::CopyShort(intakeBuffer_, line.data(), line.size());
  intakeBuffer_[line.size()] = '\0';
  lastHandled_ = ProcessSentence(intakeBuffer_, record_);
  if (!lastDecoded_) {
    // The decoder tests the checksum before it rewrites anything, but the buffer may have
    // been rewritten by a later step: test the line as received.
    scan::CopyShort(intakeBuffer_, line.data(), line.size());
    intakeBuffer_[line.size()] = '\0';
    if (!VerifyChecksum(intakeBuffer_)) ++checksumFailures_;
    return;
  }
  if (!lastHandled_ || handoff_ == nullptr) return;
  if (lastRow_->group == kGroupGnss) handoff_->UpdateGpsStatus(record_);
}

bool SentenceIntake::ProcessSentence(char* text, SentenceRecord& record) {
  lastDecoded_ = DecodeSentence(text, record, lastRow_);
  if (!lastDecoded_) return false;
  MergeIntoStore(*lastRow_, record, stores_);
  if (record.startChar != '!') {
    if (aisStage_ != nullptr) aisStage_->Discard();
    return true;
  }
  // Until a stage is attached, an AIS sentence never completes a message.
  return aisStage_ != nullptr && aisStage_->Process(record);
}

}  // namespace pelyx
