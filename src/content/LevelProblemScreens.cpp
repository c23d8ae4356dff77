/*
 * Puts the checker's messages on screen, either as a scene of their own or as a layer over the
 * running level. Both ways go through ProblemsCanvas, which wraps the title and messages into
 * short lines and places them on a panel. The refused scene adds a camera, a view object holding
 * the level's details and, when there is a level to return to, a button that calls that view.
 */
#include "content/LevelProblemScreens.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLabel.h"
#include "levels/RefusedLevelView.h"

namespace Client {
namespace {

constexpr size_t kShownMessages = 8;  // more go to the log only
constexpr size_t kLineLength = 52;    // characters on one line of the message block
const glm::vec2 kCanvas{1080, 1920};

// Breaks a message into lines of at most kLineLength characters, at spaces where it can.
std::string Wrapped(const std::string& text) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // A word of 120 characters gives two full lines of 52, and the remaining 16 start the next
    // line. The line begun earlier is written out first to keep the order.
    while (word.size() > kLineLength) {  // a long path: cut it where it must
      if (!line.empty()) out += line + "\n", line.clear();
      out += word.substr(0, kLineLength) + "\n";
      word.erase(0, kLineLength);
    }
    // The 1 is the space between: a line of 45 takes a word of 6 (52 in all) but not one of 7.
    if (!line.empty() && line.size() + 1 + word.size() > kLineLength) out += line + "\n", line.clear();
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

std::string MessageBlock(const std::vector<std::string>& messages) {
  std::string block;
  for (size_t i = 0; i < messages.size() && i < kShownMessages; ++i) block += Wrapped(messages[i]) + "\n\n";
  // With 11 messages, 8 are shown and the last line reads "... and 3 more in the log".
  if (messages.size() > kShownMessages)
    block += "... and " + std::to_string(messages.size() - kShownMessages) + " more in the log";
  return block;
}

engine::GameObject* ProblemsCanvas(const std::string& name, const std::string& title,
                                   const std::vector<std::string>& messages, float opacity) {
  engine::GameObject* canvas = engine::CreateUiCanvas(name, kCanvas, false);
  engine::GameObject* panel = engine::CreateUiElement("Panel", canvas->transform());
  engine::AddUiImage(panel, {0.08f, 0.09f, 0.12f, opacity});
  engine::CreateUiLabel("Title", panel->transform(), {0.5f, 0.12f}, {1000, 200}, {0, 0}, Wrapped(title), 54,
                        {1, 0.8f, 0.3f, 1});
  auto* body = engine::CreateUiLabel("Messages", panel->transform(), {0.5f, 0.5f}, {1000, 1100}, {0, 0},
                                     MessageBlock(messages), 30);
  body->align = engine::TextAlign::Left;
  body->bold = false;
  return canvas;
}

}  // namespace

void BuildRefusedLevelScene(const std::string& level, const std::vector<std::string>& messages,
                            const std::string& backLevel, int backPosition) {
  engine::GameObject* camera = engine::GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();

  const std::string title = backLevel.empty() ? level + " cannot be played, and no other level can either"
                                              : level + " cannot be played";
  engine::GameObject* canvas = ProblemsCanvas("RefusedLevelCanvas", title, messages, 1);
  engine::GameObject* root = engine::GameObject::Create("RefusedLevel");
  auto* view = root->AddComponent<RefusedLevelView>();
  view->level = level;
  view->messages = messages;
  view->backLevel = backLevel;
  view->backPosition = backPosition;
  // The view is filled in before this return, so it carries the messages even when there is no
  // button.
  if (backLevel.empty()) return;
  engine::UiButton* back = engine::CreateUiButton("refused.back", canvas->transform(), {0.5f, 0.88f}, {600, 160},
                                                  {0, 0}, {0.25f, 0.65f, 1, 1}, "BACK TO " + backLevel, 44);
  // The handler keeps a plain pointer, so the view must live as long as the button can be pressed.
  back->onClick.push_back([view] { view->GoBack(); });
}

void ShowLevelFileProblems(const std::string& title, const std::vector<std::string>& messages) {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  // The old layer goes at once, before its successor of the same name is made, so layers do not
  // pile up. Without an active scene there is nothing to look for.
  if (engine::GameObject* old = scene ? scene->FindRoot("LevelFileProblems") : nullptr) engine::GameObject::DestroyImmediate(old);
  // An opacity of 0.85 lets the level show through, and the sort order puts the layer above
  // canvases with a lower one.
  ProblemsCanvas("LevelFileProblems", title, messages, 0.85f)->GetComponent<engine::Canvas>()->sortOrder = 100;
}

}  // namespace Client
