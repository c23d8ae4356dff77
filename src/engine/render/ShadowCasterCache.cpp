/*
 * Compares each caster's mesh and matrix with the entry kept from the last Update, and so splits
 * the frame's list into still and moving ones. An entry becomes a member only while a redraw is
 * being ordered, so the flags handed out match what the kept map will hold.
 */
#include "engine/render/ShadowCasterCache.h"

namespace engine {

void ShadowCasterCache::Invalidate() {
  entries_.clear();
  drawn_ = false;
}

bool ShadowCasterCache::Update(uint64_t frame, uint64_t lightVersion, const std::vector<Caster>& casters,
                               std::vector<char>& isStatic) {
  bool redraw = !drawn_ || lightVersion != drawnLight_;
  bool canJoin = false;
  for (const Caster& c : casters) {
    auto [it, added] = entries_.try_emplace(c.id);
    Entry& e = it->second;
    if (added || e.mesh != c.mesh || e.model != c.model) {
      if (e.member) redraw = true;  // its old place is in the kept map
      e.member = false;
      e.still = 0;
      e.mesh = c.mesh;
      e.model = c.model;
    } else if (e.still < kStillFrames) {
      ++e.still;
    }
    e.seen = frame;
    if (!e.member && e.still >= kStillFrames) canJoin = true;
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.seen != frame) {
      if (it->second.member) redraw = true;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Newcomers are taken in batches: after a drawing at frame 100, a caster at rest waits until
  // frame 160 unless something else forces a redraw sooner.
  if (!redraw && canJoin && frame - drawnFrame_ >= kJoinEvery) redraw = true;
  if (redraw) {
    for (auto& [id, e] : entries_) e.member = e.still >= kStillFrames;
    drawn_ = true;
    drawnLight_ = lightVersion;
    drawnFrame_ = frame;
  }
  isStatic.resize(casters.size());
  for (size_t i = 0; i < casters.size(); ++i) isStatic[i] = entries_[casters[i].id].member ? 1 : 0;
  return redraw;
}

}  // namespace engine
