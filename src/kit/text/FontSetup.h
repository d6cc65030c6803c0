// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's font configuration, read on a thread of its own at start-up.

#include <thread>

namespace velmora::kit {

// Reading the system's font configuration (its rules and the list of installed faces) is the
// dearest single step of a start, and Qt takes it at the first text a window measures. Begun
// before the Qt application object is made, it runs while Qt connects to the display and loads
// its platform, which need no fonts; Wait() is called before the first window is made, so no
// text is ever measured while it is still being read. Where the system has no such
// configuration to read ahead, this does nothing.
class FontConfigurationReader {
 public:
  FontConfigurationReader();
  FontConfigurationReader(const FontConfigurationReader&) = delete;
  FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;
  ~FontConfigurationReader() { Wait(); }

  // Returns once the configuration has been read.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace velmora::kit
