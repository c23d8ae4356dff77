/*
 * Turns per-level balance figures into an RGB picture in memory and, as a separate step, stores
 * such a picture as a PNG. DrawChart sets up a Canvas and two Panels, which map values to pixel
 * rows, and then paints from back to front: target bands and axes, group means and separators, and
 * last the whiskers and dots of the levels. Nothing is blended, so later paint replaces earlier
 * paint and the order of the calls decides what stays visible. ColumnX places the columns for both
 * panels and for the group separators, which keeps them aligned.
 */
#include "cli/BalanceChart.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <stb_image_write.h>

namespace Client::Balance {
namespace {

struct Color {
  std::uint8_t r, g, b;
};

constexpr Color kPaper{250, 250, 247};
constexpr Color kInk{40, 44, 52};
constexpr Color kGrid{222, 224, 228};
constexpr Color kBand{205, 236, 210};
// The footer text in DrawChart names kGood, kMiss and kMean in words as blue, red and orange, so a
// change of these colours needs a change of that text too.
constexpr Color kGood{46, 110, 190};
constexpr Color kMiss{206, 58, 48};
constexpr Color kWhisker{120, 128, 140};
constexpr Color kGroup{150, 156, 166};
constexpr Color kMean{222, 132, 28};

// A 5x7 pixel font for the labels: each row is five bits, the highest on the left.
const std::map<char, std::array<std::uint8_t, 7>>& Glyphs() {
  // Built once on first use and shared by later calls. The rows run from the top down. There are
  // capitals only, because Text upper-cases its input, and a character without an entry here, such
  // as the space, is left blank.
  static const std::map<char, std::array<std::uint8_t, 7>> glyphs = {
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0c, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
    {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
    {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
    {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}},
    {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}},
    {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {':', {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00}},
    {'=', {0x00, 0x00, 0x1f, 0x00, 0x1f, 0x00, 0x00}},
    {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}},
    {'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}},
    {'D', {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}},
    {'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}},
    {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
    {'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}},
    {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
    {'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
    {'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}},
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
    {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
    {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}},
    {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},

  };
  return glyphs;
}

// Owns the pixel buffer while the chart is drawn. The other drawing methods end in Set, the one
// place that writes pixels and clips them, so shapes may reach past the edges of the picture.
class Canvas {
 public:
  // The size is widened to size_t before multiplying, so the byte count is not computed in int.
  // The buffer starts zeroed, which would be black, hence the fill with the paper colour.
  Canvas(int width, int height) : picture_{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 3)} {
    Fill(0, 0, width, height, kPaper);
  }

  void Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    // Pixels lie row by row at three bytes each: in a picture 1280 wide, the pixel (2, 1) starts
    // at byte (1280 + 2) * 3 = 3846.
    std::uint8_t* p = &picture_.rgb[(static_cast<size_t>(y) * picture_.width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  // Fills the half-open box, leaving out column x1 and row y1, so boxes that share an edge do not
  // overlap. The corners may come in either order.
  void Fill(int x0, int y0, int x1, int y1, Color c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // Stamps a square of `thickness` pixels at each step along the longer axis, so the line has no
  // gaps at any slope. Both end points are included.
  void Line(int x0, int y0, int x1, int y1, Color c, int thickness = 1) {
    // The minimum of 1 keeps the division below valid when both ends are the same point.
    const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
      // An odd thickness is centred on the point and an even one leans up and left: 3 covers x-1
      // to x+1, 2 covers x-1 and x.
      Fill(x - thickness / 2, y - thickness / 2, x - thickness / 2 + thickness, y - thickness / 2 + thickness, c);
    }
  }
  void Dot(int cx, int cy, int radius, Color c) {
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x)
        if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, c);
  }
  // Text with its top left corner at (x, y), each font pixel `scale` pixels wide.
  void Text(int x, int y, const std::string& text, Color c, int scale = 2) {
    for (const char raw : text) {
      const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
      const auto glyph = Glyphs().find(ch);
      if (glyph != Glyphs().end()) {
        // Bit 0x10 is the leftmost of the five columns, so shifting it right by `col` tests the
        // columns from left to right.
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (glyph->second[row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
      }
      // Five columns of glyph and one of spacing. The step is taken for unknown characters too,
      // which is how spaces come out and why TextWidth can simply count characters.
      x += 6 * scale;
    }
  }
  // Must use the same advance of six columns as Text, or centred and right-aligned labels shift.
  // The gap after the last character is included: "100%" at scale 2 gives 4 * 6 * 2 = 48 pixels.
  static int TextWidth(const std::string& text, int scale = 2) { return static_cast<int>(text.size()) * 6 * scale; }

  // Moves the pixels out without resetting the size, so this has to be the last call on a canvas.
  Picture Take() { return std::move(picture_); }

 private:
  Picture picture_;
};

constexpr int kWidth = 1280;
constexpr int kPanelHeight = 330;
constexpr int kLeft = 90;
constexpr int kRight = 30;
constexpr int kTitleHeight = 50;
constexpr int kGap = 70;

// One plot area: pixel rows `top` to `bottom` stand for the values `high` down to `low`. `high`
// must be greater than `low`, since Y divides by their difference.
struct Panel {
  int top;
  int bottom;
  double low;
  double high;
  // Rows grow downwards, so the height is subtracted from `bottom`. Values outside the axis are
  // clamped to its edge. With rows 80 to 380 and values 0 to 100, 75 gives 380 - 225 = 155.
  int Y(double v) const { return bottom - static_cast<int>(std::lround((std::clamp(v, low, high) - low) / (high - low) * (bottom - top))); }
};

// The centre of column i when the plot width is shared equally. With 10 columns each is 1160 / 10
// = 116 wide, so column 0 sits at 90 + 58 = 148. An empty count is treated as 1 to avoid dividing
// by zero.
int ColumnX(size_t i, size_t count) {
  const double width = static_cast<double>(kWidth - kLeft - kRight) / std::max<size_t>(count, 1);
  return kLeft + static_cast<int>(width * (static_cast<double>(i) + 0.5));
}

void DrawAxes(Canvas& canvas, const Panel& p, double step, const std::string& unit, const std::string& label,
              double bandLow, double bandHigh) {
  // The band goes down first so that the grid lines stay visible on it. Y clamps both limits, so a
  // band reaching past the axis is cut off at the panel's edge.
  canvas.Fill(kLeft, p.Y(bandHigh), kWidth - kRight, p.Y(bandLow), kBand);
  // The small tolerance keeps the topmost tick when repeated adding of `step` lands a hair above
  // `high`.
  for (double v = p.low; v <= p.high + 1e-9; v += step) {
    const int y = p.Y(v);
    canvas.Line(kLeft, y, kWidth - kRight, y, kGrid);
    const std::string tick = fmt::format("{:g}{}", v, unit);
    // Right-aligned to end 10 pixels left of the axis. The 7 is half the 14 pixel text height,
    // which centres the label on its grid line.
    canvas.Text(kLeft - 10 - Canvas::TextWidth(tick), y - 7, tick, kInk);
  }
  canvas.Line(kLeft, p.top, kLeft, p.bottom, kInk, 2);
  canvas.Line(kLeft, p.bottom, kWidth - kRight, p.bottom, kInk, 2);
  canvas.Text(kLeft, p.top - 26, label, kInk);
}

// A dashed vertical line from `top` to `bottom`.
void DashedLine(Canvas& canvas, int x, int top, int bottom, Color c) {
  for (int y = top; y < bottom; y += 10) canvas.Line(x, y, x, std::min(y + 5, bottom), c, 2);
}

// The level groups: a dashed line between two groups in both panels, each group's name with
// its mean over the group's columns, and that mean drawn as a line across them.
void DrawGroups(Canvas& canvas, const std::vector<LevelBalance>& levels, const Panel& wins, const Panel& lengths) {
  const size_t count = levels.size();
  size_t start = 0;
  for (const GroupBalance& g : SummariseGroups(levels)) {
    // Works because SummariseGroups keeps the order of the levels and merges only neighbours, so
    // each group covers the columns from `start` up to but not including `end`.
    const size_t end = start + static_cast<size_t>(g.levels);
    // Inner borders lie halfway between two neighbouring columns, while the outer ones fall on the
    // plot's edges. With 10 columns and a first group of 4, the border is (496 + 612) / 2 = 554.
    const int x0 = start == 0 ? kLeft : (ColumnX(start - 1, count) + ColumnX(start, count)) / 2;
    const int x1 = end >= count ? kWidth - kRight : (ColumnX(end - 1, count) + ColumnX(end, count)) / 2;
    if (start > 0) {
      DashedLine(canvas, x0, wins.top, wins.bottom, kGroup);
      DashedLine(canvas, x0, lengths.top, lengths.bottom, kGroup);
    }
    canvas.Line(x0 + 8, wins.Y(g.meanWinRate * 100), x1 - 8, wins.Y(g.meanWinRate * 100), kMean, 3);
    canvas.Line(x0 + 8, lengths.Y(g.meanMedianSeconds), x1 - 8, lengths.Y(g.meanMedianSeconds), kMean, 3);
    if (!g.name.empty()) {
      canvas.Text(x0 + 8, wins.top + 6, fmt::format("{} {:.0f}%", g.name, g.meanWinRate * 100), kMean);
      canvas.Text(x0 + 8, lengths.top + 6, fmt::format("{} {:.0f} S", g.name, g.meanMedianSeconds), kMean);
    }
    start = end;
  }
}

}  // namespace

Picture DrawChart(const std::vector<LevelBalance>& levels, const Targets& t, const std::string& title) {
  const int height = kTitleHeight + 2 * kPanelHeight + kGap + 60;
  Canvas canvas(kWidth, height);
  canvas.Text(kLeft, 14, title, kInk, 3);

  const Panel wins{kTitleHeight + 30, kTitleHeight + kPanelHeight, 0, 100};
  DrawAxes(canvas, wins, 25, "%", fmt::format("WIN RATE (95% INTERVAL), TARGET {:g}-{:g}%", t.winRateMin * 100, t.winRateMax * 100),
           t.winRateMin * 100, t.winRateMax * 100);

  // The axis reaches at least 30 seconds past the target band and far enough for the longest p90
  // whisker. It is then rounded up to a multiple of 30 so that the top edge is a tick: 130 becomes
  // 150.
  double longest = t.lengthMax + 30;
  for (const LevelBalance& b : levels) longest = std::max(longest, b.p90Seconds);
  const double lengthTop = std::ceil(longest / 30) * 30;
  const Panel lengths{wins.bottom + kGap, wins.bottom + kGap + kPanelHeight - 30, 0, lengthTop};
  DrawAxes(canvas, lengths, 30, "S", fmt::format("MEDIAN LENGTH (10-90% SPREAD), TARGET {:g}-{:g} S", t.lengthMin, t.lengthMax),
           t.lengthMin, t.lengthMax);

  DrawGroups(canvas, levels, wins, lengths);
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelBalance& b = levels[i];
    const int x = ColumnX(i, levels.size());
    // Uses the same limits and the same tolerance as Misses in the statistics code, and the two
    // must stay in step for red dots to agree with the reported misses. The first level has no
    // predecessor and so no step to judge.
    const bool winMiss = b.winRate < t.winRateMin || b.winRate > t.winRateMax ||
                         (i > 0 && levels[i - 1].winRate - b.winRate > t.maxStepHarder + 1e-9);
    // Rates are fractions from 0 to 1, while this panel's axis runs from 0 to 100. The dot follows
    // the whisker so that it lies on top.
    canvas.Line(x, wins.Y(b.winInterval.low * 100), x, wins.Y(b.winInterval.high * 100), kWhisker, 2);
    canvas.Dot(x, wins.Y(b.winRate * 100), 6, winMiss ? kMiss : kGood);

    const bool lengthMiss = b.medianSeconds < t.lengthMin || b.medianSeconds > t.lengthMax;
    canvas.Line(x, lengths.Y(b.p10Seconds), x, lengths.Y(b.p90Seconds), kWhisker, 2);
    canvas.Dot(x, lengths.Y(b.medianSeconds), 6, lengthMiss ? kMiss : kGood);

    const std::string number = std::to_string(b.position);
    canvas.Text(x - Canvas::TextWidth(number) / 2, wins.bottom + 8, number, kInk);
    canvas.Text(x - Canvas::TextWidth(number) / 2, lengths.bottom + 8, number, kInk);
  }
  canvas.Text(kLeft, lengths.bottom + 34, "LEVEL. BLUE: IN THE BAND, RED: OUTSIDE IT (OR TOO STEEP A STEP). ORANGE: MEAN OF EACH GROUP", kInk);
  return canvas.Take();
}

bool WritePng(const Picture& picture, const std::string& path) {
  // The 3 is the number of channels and the last argument the bytes per row, which holds because
  // the rows are packed without padding.
  return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3) != 0;
}

}  // namespace Client::Balance
