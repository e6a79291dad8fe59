#include "play/TutorialTips.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "i18n/TextTable.h"
#include "play/OkDialogControlller.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "table/TableArrangement.h"

using namespace runtime;
using tabledesign::Upright;

void TipHighlight::Update() {
  const float open = panel ? std::min(panel->LocalScale().x, panel->LocalScale().y) : 0.0f;
  const bool up = open > 0.001f && !targets.empty();
  if (frame->ActiveSelf() != up) frame->SetActive(up);
  if (shade->ActiveSelf() != up) shade->SetActive(up);
  if (!up) return;
  World& w = GetWorld();
  const float unit = w.OverlayScale();
  const Vec2 window{w.WindowSize().x / unit, w.WindowSize().y / unit};
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  for (GameObject* t : targets)
    for (const Vec3& c : t->WorldCorners()) {
      const Vec2 s = w.LayerToScreen(c, Layer::World);
      left = std::min(left, s.x / unit);
      right = std::max(right, s.x / unit);
      bottom = std::min(bottom, s.y / unit);
      top = std::max(top, s.y / unit);
    }
  // The frame keeps its bars whole inside the window, also round piles that lie near its edge.
  const float inset = BAR / 2;
  left = std::max(left - PAD, inset);
  right = std::min(right + PAD, window.x - inset);
  bottom = std::max(bottom - PAD, inset);
  top = std::min(top + PAD, window.y - inset);
  const float z = panel->Position().z;
  frame->SetPosition({(left + right) / 2, (bottom + top) / 2, z + 0.3f});
  const float width = right - left, height = top - bottom;
  const auto& parts = frame->Children();
  parts[0]->SetRect(width, height);
  parts[1]->SetLocalPosition({0, height / 2, 0});
  parts[1]->SetRect(width + BAR, BAR);
  parts[2]->SetLocalPosition({0, -height / 2, 0});
  parts[2]->SetRect(width + BAR, BAR);
  parts[3]->SetLocalPosition({-width / 2, 0, 0});
  parts[3]->SetRect(BAR, height + BAR);
  parts[4]->SetLocalPosition({width / 2, 0, 0});
  parts[4]->SetRect(BAR, height + BAR);
  const float phase = static_cast<float>(w.Time().time) * 6.2831853f / PULSE_SECONDS;
  frame->SetAlpha(std::clamp(open, 0.0f, 1.0f) * (pulses ? 0.75f + 0.25f * std::sin(phase) : 1.0f));
  // Above, below, and left and right of the frame, to the window's edges.
  // On whole pixels, so the four pieces meet without a seam.
  auto snap = [unit](float v, float most) { return std::clamp(std::round(v * unit) / unit, 0.0f, most); };
  const float l = snap(left, window.x), r = snap(right, window.x);
  const float b = snap(bottom, window.y), t = snap(top, window.y);
  const Rect pieces[4] = {{0, t, window.x, window.y - t}, {0, 0, window.x, b}, {0, b, l, t - b}, {r, b, window.x - r, t - b}};
  const auto& shades = shade->Children();
  for (size_t i = 0; i < 4; ++i) {
    shades[i]->SetPosition({pieces[i].x + pieces[i].width / 2, pieces[i].y + pieces[i].height / 2, z + 0.4f});
    shades[i]->SetRect(std::max(pieces[i].width, 0.0f), std::max(pieces[i].height, 0.0f));
  }
  shade->SetAlpha(SHADE * std::clamp(open, 0.0f, 1.0f));
}

void TutorialTips::Begin() { pending_ = true; }

void TutorialTips::Next() {
  if (index_ < 1 || index_ > COUNT) return;
  if (++index_ > COUNT) return Close();
  Show();
}

void TutorialTips::Skip() {
  if (index_ < 1 || index_ > COUNT) return;
  Log::Info("Tips skipped at tip " + std::to_string(index_));
  index_ = COUNT + 1;
  Close();
}

int TutorialTips::Current() const { return index_; }

void TutorialTips::Start() {
  if (pending_) StartRoutine("tutorialTips", AfterTheDeal());
}

Routine TutorialTips::AfterTheDeal() {
  co_await WaitSeconds(1.8f);
  if (index_ != 0) co_return;
  index_ = 1;
  Show();
  dialog->Show();
}

void TutorialTips::Show() {
  const std::string key = "tut_" + std::to_string(index_);
  std::string text = I18n::GetI18nString(key);
  // A language without the tips gets them in English rather than as their keys.
  if (text == key) text = I18n::GetI18nString(key, Language::English);
  dialog->SetText(text);
  if (nextCaption) nextCaption->SetText(I18n::GetI18nString(index_ == COUNT ? "ok" : "next"));
  if (highlight) highlight->targets = targets[static_cast<size_t>(index_ - 1)];
}

void TutorialTips::Close() {
  if (highlight) highlight->targets.clear();
  dialog->Hide();
}

void TipsPlace::Update() {
  const bool upright = Upright(GetWorld());
  if (placed_ && upright == upright_) return;
  placed_ = true;
  upright_ = upright;
  // Upright the panel is narrow, so that it can grow until its buttons suit a finger.
  const float width = upright ? 500 : 800, height = upright ? 310 : 290;
  Object().SetRect(width, height);
  Object().SetLocalPosition({0, -height / 2 - 14, Object().LocalPosition().z});
  // The heading along the top, the tip below it, the buttons at the bottom.
  if (title) {
    title->Object().SetLocalPosition({0, height / 2 - 30, -1});
    title->Object().SetRect(width - 60, 40);
  }
  const float textTop = height / 2 - (title ? 52 : 14), textBottom = -height / 2 + 80;
  text->Object().SetLocalPosition({0, (textTop + textBottom) / 2, -1});
  text->Object().SetRect(width - 50, textTop - textBottom);
  // Upright the root grows to a finger's size, which makes these the body text's size on both.
  text->fontSize = upright ? 21 : 26;
  const float buttons = -height / 2 + 42;
  // Wide, the buttons take more of the panel, so long captions need not shrink.
  const float apart = upright ? 118 : 140, buttonWidth = upright ? 220 : 250;
  for (GameObject* button : {next, skip}) {
    button->SetRect(buttonWidth, button->RectHeight());
    if (auto* caption = button->GetComponentInChildren<TextLabel>())
      caption->Object().SetRect(buttonWidth - 20, caption->Object().RectHeight());
  }
  next->SetLocalPosition({apart, buttons, -1});
  skip->SetLocalPosition({-apart, buttons, -1});
}
