#include "engine/render/ResolutionScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

ResolutionScale::ResolutionScale(const Options& options) : options_(options), probeFrames_(options.probeFrames) {
  options_.window = std::max(1, options_.window);
  options_.step = std::clamp(options_.step, 0.01f, 0.5f);
  options_.minScale = std::clamp(options_.minScale, options_.step, 1.0f);
}

void ResolutionScale::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) SetScale(1.0f);
}

float ResolutionScale::Quantize(float s) const {
  const float q = std::floor(s / options_.step + 1e-3f) * options_.step;
  return std::clamp(q, options_.minScale, 1.0f);
}

void ResolutionScale::SetScale(float s) {
  scale_ = s;
  frames_.clear();
  withinTarget_ = 0;
}

float ResolutionScale::AddFrame(double frameMs) {
  if (!enabled_ || !(frameMs > 0) || !std::isfinite(frameMs)) return scale_;
  frames_.push_back(frameMs);
  if (static_cast<int>(frames_.size()) < options_.window) return scale_;
  std::nth_element(frames_.begin(), frames_.begin() + frames_.size() / 2, frames_.end());
  const double median = frames_[frames_.size() / 2];
  const double target = options_.targetMs;
  const float step = options_.step;
  if (median > target * 1.1) {
    if (probing_) {  // the try did not hold: back to where it did, and wait longer next time
      probing_ = false;
      probeFrames_ = std::min(probeFrames_ * 2, options_.maxProbeFrames);
      SetScale(Quantize(scale_ - step));
      return scale_;
    }
    const float wanted = Quantize(scale_ * static_cast<float>(std::sqrt(target / median)));
    // Down at least one step, so a slow frame always gets some relief.
    SetScale(std::min(wanted, Quantize(scale_ - step)));
    return scale_;
  }
  if (probing_) {  // the try held a whole window
    probing_ = false;
    probeFrames_ = options_.probeFrames;
  }
  if (scale_ < 1.0f) {
    const float up = std::min(1.0f, scale_ + step);
    const double predicted = median * (up * up) / (scale_ * scale_);
    withinTarget_ += static_cast<int>(frames_.size());
    if (predicted < target * 0.95) {  // clearly room for the step
      SetScale(up);
      return scale_;
    }
    if (withinTarget_ >= probeFrames_) {  // a try
      probing_ = true;
      SetScale(up);
      return scale_;
    }
  }
  frames_.clear();
  return scale_;
}

}  // namespace engine
