#pragma once
#include <string_view>

namespace engine {

// The keyboard keys the game and the development shortcuts read. Keypad digits report as
// the digit keys, so "1" works on either.
enum class Key {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Return, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count,  // number of keys, not a key
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// The key's name as scripts write it: "A", "1", "Up", "F11", "Space", "LeftAlt".
std::string_view KeyName(Key key);
// The key of a name (case-insensitive; "Alpha1" and "1" both work); Unknown when none matches.
Key KeyFromName(std::string_view name);
// The key of an SDL key code (SDL_Keycode); Unknown for keys the game does not use.
Key KeyFromSdlKeycode(int keycode);

}  // namespace engine
