// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of the benchmark table that bench.sh prints at the end.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace velmora::bench {

// Appends one row (figure | ours | baseline | ratio | target) to the table file
// named by BENCH_TABLE, or prints it when that is unset.
void AddRow(const std::string& figure, const std::string& ours, const std::string& baseline,
            double ratio, const std::string& target);

// "12.3 ms" and similar, three significant figures.
std::string Millis(double ms);
std::string Mebibytes(double bytes);

// The median of one figure of a set of runs, NaN for none.
template <typename Run>
double Median(const std::vector<Run>& runs, double Run::*field) {
  std::vector<double> values;
  values.reserve(runs.size());
  for (const Run& run : runs) values.push_back(run.*field);
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n == 0) return NAN;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace velmora::bench
