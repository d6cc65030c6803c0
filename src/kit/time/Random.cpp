// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <random>

#include "kit/forms/Seams.h"

namespace velmora::kit {
namespace {

// Seeds a fresh generator from the high-resolution clock before every draw.
class ClockSeededRandom final : public RandomSource {
 public:
  int Draw(int n) override {
    if (n < 1) return 0;
    const auto seed = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
  }
};

}  // namespace

std::unique_ptr<RandomSource> MakeClockSeededRandom() {
  return std::make_unique<ClockSeededRandom>();
}

}  // namespace velmora::kit
