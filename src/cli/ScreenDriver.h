#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Client {

// Takes a screenshot run to one screen of the game and ends the run there, so every screen
// can be pictured from the command line (--screen NAME): it taps the buttons a player would,
// presses Escape for the pause menu and lets the autoplay bot race where a race is needed.
class ScreenDriver {
 public:
  // The screens it knows: start, hats, settings, lobby, race, stair, pause, podium, win, loss,
  // lost-podium (the podium after a loss), and the ads: interstitial, rewarded, debugger.
  static const std::vector<std::string>& Names();
  static bool IsKnown(const std::string& name);

  explicit ScreenDriver(std::string screen);
  // Whether the bot must play the race to reach the screen.
  bool NeedsAutoplay() const;
  // The level to play when none is asked for: the stair needs a level with stairs.
  std::optional<int> StartLevel() const { return screen_ == "stair" ? std::optional<int>(1) : std::nullopt; }
  // Whether the player's runner must stand still (the loss: the opponents take the crown).
  bool WantsIdleRunner() const { return screen_ == "loss" || screen_ == "lost-podium"; }
  // Call after every frame; asks the application to quit once the screen is on display.
  void AfterFrame();

 private:
  // Frames since `condition` first held (-1 while it has not).
  struct Since {
    int frames = -1;
    void Update(bool condition) { frames = frames >= 0 ? frames + 1 : (condition ? 0 : -1); }
  };

  bool TapWidget(const std::string& widget) const;

  std::string screen_;
  int frame_ = 0;
  bool tapped_ = false;
  Since race_, onStair_, gameOver_, results_, lobby_, escape_, adShown_;
};

}  // namespace Client
