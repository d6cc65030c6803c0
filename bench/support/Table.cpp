// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Table.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::bench {

void AddRow(const std::string& figure, const std::string& ours, const std::string& baseline,
            double ratio, const std::string& target) {
  char line[512];
  std::snprintf(line, sizeof line, "| %s | %s | %s | %.3f | %s |\n", figure.c_str(), ours.c_str(),
                baseline.c_str(), ratio, target.c_str());
  // When BENCH_TABLE is set, the row is appended to that file, so every run adds to one table; if
  // the file will not open, the row goes to stdout instead.
  if (const char* file = std::getenv("BENCH_TABLE")) {
    if (FILE* out = std::fopen(file, "a")) {
      std::fputs(line, out);
      std::fclose(out);
      return;
    }
  }
  std::fputs(line, stdout);
}

std::string Millis(double ms) {
  char text[64];
  // %.3g keeps three significant figures: 2.5 prints "2.5 ms", and 1234.0 prints "1.23e+03 ms".
  std::snprintf(text, sizeof text, "%.3g ms", ms);
  return text;
}

std::string Mebibytes(double bytes) {
  char text[64];
  // Divides bytes by 1024², so 3145728 prints "3.0 MiB".
  std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
  return text;
}

}  // namespace velmora::bench
