#pragma once
#include <string>
#include <vector>

namespace Client {

// The hat catalogue (a configuration asset). A hat's id is its index in `hats`; the same
// index picks the hat's model on the runner and its cell in the shop.
struct HatConfig {
  struct Hat {
    // Authored with the catalogue; no operation of the game reads it.
    bool isIgnore = false;
    // The hat's display name (catalogue data; the shop shows pictures, not names).
    std::string name;
    // The hat's picture for the shop cells.
    std::string sprite;
    // Free-form description of the hat's model for the renderer.
    std::string look;
  };

  std::vector<Hat> hats;
};

}  // namespace Client
