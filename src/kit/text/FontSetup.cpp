// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/text/FontSetup.h"

#include <system_error>

#ifdef VELMORA_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace velmora::kit {

FontConfigurationReader::FontConfigurationReader() {
#ifdef VELMORA_HAS_FONTCONFIG
  try {
    // Reading the configuration is safe from any thread: should Qt ask for it while it is
    // still being read, each reads it and one result is kept.
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: Qt reads the configuration itself when it first needs it.
  }
#endif
}

void FontConfigurationReader::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmora::kit
