#pragma once
#include <vector>

namespace engine {

// The mixer's effect channels: which effect plays on each and until when. It picks the
// channel of a new voice so that no effect has more than its limit of voices at once (30
// pickups in a second replace each other instead of piling up and clipping) and the channel
// count is never exceeded; the oldest voice gives way.
class VoiceTable {
 public:
  explicit VoiceTable(int channels = 0) { Resize(channels); }
  void Resize(int channels);

  struct Choice {
    int channel = -1;         // where the new voice plays (-1 only without channels)
    int replacedEffect = -1;  // the effect whose voice was cut short, or -1
  };
  // Starts a voice of `effect` at time `now` lasting `seconds`, at most `maxVoices` (>= 1) of
  // that effect at once.
  Choice Begin(int effect, int maxVoices, double now, double seconds);
  // Voices of `effect` (or of any effect, for -1) still playing at `now`.
  int Active(int effect, double now) const;
  // A channel the device reports idle ends its voice early.
  void Free(int channel);
  int channels() const { return static_cast<int>(voices_.size()); }
  // The effect playing on `channel` at `now`, or -1.
  int EffectOn(int channel, double now) const;

 private:
  struct Voice {
    int effect = -1;
    double start = 0;
    double end = 0;
  };
  std::vector<Voice> voices_;
};

}  // namespace engine
