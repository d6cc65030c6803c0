// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message of the failure a piece of work raises, for tests that expect one.

#include <functional>
#include <string>

#include "store/Error.h"

namespace velmora::test {

// Runs `action` and returns the message of the velmora::Error it raised.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const velmora::Error& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace velmora::test
