#pragma once
// The balance chart: per level, the win rate with its 95% interval (top panel) and the median
// match length with the 10-90% spread (bottom panel), the target bands shaded behind them.
// Levels outside a band are drawn red. The level groups are parted by dashed lines, each with
// its mean drawn across it. Drawn into a pixel buffer by our own code.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/BalanceStats.h"

namespace Client::Balance {

// An RGB picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row by row from the top, three bytes a pixel
};

Picture DrawChart(const std::vector<LevelBalance>& levels, const Targets& targets, const std::string& title);

// Writes the picture as a PNG file; false when it cannot.
bool WritePng(const Picture& picture, const std::string& path);

}  // namespace Client::Balance
