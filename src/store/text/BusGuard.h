// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a mapped file that another program shortens meanwhile.

#include <csetjmp>
#include <csignal>

namespace velmora::store {

namespace detail {
inline thread_local sigjmp_buf* t_busEscape = nullptr;

inline void EscapeBusError(int signal) {
  if (t_busEscape != nullptr) siglongjmp(*t_busEscape, 1);
  // Not raised inside a guard (another thread's fault): the faulting access repeats and ends
  // the program as it would have without us.
  ::signal(signal, SIG_DFL);
}
}  // namespace detail

// Calls compare() and returns its answer, or false when it touched a page of a mapped file
// past the file's end (SIGBUS), as happens when the file is shortened while mapped. The
// signal's previous handling is restored afterwards. compare() may be left by a jump at any
// point, so it must hold nothing that needs undoing: plain values and pointers only.
template <typename Compare>
bool GuardedCompare(Compare compare) {
  struct sigaction escape {};
  struct sigaction previous {};
  escape.sa_handler = detail::EscapeBusError;
  sigemptyset(&escape.sa_mask);
  if (::sigaction(SIGBUS, &escape, &previous) != 0) return false;
  sigjmp_buf buffer;
  volatile bool answer = false;
  if (sigsetjmp(buffer, 1) == 0) {
    detail::t_busEscape = &buffer;
    answer = compare();
  }
  detail::t_busEscape = nullptr;
  ::sigaction(SIGBUS, &previous, nullptr);
  return answer;
}

}  // namespace velmora::store
