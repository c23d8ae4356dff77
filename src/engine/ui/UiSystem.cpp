/*
 * Draws the enabled canvases into one list and routes pointer and Back input to tap handlers.
 * Canvases gives the root canvases from bottom to top; drawing walks them in that order and hit
 * testing walks them backwards, so what is seen on top is what gets tapped. A press remembers its
 * target on the way down, and the tap is delivered only if the release lands on the same target.
 * One shared State holds the canvases, the press and the frame's list. Install must run once
 * before the hooks and the pointer handler take effect.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Time.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBackAction.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTapHandler.h"

namespace engine {
namespace {

struct Press {
  Ref<GameObject> target;  // the tap target the press started on
  bool active = false;
  bool over = false;  // the pointer is over the target now
};

struct State {
  std::vector<Ref<Canvas>> canvases;  // enabled canvases, in the order they were enabled
  DrawList2D frameList;
  std::int64_t frameListFrame = -1;  // the frame frameList was built in
  bool frameListDrawn = false;       // someone draws the list: build it every frame
  Press press;
  bool installed = false;
};


// Built on first use, so a canvas can be added before Install has run.
State& S() {
  static State state;
  return state;
}

void BuildFrameList() {
  State& s = S();
  UiSystem::BuildDrawList(s.frameList);
  // The stamp lets DrawList tell whether the list already belongs to this frame.
  s.frameListFrame = Time::frameCount;
}

bool HasCanvasAbove(const GameObject* go) {
  for (const Transform* t = go->transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return true;
  return false;
}

// Sibling indices from the scene root down to `go`, the root's index among its scene's roots
// first (the persistent scene's roots after the active scene's).
std::vector<int> HierarchyPath(const GameObject* go, const std::unordered_map<const GameObject*, int>& rootIndex) {
  // The third child of the second root gets {1, 2}. Compared element by element, a parent's path
  // is a prefix of its child's and sorts first.
  std::vector<int> path;
  const Transform* t = go->transform();
  for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
  const auto it = rootIndex.find(t->gameObject());
  // A root found in neither scene counts as index 0.
  path.push_back(it == rootIndex.end() ? 0 : it->second);
  std::reverse(path.begin(), path.end());
  return path;
}

std::unordered_map<const GameObject*, int> RootIndices() {
  std::unordered_map<const GameObject*, int> index;
  SceneManager& sm = SceneManager::Get();
  // Numbering runs on across the scenes: with three active roots (0 to 2), the first persistent
  // root is 3.
  int next = 0;
  for (Scene* scene : {sm.ActiveScene(), sm.PersistentScene()})
    if (scene)
      for (GameObject* root : scene->RootObjects()) index[root] = next++;
  return index;
}

template <class T, class F>
void ForEachLive(const GameObject* go, F&& f) {
  for (const auto& c : go->components())
    if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive()) f(t);
}

void DrawWalk(GameObject* go, const internal::UiPlacement& parent, DrawList2D& out) {
  if (!go->activeSelf()) return;
  // A nested canvas starts its own root placement here but still draws at its place in this walk,
  // so its sortOrder has no say.
  const internal::UiPlacement p = internal::Place(*go, parent, true);
  // Buttons set their graphics' looks before the graphics draw.
  ForEachLive<UiButton>(go, [](UiButton* b) {
    if (b->enabled()) b->ApplyLook();
  });
  const Rect2D screen = p.Mapped();
  const float pixelsPerUnit = p.UnitScale();
  ForEachLive<UiGraphic>(go, [&](UiGraphic* g) {
    if (g->enabled()) g->AppendTo(out, screen, pixelsPerUnit);
  });
  for (Transform* child : go->transform()->children()) DrawWalk(child->gameObject(), p, out);
}

// The topmost raycast target of `go`'s subtree under `point`: later children first, then the
// object's own graphics, last added first.
UiGraphic* HitWalk(GameObject* go, const internal::UiPlacement& parent, glm::vec2 point) {
  if (!go->activeSelf()) return nullptr;
  const internal::UiPlacement p = internal::Place(*go, parent, true);
  const auto& children = go->transform()->children();
  // This must stay the exact reverse of DrawWalk's order, or taps would go to something other than
  // what is drawn on top.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (UiGraphic* hit = HitWalk((*it)->gameObject(), p, point)) return hit;
  const Rect2D screen = p.Mapped();
  // Tested after the children, because a child may stick out of its parent's rectangle and can
  // still be hit there.
  if (!screen.Contains(point)) return nullptr;
  const auto& components = go->components();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    auto* g = ComponentCast<UiGraphic>(it->get());
    if (g && g->IsAlive() && g->enabled() && g->raycastTarget) return g;
  }
  return nullptr;
}

// A button that is not interactable still counts as long as it is enabled, which is how it keeps
// taps from its parents.
bool HasTapHandler(const GameObject* go) {
  bool any = false;
  ForEachLive<UiTapHandler>(go, [&](UiTapHandler* h) { any = any || h->enabled(); });
  return any;
}

// The nearest object from the graphic's own up that has an enabled tap handler.
GameObject* TapTargetOf(const UiGraphic* graphic) {
  if (!graphic) return nullptr;
  for (Transform* t = graphic->transform(); t; t = t->parent())
    if (HasTapHandler(t->gameObject())) return t->gameObject();
  return nullptr;
}

void DeliverTap(GameObject* target, const UiTap& tap) {
  // Handlers may hide, destroy or add things: collect them first, and skip any that go.
  std::vector<Ref<UiTapHandler>> handlers;
  ForEachLive<UiTapHandler>(target, [&](UiTapHandler* h) {
    if (h->enabled()) handlers.emplace_back(h);
  });
  // Each handler is checked again just before its call, since an earlier one may have disabled it
  // or hidden the object.
  for (const auto& h : handlers)
    if (UiTapHandler* handler = h.get(); handler && handler->isActiveAndEnabled()) handler->OnTap(tap);
}

// The shown back actions of `go`'s subtree in draw order (parents before children).
void CollectBackActions(GameObject* go, std::vector<UiBackAction*>& out) {
  if (!go->activeSelf()) return;
  ForEachLive<UiBackAction>(go, [&](UiBackAction* b) {
    if (b->enabled() && b->button) out.push_back(b);
  });
  for (Transform* child : go->transform()->children()) CollectBackActions(child->gameObject(), out);
}

void AppendCircle(DrawList2D& out, glm::vec2 center, float radius, glm::vec4 color) {
  DrawItem2D item;
  item.kind = DrawItem2D::Kind::Rect;
  item.min = center - glm::vec2(radius);
  item.max = center + glm::vec2(radius);
  // A corner radius of half the side turns the square into a circle: radius 50 gives a 100 by 100
  // box.
  item.cornerRadius = radius;
  item.color = color;
  out.items.push_back(std::move(item));
}

void AppendJoystick(DrawList2D& out) {
  const Joystick& joystick = Joystick::Main();
  if (!UiSystem::showJoystick || !joystick.isActive()) return;
  const float radius = joystick.radiusPixels();
  AppendCircle(out, joystick.center(), radius, UiSystem::joystickRingColor);
  AppendCircle(out, joystick.knob(), radius * UiSystem::joystickKnobFraction, UiSystem::joystickKnobColor);
}

}  // namespace

void UiSystem::Install() {
  State& s = S();
  Input::SetPointerHandler(&UiSystem::HandlePointer);
  // A repeated call only sets the pointer handler again. Adding the hooks twice would handle one
  // Escape press twice and could close two popups.
  if (s.installed) return;
  s.installed = true;
  // First thing of the frame: the UI and the joystick see the pointer before any behaviour runs.
  Loop::AddHook(LoopPhase::Input, [] {
    Input::BeginFrame();
    if (Input::GetKeyDown(Key::Escape)) HandleBack();
  }, -1000);
  // After everything that moves or changes the UI this frame, before the renderer draws; only
  // once something draws the list (a headless run never builds it).
  Loop::AddHook(LoopPhase::AfterLateUpdate, [] {
    if (S().frameListDrawn) BuildFrameList();
  }, 1000);
}

const DrawList2D& UiSystem::DrawList() {
  State& s = S();
  // The first call switches on the per-frame build and, with no list for this frame yet, builds
  // one at once. The returned list is shared and is overwritten by the next build.
  s.frameListDrawn = true;
  if (s.frameListFrame != Time::frameCount) BuildFrameList();
  return s.frameList;
}

void UiSystem::AddCanvas(Canvas* canvas) {
  auto& list = S().canvases;
  // Adding a canvas again keeps its first position and avoids drawing it twice.
  const bool known = std::any_of(list.begin(), list.end(), [&](const Ref<Canvas>& c) { return c.get() == canvas; });
  if (!known) list.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
  auto& list = S().canvases;
  // Entries whose canvas is already destroyed are dropped along the way.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Ref<Canvas>& c) { return !c || c.get() == canvas; }),
             list.end());
}

std::vector<Canvas*> UiSystem::Canvases() {
  std::vector<Canvas*> roots;
  // Nested canvases are left out because the walk from their root reaches them already.
  for (const auto& ref : S().canvases)
    if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) roots.push_back(c);
  if (roots.size() < 2) return roots;
  const auto rootIndex = RootIndices();
  std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
  for (Canvas* c : roots) keyed.emplace_back(HierarchyPath(c->gameObject(), rootIndex), c);
  // sortOrder decides first, then the hierarchy: orders 0, 5, 0 with paths {2}, {0}, {1} come out
  // as {1}, {2}, {0}. Equal keys stay in the order they were enabled.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second->sortOrder != b.second->sortOrder) return a.second->sortOrder < b.second->sortOrder;
    return a.first < b.first;
  });
  for (size_t i = 0; i < keyed.size(); ++i) roots[i] = keyed[i].second;
  return roots;
}

void UiSystem::BuildDrawList(DrawList2D& out) {
  out.Clear();
  // The empty placement is never used, as the canvas object itself starts a root in Place.
  for (Canvas* canvas : Canvases()) DrawWalk(canvas->gameObject(), internal::UiPlacement{}, out);
  // Added last, so the joystick lies over all canvases.
  AppendJoystick(out);
}

UiGraphic* UiSystem::Raycast(glm::vec2 screenPoint) {
  const auto canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (UiGraphic* hit = HitWalk((*it)->gameObject(), internal::UiPlacement{}, screenPoint)) return hit;
  return nullptr;
}

GameObject* UiSystem::TapTargetAt(glm::vec2 screenPoint) { return TapTargetOf(Raycast(screenPoint)); }

// True means the UI took the event. Only a press can return it; moves and releases return false
// even while a button is held.
bool UiSystem::HandlePointer(const PointerEvent& event) {
  Press& press = S().press;
  switch (event.phase) {
    case PointerPhase::Down: {
      UiGraphic* hit = Raycast(event.position);
      // Any raycast target claims the press, even one without a tap handler, so a plain panel
      // shields the game area.
      if (!hit) return false;
      // Other buttons are claimed too but leave a running primary press alone.
      if (event.button == 0) {
        press.target = TapTargetOf(hit);
        press.active = press.target.get() != nullptr;
        press.over = press.active;
      }
      return true;
    }
    case PointerPhase::Move:
      // Sliding off the target and back on makes it pressed again, because the press stays active
      // in between.
      if (press.active) press.over = press.target.get() != nullptr && TapTargetAt(event.position) == press.target.get();
      return false;
    case PointerPhase::Up: {
      if (event.button != 0 || !press.active) return false;
      GameObject* target = press.target.get();
      // Cleared before the tap is delivered, so a button's listeners already see it as not
      // pressed.
      press = Press{};
      // The release point is tested afresh rather than taken from `over`, which holds the result
      // of the last move.
      if (target && target->activeInHierarchy() && TapTargetAt(event.position) == target)
        DeliverTap(target, UiTap{event.position, event.button});
      return false;
    }
  }
  return false;
}

bool UiSystem::HandleBack() {
  std::vector<UiBackAction*> shown;
  for (Canvas* canvas : Canvases()) CollectBackActions(canvas->gameObject(), shown);
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    GameObject* button = (*it)->button;
    // A back action whose button can't take the tap is passed over, and the next one below gets
    // the key.
    if (!button->activeInHierarchy() || !HasTapHandler(button)) continue;
    UiTap tap;
    if (const auto* rect = button->GetComponent<UiRect>()) tap.position = rect->screenRect().center();
    DeliverTap(button, tap);
    // The key counts as used once a tap is delivered, even if the button is not interactable and
    // ignores it.
    return true;
  }
  return false;
}

bool UiSystem::IsPressed(const GameObject* object) {
  const Press& press = S().press;
  // Both flags are needed: a press dragged off its button is still active but no longer over it.
  return object && press.active && press.over && press.target.get() == object;
}

void UiSystem::Reset() {
  S().press = Press{};
  S().frameList.Clear();
  // Makes the next DrawList call build again even within the same frame. Canvases and hooks stay
  // registered.
  S().frameListFrame = -1;
}

}  // namespace engine
