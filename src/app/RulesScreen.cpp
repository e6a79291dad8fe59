// The rules screen: the rules text in the device language, scrolled by dragging.
#include <algorithm>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTexts.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/GameObject.h"
#include "runtime/Input.h"
#include "runtime/World.h"
#include "runtime/ui/Theme.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
// Drags move a clipped label's text up and down, within the text's laid-out height.
class TextScroller : public Component {
 public:
  TextLabel* label = nullptr;

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch& touch) override { lastY_ = touch.point.y; }
  void OnTouchMove(const Touch& touch) override {
    ScrollBy(touch.point.y - lastY_);
    lastY_ = touch.point.y;
  }
  void ScrollBy(float delta) {
    if (!label) return;
    const float room = std::max(0.0f, label->LaidOutHeight() - label->Object().RectHeight());
    const float next = std::clamp(label->scrollOffset + delta, 0.0f, room);
    if (next == label->scrollOffset) return;
    label->scrollOffset = next;
    GetWorld().MarkChanged();
  }

 private:
  float lastY_ = 0;
};
// On a tall window the rules get a taller page: the panel and its text fill the height left.
class TallPage : public Component {
 public:
  GameObject* panel = nullptr;
  GameObject* text = nullptr;

 protected:
  void Update() override {
    const World& w = GetWorld();
    const float scale = w.OverlayScale() * Object().LossyScale().y;
    if (scale <= 0) return;
    const float height = std::clamp(w.WindowSize().y / scale - 200, 600.0f, 1600.0f);
    panel->SetRect(panel->RectWidth(), height);
    text->SetRect(text->RectWidth(), height - 50);
  }
};
}  // namespace

void SetUpRules(World& w) {
  ui::PlainCamera(w);
  ui::TableBackground(w);

  GameObject& root = ui::OverlayRoot(w, "rulesUi");
  root.AddComponent<OverlayAnchor>().fitSize = {1060, 740};
  GameObject& panel = ui::Panel(w, "rulesPanel", &root, {0, 30, 0}, 1000, 600, theme::PANEL, 26);
  auto& text = ui::Label(w, "rulesText", &panel, {0, 0, -1}, 920, 550, ScreenText("help_text"), 22);
  text.align = HAlign::Left;
  text.verticalAlign = VAlign::Top;
  text.clip = true;
  panel.AddComponent<TextScroller>().label = &text;
  auto& page = root.AddComponent<TallPage>();
  page.panel = &panel;
  page.text = &text.Object();

  GameObject& bottom = ui::OverlayRoot(w, "rulesBottom");
  auto& bottomAnchor = bottom.AddComponent<OverlayAnchor>();
  bottomAnchor.anchor = {0.5f, 0.0f};
  bottomAnchor.fitSize = {800, 720};
  ui::Button(w, "menuButton", &bottom, {0, 46, 0}, 280, 64, ScreenText("menu"), [] { MainMenuController::LoadMainMenuScene(); });
  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([] { MainMenuController::LoadMainMenuScene(); });
}
