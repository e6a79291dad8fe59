/*
 * Paints a card in two layers on each draw: a live rim if the card is selected, hinted or hovered,
 * then the card's picture through the canvas cache. Awake finds the view on the same object, and
 * Draw reads its labels, field colour and flags afresh each time, so no card state is stored here.
 * Whatever the picture depends on must be in the cache key, while the rim stays outside it.
 */
#include "table/CardFaceRenderer.h"

#include <cmath>
#include <cstdio>

#include "runtime/GameObject.h"
#include "table/CardController2.h"

using namespace runtime;

namespace {
constexpr Color PAPER{0.99f, 0.98f, 0.95f, 1};
constexpr Color BACK{0.13f, 0.20f, 0.42f, 1};
constexpr Color BACK_TRIM{0.93f, 0.76f, 0.33f, 1};
constexpr Color SHADOW{0, 0, 0, 0.28f};
// Inside the rounded corners the card is solid paper (in fractions of its picture).
constexpr Rect OPAQUE_MIDDLE{0.01f, 0.08f, 0.95f, 0.80f};
// Rims around a card: chosen, suggested, under the pointer. Widths as shares of the card's width.
constexpr Color SELECTED_RIM{1.0f, 0.84f, 0.18f, 1};
constexpr Color HINT_RIM{0.45f, 0.95f, 1.0f, 1};
constexpr Color HOVER_RIM{1, 1, 1, 0.8f};
constexpr float SELECTED_WIDTH = 0.07f, HINT_WIDTH = 0.07f, HOVER_WIDTH = 0.045f;

// The corners moved outward by m pixels (the card is drawn upright).
std::array<Vec2, 4> Grown(const std::array<Vec2, 4>& corners, float m) {
  Vec2 mid{0, 0};
  for (const Vec2& c : corners) mid = {mid.x + c.x / 4, mid.y + c.y / 4};
  std::array<Vec2, 4> out = corners;
  for (Vec2& c : out) c = {c.x + (c.x < mid.x ? -m : m), c.y + (c.y < mid.y ? -m : m)};
  return out;
}

// Corner order as Draw expects it, with y growing downward: lower left, upper left, upper right,
// lower right.
std::array<Vec2, 4> Box(float x, float y, float w, float h) { return {Vec2{x, y + h}, Vec2{x, y}, Vec2{x + w, y}, Vec2{x + w, y + h}}; }

// Text centred in a box, at a pixel size.
void Text(Canvas& c, const std::string& text, float x, float y, float w, float h, float size, Color color, HAlign align) {
  TextLayout layout = LayoutText(ParseSizeMarkup(text, size), c.Metrics(true), w, align);
  c.DrawText(layout, {x, y + (h - layout.height) / 2}, color, 0, true);
}

// Two hex digits per channel as long as each lies between 0 and 1: 0.90, 0.62, 0.00 gives e59e00.
// Alpha is not part of the text.
std::string Hex(Color col) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x", static_cast<int>(col.r * 255), static_cast<int>(col.g * 255),
                static_cast<int>(col.b * 255));
  return text;
}
}  // namespace

void CardFaceRenderer::Awake() { view_ = Object().GetComponent<CardController2>(); }

void CardFaceRenderer::Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float, float alpha) {
  if (!view_ || alpha <= 0) return;
  const bool back = view_->showBackside;
  const std::string value = view_->textCenter ? view_->textCenter->Text() : "";
  const std::string mark = view_->groupMarkTop ? view_->groupMarkTop->Text() : "";
  const Color field = view_->colorBackground ? view_->colorBackground->color : Color{};
  // All backs share one picture. A face's key names everything the painter below reads; an input
  // left out would let two different faces share a picture.
  const std::string key = back ? "card-back" : "card:" + value + ":" + mark + ":" + Hex(field);
  const float width = std::hypot(corners[2].x - corners[1].x, corners[2].y - corners[1].y);
  const bool selected = view_->IsCardSelected();
  if (selected || view_->Hinted() || view_->Hovered()) {
    // Selection wins over a hint, and a hint over the pointer, for colour and width alike.
    const Color rim = selected ? SELECTED_RIM : view_->Hinted() ? HINT_RIM : HOVER_RIM;
    const float share = selected ? SELECTED_WIDTH : view_->Hinted() ? HINT_WIDTH : HOVER_WIDTH;
    const float m = share * width;
    // Drawn before the card, which then covers all but the margin. On a card 100 pixels wide the
    // selected rim reaches 7 pixels out with radius 10 + 7, so its curve stays parallel to the
    // card's corner.
    canvas.FillRoundedQuad(Grown(corners, m), width * 0.1f + m, {rim.r, rim.g, rim.b, rim.a * alpha});
  }
  canvas.DrawCached(key, corners, [&](Canvas& c, Vec2 size) {
    const float w = size.x, h = size.y;
    // The card is a little inside its box, so that its shadow fits in the picture.
    const float cw = w * 0.965f, ch = h * 0.965f;
    const float r = cw * 0.1f;
    c.FillRoundedQuad(Box(w - cw, h - ch, cw, ch), r, SHADOW);
    c.FillRoundedQuad(Box(0, 0, cw, ch), r, PAPER);
    if (back) {
      c.FillRoundedQuad(Box(cw * 0.06f, cw * 0.06f, cw * 0.88f, ch - cw * 0.12f), r * 0.7f, BACK_TRIM);
      c.FillRoundedQuad(Box(cw * 0.1f, cw * 0.1f, cw * 0.8f, ch - cw * 0.2f), r * 0.5f, BACK);
        Text(c, "★", 0, 0, cw, ch, cw * 0.5f, BACK_TRIM, HAlign::Center);
      return;
    }
    c.FillRoundedQuad(Box(cw * 0.07f, cw * 0.07f, cw * 0.86f, ch - cw * 0.14f), r * 0.7f, field);
    // Taken from the full width w, because the share already contains the 0.965 that shrinks w to
    // cw.
    Text(c, value, 0, 0, cw, ch, w * VALUE_SIZE_SHARE, PAPER, HAlign::Center);
    const float corner = cw * 0.21f;
    Text(c, value, cw * 0.1f, cw * 0.08f, cw * 0.5f, corner * 1.3f, corner, PAPER, HAlign::Left);
    // Mirrors the first corner value: this box ends at 0.9 of cw, as that one starts at 0.1.
    Text(c, value, cw * 0.4f, ch - cw * 0.08f - corner * 1.3f, cw * 0.5f, corner * 1.3f, corner, PAPER, HAlign::Right);
    Text(c, mark, cw * 0.62f, cw * 0.09f, cw * 0.26f, corner * 1.3f, corner * 0.7f, PAPER, HAlign::Center);
    Text(c, mark, cw * 0.12f, ch - cw * 0.09f - corner * 1.3f, cw * 0.26f, corner * 1.3f, corner * 0.7f, PAPER, HAlign::Center);
  }, OPAQUE_MIDDLE);
}
