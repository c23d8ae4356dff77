/*
 * Maps between Key values, script names and SDL key codes. The name functions share one table
 * indexed by the enum's value, so the table and the enum must list the keys in the same order,
 * while the SDL lookup ignores the table and counts within runs of neighbouring enum values. Input
 * that matches nothing comes back as Unknown, not as an error.
 */
#include "engine/input/Key.h"

#include <SDL2/SDL_keycode.h>

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

// Names of the keys in enum order.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// Valid only inside a run of consecutive enumerators, and unchecked: callers test the range first.
// Offset(Key::A, 2) is Key::C.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower needs a non-negative value, so a char that may be signed is converted to unsigned
  // first.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string_view KeyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kNames[i] : kNames[0];
}

Key KeyFromName(std::string_view name) {
  // The length test lets "Alpha7" become "7" but leaves a bare "alpha" alone.
  if (name.size() == 6 && EqualsIgnoringCase(name.substr(0, 5), "alpha")) name.remove_prefix(5);
  if (EqualsIgnoringCase(name, "enter")) return Key::Return;
  if (EqualsIgnoringCase(name, "esc")) return Key::Escape;
  for (int i = 1; i < kKeyCount; ++i)
    if (EqualsIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
  return Key::Unknown;
}

Key KeyFromSdlKeycode(int keycode) {
  // SDL gives letters their lowercase ASCII codes, so 'c' is SDLK_a + 2 and yields Key::C.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return Offset(Key::A, keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return Offset(Key::Alpha0, keycode - SDLK_0);
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return Offset(Key::F1, keycode - SDLK_F1);
  // Keypad digits are listed singly because SDL numbers keypad 0 after keypad 9, which rules out
  // the offset used above.
  switch (keycode) {
    case SDLK_KP_0: return Key::Alpha0;
    case SDLK_KP_1: return Key::Alpha1;
    case SDLK_KP_2: return Key::Alpha2;
    case SDLK_KP_3: return Key::Alpha3;
    case SDLK_KP_4: return Key::Alpha4;
    case SDLK_KP_5: return Key::Alpha5;
    case SDLK_KP_6: return Key::Alpha6;
    case SDLK_KP_7: return Key::Alpha7;
    case SDLK_KP_8: return Key::Alpha8;
    case SDLK_KP_9: return Key::Alpha9;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

}  // namespace engine
