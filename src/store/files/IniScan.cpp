// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/IniScan.h"

#include <cstring>

#include "store/AsciiCase.h"
#include "store/files/IniFile.h"

namespace velmora::store {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

// Whether any byte of `word` is `c`, eight bytes at a time.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
// XOR turns each byte equal to `c` into zero; subtracting one from every byte then borrows into a
// byte's high bit where it was zero, and `~x` drops bytes whose high bit was already set. The
// result is nonzero exactly when some byte matched, but it does not say which.
constexpr std::uint64_t HasByte(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighs;
}

// The first line break in `bytes` from `i` on, or, when `orEquals`, the first break or "=";
// the size of `bytes` when there is none. Long lines pass eight bytes at a time.
std::size_t FindBreak(std::string_view bytes, std::size_t i, bool orEquals) {
  // The word loop stops on the first word holding a hit without passing it, and the byte loop
  // finds the exact place: for "abcdefghij\n" from 0, the first word has none, i becomes 8, and
  // the byte loop returns 10.
  while (i + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((HasByte(word, '\r') | HasByte(word, '\n') | (orEquals ? HasByte(word, '=') : 0)) != 0) {
      break;
    }
    i += 8;
  }
  for (; i < bytes.size(); ++i) {
    if (IsBreak(bytes[i]) || (orEquals && bytes[i] == '=')) return i;
  }
  return i;
}

// A value read is cut to kMaxValueLength characters inside a pair of quotes at most.
constexpr std::size_t kValueHead = kMaxValueLength + 1;

}  // namespace

void KeyScan::Name::Reset(std::size_t limit) {
  text_.clear();
  blanks_.clear();
  blankCount_ = 0;
  limit_ = limit;
  tooLong_ = false;
}

void KeyScan::Name::Add(char c) {
  if (tooLong_) return;
  // Blanks wait in `blanks_` and join the text only before a later non-blank, which trims trailing
  // ones. They are stored only while they could still fit, but all are counted, so a long run
  // costs no memory and still makes the name too long.
  if (IsBlank(c)) {
    if (text_.size() + blanks_.size() < limit_) blanks_ += c;
    ++blankCount_;
    return;
  }
  // A longer name cannot match, so gathering stops: with limit 4, "si ze" keeps "si z" and the "e"
  // marks it too long.
  if (text_.size() + blankCount_ + 1 > limit_) {
    tooLong_ = true;
    return;
  }
  text_ += blanks_;
  text_ += c;
  blanks_.clear();
  blankCount_ = 0;
}

void KeyScan::Value::Reset() {
  head_.clear();
  length_ = 0;
  trimmed_ = 0;
  last_ = 0;
}

void KeyScan::Value::Add(std::string_view bytes) {
  // One byte more than a read gives is kept, so that an opening quote and kMaxValueLength
  // characters after it both fit; later bytes only move the counts.
  head_.append(bytes.substr(0, kValueHead - std::min(kValueHead, head_.size())));
  std::size_t end = bytes.size();
  while (end > 0 && IsBlank(bytes[end - 1])) --end;
  if (end > 0) {
    trimmed_ = length_ + end;
    last_ = bytes[end - 1];
  }
  length_ += bytes.size();
}

void KeyScan::Value::AddZeros(std::uint64_t count) {
  if (count == 0) return;
  head_.append(static_cast<std::size_t>(
                   std::min<std::uint64_t>(count, kValueHead - std::min(kValueHead, head_.size()))),
               '\0');
  length_ += count;
  trimmed_ = length_;
  last_ = '\0';
}

std::string KeyScan::Value::Text() const {
  // Leading blanks never reach `head_`, as kValueLead skips them. For 'ab' followed by two blanks,
  // trimmed_ is 4 and last_ a quote, so begin is 1 and the text is "ab".
  const bool quoted = trimmed_ >= 2 && (head_[0] == '"' || head_[0] == '\'') && last_ == head_[0];
  const std::uint64_t begin = quoted ? 1 : 0;
  const std::uint64_t length = std::min<std::uint64_t>(trimmed_ - 2 * begin, kMaxValueLength);
  return head_.substr(begin, static_cast<std::size_t>(length));
}

KeyScan::KeyScan(std::string_view section, std::string_view key) : section_(section), key_(key) {}

void KeyScan::Bytes(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && !done_) {
    const std::uint64_t at = offset_ + i;
    const char c = bytes[i];
    // A CR is held until the next byte, which may come in a later block, so that CR LF ends one
    // line. Without an LF the line ends after the CR and the current byte is taken again, since i
    // does not move.
    if (carriageReturn_) {
      const std::uint64_t cr = *carriageReturn_;
      carriageReturn_.reset();
      if (c == '\n') {
        EndLine(cr, at + 1);
        ++i;
      } else {
        EndLine(cr, cr + 1);
      }
      continue;
    }
    if (c == '\r') {
      carriageReturn_ = at;
      ++i;
      continue;
    }
    if (c == '\n') {
      EndLine(at, at + 1);
      ++i;
      continue;
    }
    switch (phase_) {
      case Phase::kSkip:
        i = FindBreak(bytes, i, false);
        break;
      // A section line whose name is too long to match still counts as a key line once an "="
      // turns up, so it moves the insertion point.
      case Phase::kSkipToEquals:
        i = FindBreak(bytes, i, true);
        if (i < bytes.size() && bytes[i] == '=') {
          kind_ = Kind::kKey;
          phase_ = Phase::kSkip;
          ++i;
        }
        break;
      case Phase::kValue: {
        const std::size_t end = FindBreak(bytes, i, false);
        value_.Add(bytes.substr(i, end - i));
        i = end;
        break;
      }
      default:
        Step(c);
        ++i;
        break;
    }
  }
  offset_ += i;
  if (i > 0) lastByte_ = bytes[i - 1];
}

void KeyScan::Zeros(std::uint64_t count) {
  // A zero byte is an ordinary character: it never ends a line, and only the first few of a
  // run can change what the line is.
  static constexpr char kZero[1] = {'\0'};
  while (count > 0 && !done_) {
    // A pending CR, or a phase that looks at each character, takes zeros one at a time until the
    // phase passes whole runs.
    if (carriageReturn_ ||
        (phase_ != Phase::kSkip && phase_ != Phase::kSkipToEquals && phase_ != Phase::kValue)) {
      Bytes(std::string_view(kZero, 1));
      --count;
      continue;
    }
    if (phase_ == Phase::kValue) value_.AddZeros(count);
    offset_ += count;
    lastByte_ = '\0';
    count = 0;
  }
}

void KeyScan::Step(char c) {
  switch (phase_) {
    case Phase::kLead:
      if (IsBlank(c)) return;
      // A "[" starts a section line even inside the looked-for section, which is how that section
      // ends.
      if (c == '[') {
        kind_ = Kind::kSection;
        phase_ = Phase::kSectionLead;
        name_.Reset(section_.size());
        return;
      }
      // Outside the section only section lines matter.
      if (!inSection_ || c == ';') {
        phase_ = Phase::kSkip;
        return;
      }
      // A line starting with "=" has an empty name, which matches only an empty key.
      name_.Reset(key_.size());
      if (c == '=') {
        Equals();
        return;
      }
      phase_ = Phase::kKeyName;
      name_.Add(c);
      // With an empty key the limit is 0, so the first character already marks the name too long.
      if (name_.TooLong()) phase_ = Phase::kSkipToEquals;
      return;
    case Phase::kSectionLead:
      if (IsBlank(c)) return;
      phase_ = Phase::kSectionName;
      [[fallthrough]];
    case Phase::kSectionName:
      if (c == ']') {
        EndSectionName();
        return;
      }
      name_.Add(c);
      // kind_ stays kSection, so even a name too long to match ends an entered section.
      if (name_.TooLong()) phase_ = Phase::kSkip;
      return;
    case Phase::kKeyName:
      if (c == '=') {
        Equals();
        return;
      }
      name_.Add(c);
      if (name_.TooLong()) phase_ = Phase::kSkipToEquals;
      return;
    case Phase::kValueLead:
      if (IsBlank(c)) return;
      phase_ = Phase::kValue;
      value_.Add(std::string_view(&c, 1));
      return;
    default:
      return;
  }
}

void KeyScan::Equals() {
  // kind_ is set even for a name that does not match, so EndLine moves the insertion point past
  // the line.
  kind_ = Kind::kKey;
  matches_ = !name_.TooLong() && SameIgnoringCase(name_.Text(), key_);
  if (!matches_) {
    phase_ = Phase::kSkip;
    return;
  }
  spelling_ = name_.Text();
  value_.Reset();
  phase_ = Phase::kValueLead;
}

void KeyScan::EndSectionName() {
  matches_ = !name_.TooLong() && SameIgnoringCase(name_.Text(), section_);
  phase_ = Phase::kSkip;
}

// `end` is where the line's text stops and `next` where the following line starts; they are equal
// only for a last line without a break.
void KeyScan::EndLine(std::uint64_t end, std::uint64_t next) {
  if (phase_ == Phase::kSectionLead || phase_ == Phase::kSectionName) EndSectionName();
  if (kind_ == Kind::kSection) {
    if (inSection_) {
      inSection_ = false;
      done_ = true;  // the section ends, and only its first appearance counts
    } else if (matches_) {
      inSection_ = sectionFound_ = true;
      insertAt_ = next;
      insertNeedsBreak_ = end == next;
    }
  } else if (kind_ == Kind::kKey && inSection_) {
    if (matches_) {
      found_ = FoundKey{lineBegin_, next, spelling_, value_.Text()};
      done_ = true;
    } else {
      insertAt_ = next;
      insertNeedsBreak_ = end == next;
    }
  }
  lineBegin_ = next;
  phase_ = Phase::kLead;
  kind_ = Kind::kOther;
  matches_ = false;
}

void KeyScan::Finish() {
  if (done_) return;
  // A CR at the very end ends the last line with its break; otherwise bytes since the last break
  // form a last line without one, and a text ending in a break, or empty, has none left.
  if (carriageReturn_) {
    const std::uint64_t cr = *carriageReturn_;
    carriageReturn_.reset();
    EndLine(cr, cr + 1);
  } else if (offset_ > lineBegin_) {
    EndLine(offset_, offset_);
  }
  done_ = true;
}

}  // namespace velmora::store
