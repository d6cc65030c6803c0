// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding one key of an INI text that comes a block at a time, by the reading rules of
// IniFile.h: no line is held whole, so a text of any size, with lines of any length, is
// searched in the memory of the names and the value looked for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/files/FileSplice.h"

namespace velmora::store {

// A key's line as found: its bytes [begin, next), line break included, the text's spelling of
// the key and the value as a read gives it.
struct FoundKey {
  std::uint64_t begin = 0;
  std::uint64_t next = 0;
  std::string spelling;
  std::string value;
};

// Follows the text line by line: lines before the section are only looked at for a section
// line, and every line ends the looking as soon as what remains of it cannot matter.
class KeyScan final : public ByteSink {
 public:
  KeyScan(std::string_view section, std::string_view key);

  void Bytes(std::string_view bytes) override;
  void Zeros(std::uint64_t count) override;
  // True once the rest of the text cannot change what was found.
  bool Enough() const override { return done_; }
  // The end of the text.
  void Finish();

  // What was found, once Enough() or after Finish().
  bool SectionFound() const { return sectionFound_; }
  const std::optional<FoundKey>& Key() const { return found_; }
  // Where a missing key goes in the section: after its last key line, or after its header when
  // it has none; and whether that line lacks a break (the text's last line).
  std::uint64_t InsertAt() const { return insertAt_; }
  bool InsertNeedsBreak() const { return insertNeedsBreak_; }
  // Whether the text, read to its end, ends in the middle of a line: a missing section is
  // appended after a line break then.
  bool EndsWithoutBreak() const { return offset_ > 0 && lastByte_ != '\r' && lastByte_ != '\n'; }

 private:
  enum class Phase {
    kLead,          // blanks only so far
    kSectionLead,   // after "[", blanks
    kSectionName,   // the section's name
    kKeyName,       // a line of the section before its "="
    kValueLead,     // after the "=" of the key looked for, blanks
    kValue,         // the value of the key looked for
    kSkipToEquals,  // a line of the section that cannot be the key, unless it has no "="
    kSkip,          // nothing more on this line matters
  };
  enum class Kind { kOther, kSection, kKey };

  // A name being read: leading blanks are never given, trailing ones are held back until a
  // character follows them, and a name longer than the one looked for is only marked so.
  class Name {
   public:
    void Reset(std::size_t limit);
    void Add(char c);
    bool TooLong() const { return tooLong_; }
    const std::string& Text() const { return text_; }

   private:
    std::string text_;
    std::string blanks_;
    std::uint64_t blankCount_ = 0;
    std::size_t limit_ = 0;
    bool tooLong_ = false;
  };

  // The value being read: its first bytes, as many as a read can give with quotes round them,
  // its length up to its last non-blank and that last non-blank.
  class Value {
   public:
    void Reset();
    void Add(std::string_view bytes);
    void AddZeros(std::uint64_t count);
    std::string Text() const;

   private:
    std::string head_;
    std::uint64_t length_ = 0;
    std::uint64_t trimmed_ = 0;
    char last_ = 0;
  };

  void Step(char c);
  void Equals();
  void EndSectionName();
  void EndLine(std::uint64_t end, std::uint64_t next);

  std::string section_;
  std::string key_;

  std::uint64_t offset_ = 0;  // of the next byte
  char lastByte_ = 0;
  std::optional<std::uint64_t> carriageReturn_;  // a CR that ended a line, until the next byte

  std::uint64_t lineBegin_ = 0;
  Phase phase_ = Phase::kLead;
  Kind kind_ = Kind::kOther;
  bool matches_ = false;  // the line's section or key is the one looked for
  Name name_;
  Value value_;
  std::string spelling_;

  bool inSection_ = false;
  bool sectionFound_ = false;
  std::optional<FoundKey> found_;
  std::uint64_t insertAt_ = 0;
  bool insertNeedsBreak_ = false;
  bool done_ = false;
};

}  // namespace velmora::store
