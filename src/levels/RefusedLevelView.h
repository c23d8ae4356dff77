#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Client {

// Stands in for a level whose file the checker refused: the scene shows what is wrong and
// offers the way back to the last level that plays. The autoplay bot reads it too.
class RefusedLevelView : public engine::Cloneable<RefusedLevelView> {
 public:
  std::string level;                  // the refused level's scene name
  std::vector<std::string> messages;  // "FILE: json-path: what is wrong"
  std::string backLevel;              // the scene the player goes back to; empty when none plays
  int backPosition = -1;              // its position in the level sequence

  // Puts the player's level position back to `backPosition` and loads `backLevel`.
  void GoBack();
};

}  // namespace Client
