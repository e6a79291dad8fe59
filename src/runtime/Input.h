#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace runtime {

class Component;
class GameObject;

enum class Key {
  Escape, Return, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab, Space, F1, F9, F11,
  // Tab with Shift held: back through the controls.
  BackTab,
  // The letter and digit keys, by the letter on the key (keyboard play).
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Other
};
// The key of a letter (a to z) or a digit, or Other.
inline Key KeyOfChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
  if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
  return Key::Other;
}
// The platform back key: Escape on a desktop, the back button on a phone.
inline constexpr Key BACK_KEY = Key::Escape;

// A touch as a component sees it: where it is on the screen (pixels, origin bottom left) and at the
// touched object's layer (world units through the camera, or overlay units).
struct Touch {
  Vec2 screen;
  Vec2 point;
  GameObject* hit = nullptr;  // the touchable object under the pointer
};

// Pointer and key events from a backend, queued and delivered at the start of the next frame.
// Hit testing: the topmost touchable object under the pointer, overlay objects before world objects,
// then the smallest depth, then the later made. The touch goes to the first object, from the hit one
// up through its parents, with a component that handles touches; an object without one blocks it.
class Input {
 public:
  struct Event {
    enum class Kind { Down, Move, Up, KeyDown, Text } kind;
    Vec2 window;  // pixels, origin top left, as window systems report them
    Key key = Key::Other;
    std::string text;
  };

  void PointerDown(float x, float y) { Push({Event::Kind::Down, {x, y}, Key::Other, {}}); }
  void PointerMove(float x, float y) { Push({Event::Kind::Move, {x, y}, Key::Other, {}}); }
  void PointerUp(float x, float y) { Push({Event::Kind::Up, {x, y}, Key::Other, {}}); }
  void KeyDown(Key key) { Push({Event::Kind::KeyDown, {}, key, {}}); }
  void TextInput(std::string text) { Push({Event::Kind::Text, {}, Key::Other, std::move(text)}); }
  bool HasPendingEvents() const { return !events_.empty(); }

  // During a frame: keys that went down in it, and the pointer.
  bool GetKeyDown(Key key) const;
  // Every key that went down in this frame, in the order pressed.
  const std::vector<Key>& KeysDown() const { return keysDown_; }
  // Takes a key press of this frame away from the components that come later (something that
  // covers the screen answers the back key itself).
  void ConsumeKeyDown(Key key);
  bool PointerPressed() const { return pressed_; }
  Vec2 PointerScreen() const { return pointerScreen_; }

  void SetFocus(Component* component);
  Component* Focus() const { return focus_; }

 private:
  friend class World;
  void Push(Event event) { events_.push_back(std::move(event)); }
  std::vector<Event> events_;
  std::vector<Key> keysDown_;
  bool pressed_ = false;
  Vec2 pointerScreen_;
  GameObject* pressedObject_ = nullptr;
  Component* pressedHandler_ = nullptr;
  Component* focus_ = nullptr;
};

}  // namespace runtime
