#pragma once
#include <vector>

namespace engine {

// Picks the share of the window's resolution the 3D scene is drawn at, so that frames
// hold a target time on a slow machine (the interface is always drawn at full
// resolution). Fed one measured frame time per frame; plain logic, no GL.
//
// Every `window` frames it looks at the median frame time of those frames. Over the
// target by more than 10%, it lowers the scale at once to what should meet the target
// (a frame's cost follows the pixel count, the square of the scale). Well under the target
// it raises the scale a step. A frame time pinned at the target (vsync) says nothing about
// the room left, so after `probeFrames` frames within the target it tries a step up, and
// a try that does not hold goes back one step and the next try waits twice as long.
class ResolutionScale {
 public:
  struct Options {
    double targetMs = 1000.0 / 60;
    float minScale = 0.5f;
    float step = 0.05f;       // scales are whole multiples of it
    int window = 20;          // frames per judgement
    int probeFrames = 120;    // frames within the target before trying a step up
    int maxProbeFrames = 960;
  };

  ResolutionScale() : ResolutionScale(Options{}) {}
  explicit ResolutionScale(const Options& options);

  // Off: the scale is 1 and stays there.
  void SetEnabled(bool on);
  bool enabled() const { return enabled_; }
  // One frame's time in milliseconds; returns the scale for the next frame.
  float AddFrame(double frameMs);
  float scale() const { return scale_; }
  const Options& options() const { return options_; }

 private:
  void SetScale(float s);
  float Quantize(float s) const;

  Options options_;
  bool enabled_ = true;
  float scale_ = 1.0f;
  std::vector<double> frames_;
  int withinTarget_ = 0;      // frames judged within the target since the last change
  int probeFrames_ = 0;       // current wait before a step up
  bool probing_ = false;      // the last change was a try upwards
};

}  // namespace engine
