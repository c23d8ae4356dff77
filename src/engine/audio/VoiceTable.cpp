/*
 * Keeps one entry per channel and judges it by time alone: a voice plays while its end lies after
 * the caller's `now`, so it expires without a call. Begin scans the table once, picks a channel
 * and overwrites its entry; the queries read the same entries. Times must therefore all come from
 * one clock.
 */
#include "engine/audio/VoiceTable.h"

#include <algorithm>

namespace engine {

void VoiceTable::Resize(int channels) { voices_.assign(static_cast<size_t>(std::max(0, channels)), Voice{}); }

VoiceTable::Choice VoiceTable::Begin(int effect, int maxVoices, double now, double seconds) {
  Choice choice;
  if (voices_.empty()) return choice;
  int sameCount = 0, oldestSame = -1, oldestAny = -1, free = -1;
  for (int c = 0; c < channels(); ++c) {
    const Voice& v = voices_[static_cast<size_t>(c)];
    if (v.end <= now) {
      if (free < 0) free = c;
      continue;
    }
    if (oldestAny < 0 || v.start < voices_[static_cast<size_t>(oldestAny)].start) oldestAny = c;
    if (v.effect != effect) continue;
    ++sameCount;
    if (oldestSame < 0 || v.start < voices_[static_cast<size_t>(oldestSame)].start) oldestSame = c;
  }
  // The limit comes before free channels: with maxVoices 2 and two such voices playing, the older
  // is replaced even if another channel is idle.
  if (sameCount >= std::max(1, maxVoices)) {
    choice.channel = oldestSame;
  } else if (free >= 0) {
    choice.channel = free;
  } else {
    choice.channel = oldestAny;
  }
  Voice& v = voices_[static_cast<size_t>(choice.channel)];
  // Must be read before the entry is overwritten below.
  if (v.end > now) choice.replacedEffect = v.effect;
  v = Voice{effect, now, now + seconds};
  return choice;
}

int VoiceTable::Active(int effect, double now) const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
    return v.end > now && (effect < 0 || v.effect == effect);
  }));
}

void VoiceTable::Free(int channel) {
  if (channel >= 0 && channel < channels()) voices_[static_cast<size_t>(channel)] = Voice{};
}

int VoiceTable::EffectOn(int channel, double now) const {
  if (channel < 0 || channel >= channels()) return -1;
  const Voice& v = voices_[static_cast<size_t>(channel)];
  return v.end > now ? v.effect : -1;
}

}  // namespace engine
