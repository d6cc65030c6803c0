// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of the UTF-8 scan that each instruction set's step is built from. Included only by
// the files that build a step, each of which gets its own copy (an unnamed namespace), so
// that code compiled for one instruction set is never taken for another's.

#include <cstddef>
#include <cstdint>

#include "store/text/Unicode.h"

namespace velmora::store {
namespace {

// The length of the well-formed sequence at p[0, n), or minus the length of the maximal
// subpart of one that is ill formed there (at least one byte), after the Unicode table of
// well-formed byte sequences.
int SequenceAt(const unsigned char* p, std::size_t n) {
  const unsigned lead = p[0];
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= n || p[k] < low || p[k] > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// Scans p[i, n) sequence by sequence.
inline Utf8Scan ScanRest(const unsigned char* p, std::size_t n, std::size_t i, bool multiByte) {
  while (i < n) {
    const int length = SequenceAt(p + i, n - i);
    if (length < 0) return {false, true};
    multiByte = multiByte || length > 1;
    i += static_cast<std::size_t>(length);
  }
  return {true, multiByte};
}

// The masks of a step of 64 bytes: every byte's high bit, the continuation bytes 0x80-0xBF and
// the two-byte leads 0xC2-0xDF (signed, those lie below -64 and between -63 and -32).
struct StepMasks {
  std::uint64_t high, continuation, lead;
};

template <typename Masks>
Utf8Scan ScanSteps(const unsigned char* p, std::size_t n, Masks masks) {
  // A lead in a step's last place has its continuation at the start of the next, which
  // `carry` brings there: the address of the next step never waits for this one's bytes.
  std::size_t i = 0;  // at the start of a sequence, but for `carry`
  std::uint64_t carry = 0;
  bool multiByte = false;
  while (i + 64 <= n) {
    const StepMasks m = masks(p + i);
    if ((m.high | carry) == 0) {
      i += 64;
      continue;
    }
    multiByte = true;
    // Only ASCII and two-byte sequences, each lead followed by one continuation byte.
    if ((m.continuation | m.lead) == m.high && m.continuation == (m.lead << 1 | carry)) {
      carry = m.lead >> 63;
      i += 64;
      continue;
    }
    // Longer sequences, or an ill-formed step: sequence by sequence past its end, from the
    // lead the last step left open.
    const std::size_t end = i + 64;
    i -= carry;
    carry = 0;
    while (i < end) {
      const int length = SequenceAt(p + i, n - i);
      if (length < 0) return {false, true};
      i += static_cast<std::size_t>(length);
    }
  }
  return ScanRest(p, n, i - carry, multiByte);
}

}  // namespace
}  // namespace velmora::store
