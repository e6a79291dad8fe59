/*
 * Paints pictures, plain rectangles and text at corners the scene has already turned into output
 * pixels, and sums up in a 64-bit key what a painting depends on. Appearance folds a drawable's
 * own state into that key, so a new field that affects what Draw paints belongs there too, or a
 * frame that redraws only changes would miss it. Corners, opacity and the place of the clipping
 * object stay out of it; the scene adds them. A label keeps its last layout between draws, and the
 * revision raised by SetText tells both the key and that layout of a new text.
 */
#include "runtime/draw/Drawables.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace runtime {

namespace {
float Distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Folds values into one 64-bit key (FNV-1a over their bytes).
struct Fold {
  uint64_t value = 1469598103934665603ull;
  template <typename T>
  Fold& Add(const T& v) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    return *this;
  }
  Fold& Add(const std::string& s) {
    for (unsigned char c : s) value = (value ^ c) * 1099511628211ull;
    // The length goes in too, so "ab" then "c" and "a" then "bc" feed different bytes.
    return Add(s.size());
  }
  Fold& Add(Color c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
};
}  // namespace

uint64_t Drawable::Appearance() const {
  return Fold().Add(Object().DrawStamp()).Add(color).Add(clipTo).value;
}

uint64_t SpriteRenderer::Appearance() const { return Fold().Add(picture).Add(color).Add(cornerRadius).Add(clipTo).value; }

uint64_t TextLabel::Appearance() const {
  return Fold()
      .Add(revision_)
      .Add(color)
      .Add(fontSize)
      .Add(align)
      .Add(verticalAlign)
      .Add(wrap)
      .Add(bold)
      .Add(clip)
      .Add(scrollOffset)
      .Add(shrinkToFit)
      .Add(clipTo)
      .value;
}

void SpriteRenderer::Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float pixelsPerUnit, float alpha) {
  Color tint = color;
  tint.a *= alpha;
  if (tint.a <= 0) return;
  if (!picture.empty()) {
    canvas.DrawPicture(picture, corners, tint);
  } else {
    const float scale = Object().LossyScale().x;
    canvas.FillRoundedQuad(corners, cornerRadius * std::fabs(scale) * pixelsPerUnit, tint);
  }
}

void TextLabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ++revision_;
  if (Attached()) Object().MarkDrawChanged();
}

void TextLabel::Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float pixelsPerUnit, float alpha) {
  Color tint = color;
  tint.a *= alpha;
  if (tint.a <= 0 || text_.empty()) return;
  // While the scale animates the text is laid out as at rest and drawn stretched: no font size is
  // opened and no line rendered for the sizes it passes through.
  const Vec2 k = canvas.PassingScale();
  // corners: bottom left, top left, top right, bottom right (pixels, y down).
  const float width = Distance(corners[1], corners[2]) / k.x;
  const float height = Distance(corners[0], corners[1]) / k.y;
  if (width <= 0 || height <= 0) return;
  // The size at rest: a font of 24 under a scale of 0.5 that is passing at 0.5 is laid out with
  // scale 1.
  const float scale = std::fabs(Object().LossyScale().y) / k.y;
  const float pixelSize = std::round(fontSize * scale * pixelsPerUnit);
  if (pixelSize < 1) return;
  const float wrapWidth = wrap ? width : 0;
  if (!cached_ || cached_->revision != revision_ || cached_->pixelSize != pixelSize || cached_->width != wrapWidth) {
    TextLayout laid = LayoutText(ParseSizeMarkup(text_, pixelSize), canvas.Metrics(bold), wrapWidth, align);
    if (shrinkToFit && laid.width > 0 && laid.height > 0 && (laid.width > width || laid.height > height)) {
      // A 200 by 40 layout in a 150 by 50 rectangle gives min(0.75, 1.25) = 0.75, so 30 pixels
      // become floor(22.5) = 22.
      const float fit = std::max(0.5f, std::min(width / laid.width, height / laid.height));
      laid = LayoutText(ParseSizeMarkup(text_, std::floor(pixelSize * fit)), canvas.Metrics(bold), wrapWidth, align);
    }
    // Kept under the size asked for, not the shrunk one, so the next draw asking for that size
    // finds it.
    cached_ = Cached{revision_, pixelSize, wrapWidth, std::move(laid)};
  }
  const TextLayout& layout = cached_->layout;
  // The divisor is not zero here: a zero scale makes pixelSize 0, which has already returned.
  laidOutHeight_ = layout.height / (scale * pixelsPerUnit);
  ++drawCount_;
  drawnLetterSize_ = 0;
  for (const PlacedRun& run : layout.runs)
    if (drawnLetterSize_ == 0 || run.size < drawnLetterSize_) drawnLetterSize_ = run.size;
  // Place the layout box inside the rectangle, then turn it with the rectangle.
  const float boxWidth = wrap ? width : layout.width;
  float dx = 0;
  if (!wrap && align == HAlign::Center) dx = (width - boxWidth) / 2;
  if (!wrap && align == HAlign::Right) dx = width - boxWidth;
  float dy = 0;
  if (verticalAlign == VAlign::Middle) dy = (height - layout.height) / 2;
  if (verticalAlign == VAlign::Bottom) dy = height - layout.height;
  // y points down, so a smaller dy moves the text up.
  dy -= scrollOffset * scale * pixelsPerUnit;
  dx *= k.x;
  dy *= k.y;
  const Vec2 top = corners[1];
  const float w = width * k.x, h = height * k.y;
  // ux and uy are one-pixel steps along the top and left edges, so dx and dy follow the rectangle
  // when it is turned.
  const Vec2 ux{(corners[2].x - corners[1].x) / w, (corners[2].y - corners[1].y) / w};
  const Vec2 uy{(corners[0].x - corners[1].x) / h, (corners[0].y - corners[1].y) / h};
  const Vec2 origin{top.x + ux.x * dx + uy.x * dy, top.y + ux.y * dx + uy.y * dy};
  const float degrees = std::atan2(ux.y, ux.x) * 57.2957795f;
  if (clip) canvas.SetClip(BoundsOf(corners));
  if (canvas.Passing())
    canvas.DrawTextScaled(layout, origin, tint, degrees, bold, k);
  else
    canvas.DrawText(layout, origin, tint, degrees, bold);
  if (clip) canvas.ClearClip();
}

}  // namespace runtime
