// The rules screen: the rules text in the device language, scrolled by dragging, with a scroll bar
// that shows how much lies above and below.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/GameObject.h"
#include "runtime/Input.h"
#include "runtime/World.h"
#include "runtime/ui/Theme.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
constexpr float PANEL_WIDTH = 1000, BODY_SIZE = 22, BUTTON_HEIGHT = 64, BAR_WIDTH = 8;

// Drags move a clipped label's text up and down, within the text's laid-out height; a bar at the
// panel's right edge shows the visible part of the whole text.
class TextScroller : public Component {
 public:
  TextLabel* label = nullptr;
  GameObject* track = nullptr;
  GameObject* thumb = nullptr;

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch& touch) override { lastY_ = touch.point.y; }
  void OnTouchMove(const Touch& touch) override {
    // The drag is in world units; the text may be drawn larger than its own units.
    const float scale = label ? label->Object().LossyScale().y / Object().LossyScale().y : 1.0f;
    ScrollBy((touch.point.y - lastY_) / std::max(scale, 0.01f));
    lastY_ = touch.point.y;
  }
  void ScrollBy(float delta) {
    if (!label) return;
    const float next = std::clamp(label->scrollOffset + delta, 0.0f, Room());
    if (next == label->scrollOffset) return;
    label->scrollOffset = next;
    GetWorld().MarkChanged();
  }

 protected:
  void Update() override {
    if (!label || !track || !thumb) return;
    const float room = Room();
    const bool scrolls = room > 0.5f;
    if (track->ActiveSelf() != scrolls) track->SetActive(scrolls);
    if (!scrolls) return;
    if (label->scrollOffset > room) label->scrollOffset = room;  // a window made larger shows more
    const float visible = label->Object().RectHeight();
    const float whole = label->LaidOutHeight();
    const float height = track->RectHeight();
    const float thumbHeight = std::max(height * visible / whole, height * 0.12f);
    const float y = height / 2 - thumbHeight / 2 - (height - thumbHeight) * label->scrollOffset / room;
    if (thumb->RectHeight() != thumbHeight) thumb->SetRect(BAR_WIDTH, thumbHeight);
    const Vec3 at = thumb->LocalPosition();
    if (at.y != y) thumb->SetLocalPosition({0, y, at.z});
  }

 private:
  float Room() const { return std::max(0.0f, label->LaidOutHeight() - label->Object().RectHeight()); }
  float lastY_ = 0;
};

// The size markup's sizes are pixels, where the label's own size is in its units: the headings
// are written for a pixel a unit, and scaled here with the text so they stay larger than it.
std::string ScaledMarkup(std::string_view text, float pixelsPerUnit) {
  std::string out;
  constexpr std::string_view TAG = "<size=";
  size_t pos = 0;
  for (size_t open = text.find(TAG); open != std::string_view::npos; open = text.find(TAG, pos)) {
    const size_t end = text.find('>', open);
    float size = 0;
    const char* first = text.data() + open + TAG.size();
    const char* last = end == std::string_view::npos ? first : text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, size);
    if (end == std::string_view::npos || ec != std::errc() || ptr != last) {
      out += text.substr(pos, open + TAG.size() - pos);
      pos = open + TAG.size();
      continue;
    }
    out += text.substr(pos, open - pos);
    out += std::string(TAG) + std::to_string(std::max(1L, std::lround(size * pixelsPerUnit))) + ">";
    pos = end + 1;
  }
  out += text.substr(pos);
  return out;
}

// The page takes the window's height where there is more of it, and the text is drawn larger where
// its own size would fall under the body text's size (phones, small windows).
class RulesPage : public Component {
 public:
  GameObject* panel = nullptr;
  TextLabel* text = nullptr;
  GameObject* track = nullptr;
  std::string rules;

 protected:
  void Update() override {
    const World& w = GetWorld();
    const float scale = w.OverlayScale() * Object().LossyScale().y;
    if (scale <= 0) return;
    const float height = std::clamp(w.WindowSize().y / scale - 200, 600.0f, 1600.0f);
    const float textScale =
        std::max(1.0f, theme::MIN_BODY_TEXT_DP * theme::PixelsPerDp(w.WindowSize()) / (BODY_SIZE * scale));
    panel->SetRect(panel->RectWidth(), height);
    GameObject& label = text->Object();
    label.SetLocalScale({textScale, textScale, 1});
    label.SetRect((PANEL_WIDTH - 80) / textScale, (height - 50) / textScale);
    const float pixelsPerUnit = w.OverlayScale() * label.LossyScale().y;
    if (std::fabs(pixelsPerUnit - markupScale_) > 0.001f) {
      markupScale_ = pixelsPerUnit;
      text->SetText(ScaledMarkup(rules, pixelsPerUnit));
    }
    track->SetLocalPosition({PANEL_WIDTH / 2 - 22, 0, -1});
    track->SetRect(BAR_WIDTH, height - 60);
  }

 private:
  float markupScale_ = 0;
};
}  // namespace

void SetUpRules(World& w, const Services& services) {
  ui::PlainCamera(w);
  ui::TableBackground(w, services.preferences);

  GameObject& root = ui::OverlayRoot(w, "rulesUi");
  root.AddComponent<OverlayAnchor>().fitSize = {1060, 740};
  GameObject& panel = ui::Panel(w, "rulesPanel", &root, {0, 30, 0}, PANEL_WIDTH, 600, theme::PANEL, 26);
  auto& text = ui::Label(w, "rulesText", &panel, {-6, 0, -1}, PANEL_WIDTH - 80, 550, I18n::GetI18nString("help_text"), BODY_SIZE);
  text.align = HAlign::Left;
  text.verticalAlign = VAlign::Top;
  text.clip = true;

  GameObject& track = ui::Panel(w, "rulesScrollBar", &panel, {PANEL_WIDTH / 2 - 22, 0, -1}, BAR_WIDTH, 540, theme::TRACK, BAR_WIDTH / 2);
  track.SetTouchable(false);
  GameObject& thumb = ui::Panel(w, "rulesScrollThumb", &track, {0, 0, -0.5f}, BAR_WIDTH, 100, theme::ACCENT, BAR_WIDTH / 2);
  thumb.SetTouchable(false);

  auto& scroller = panel.AddComponent<TextScroller>();
  scroller.label = &text;
  scroller.track = &track;
  scroller.thumb = &thumb;
  auto& page = root.AddComponent<RulesPage>();
  page.panel = &panel;
  page.text = &text;
  page.rules = text.Text();
  page.track = &track;

  GameObject& bottom = AnchoredRoot(
      w, "rulesBottom",
      {.anchor = {0.5f, 0.0f}, .fitSize = {800, 720}, .uprightFitSize = {320, 200}, .fingerUnits = BUTTON_HEIGHT});
  ui::Button(w, "menuButton", &bottom, {0, 46, 0}, 280, BUTTON_HEIGHT, I18n::GetI18nString("menu"), [&w] { MainMenuController::LoadMainMenuScene(w); });
  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([&w] { MainMenuController::LoadMainMenuScene(w); });
}
