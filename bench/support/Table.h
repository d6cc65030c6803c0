// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of the benchmark table that bench.sh prints at the end.

#include <string>

namespace velmora::bench {

// Appends one row (figure | ours | baseline | ratio | target) to the table file
// named by BENCH_TABLE, or prints it when that is unset.
void AddRow(const std::string& figure, const std::string& ours, const std::string& baseline,
            double ratio, const std::string& target);

// "12.3 ms" and similar, three significant figures.
std::string Millis(double ms);
std::string Mebibytes(double bytes);

}  // namespace velmora::bench
