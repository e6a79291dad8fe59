/*
 * Checks size markup parsing, text layout and scene drawing against numbers worked out by hand.
 * Fixed font metrics make widths and baselines simple products of the text size, and a recording
 * canvas turns each draw request into a short string, so the order of drawing can be compared as a
 * list. The markup parser's spans feed the layout, and the scene drawer walks a world built in the
 * test and calls the canvas. The last test covers the change flag of the world, which setters on
 * objects raise and TakeChanged reads and clears.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/Camera.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/draw/TextLayout.h"

using namespace runtime;

namespace {
// Every character is half its size wide; lines are 1.2 sizes high.
struct FixedMetrics : FontMetrics {
  float Width(std::string_view text, float size) override {
    float chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a Cyrillic letter of two
    // bytes counts as one character. "Правила" is 14 bytes but 7 characters, 70 px at size 20.
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) chars += 1;
    return chars * size * 0.5f;
  }
  float LineHeight(float size) override { return size * 1.2f; }
  // With the ascent equal to the size, the first baseline of a layout is simply the size of its
  // text.
  float Ascent(float size) override { return size; }
};

// Records what the scene asks it to draw.
struct RecordingCanvas : Canvas {
  FixedMetrics metrics;
  std::vector<std::string> drawn;
  Vec2 OutputSize() const override { return {800, 600}; }
  // Names a quad by the red part of its colour, so a shade of 0.2 is recorded as "quad 2". Tests
  // must give each quad its own tenth to tell them apart.
  void FillRoundedQuad(const std::array<Vec2, 4>&, float, Color c) override {
    drawn.push_back("quad " + std::to_string(static_cast<int>(c.r * 10)));
  }
  void DrawPicture(const std::string& path, const std::array<Vec2, 4>&, Color) override { drawn.push_back(path); }
  Vec2 PictureSize(const std::string&) override { return {0, 0}; }
  // Joins the runs without separators, so the record shows what text was drawn but not where its
  // lines broke.
  void DrawText(const TextLayout& layout, Vec2, Color, float, bool) override {
    std::string text;
    for (const auto& run : layout.runs) text += run.text;
    drawn.push_back("text " + text);
  }
  FontMetrics& Metrics(bool) override { return metrics; }
  // Records the key and leaves the paint callback uncalled, so nothing drawn inside a cached
  // picture would appear in the list.
  void DrawCached(const std::string& key, const std::array<Vec2, 4>&, const std::function<void(Canvas&, Vec2)>&, Rect) override {
    drawn.push_back("cached " + key);
  }
  void SetClip(const Rect&) override {}
  void ClearClip() override {}
};

// Flattens spans into one comparable string, such as "[30]Rules[20]\nPlay". The size is cut to a
// whole number, so fractional sizes would not show.
std::string Spans(const std::vector<TextSpan>& spans) {
  std::string out;
  for (const auto& s : spans) out += "[" + std::to_string(static_cast<int>(s.size)) + "]" + s.text;
  return out;
}
}  // namespace

TEST(SizeMarkup, SplitsTextAtSizeTags) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A closing tag returns to the size that enclosed it: in the nested case the size goes 20, 10,
  // 40, back to 10 and back to 20. A tag that is never closed, or whose size is zero or not a
  // number, stays in the text as written.
  const Case cases[] = {
      {"plain", "[20]plain"},
      {"<size=30>Rules</size>\nPlay", "[30]Rules[20]\nPlay"},
      {"a<size=10>b<size=40>c</size>d</size>e", "[20]a[10]b[40]c[10]d[20]e"},
      {"<size=30>never closed", "[20]<size=30>never closed"},
      {"<size=x>bad</size>", "[20]<size=x>bad</size>"},
      {"<size=0>zero</size>", "[20]<size=0>zero</size>"},
      {"<b>other tags stay</b>", "[20]<b>other tags stay</b>"},
      {"Правила <size=30>игры</size>", "[20]Правила [30]игры"},
      {"", ""},
  };
  // The 20 is the size for text outside any tag. Empty input yields no span at all, hence "" and
  // not "[20]".
  for (const Case& c : cases) EXPECT_EQ(Spans(ParseSizeMarkup(c.text, 20)), c.expected) << c.text;
}

TEST(TextLayout, WrapsAlignsAndBreaksLines) {
  FixedMetrics m;
  // Size 10: 5 px a character. "one two three" is 65 px wide.
  TextLayout one = LayoutText({{"one two three", 10}}, m, 0, HAlign::Left);
  // A maximum width of 0 means no wrapping: 13 characters of 5 px stay on one line of 12 px.
  ASSERT_EQ(one.runs.size(), 1u);
  EXPECT_FLOAT_EQ(one.width, 65);
  EXPECT_FLOAT_EQ(one.height, 12);

  // "one two" needs 7 characters, 35 px, which is over the 30 px limit, so each word gets its own
  // line.
  TextLayout wrapped = LayoutText({{"one two three", 10}}, m, 30, HAlign::Left);
  ASSERT_EQ(wrapped.runs.size(), 3u);
  EXPECT_EQ(wrapped.runs[1].text, "two");  // no space at a line's start
  // Two lines of 12 px lie above the third, and the ascent of 10 leads down to its baseline.
  EXPECT_FLOAT_EQ(wrapped.runs[2].baseline, 10 + 24);
  EXPECT_FLOAT_EQ(wrapped.height, 36);

  // Each line is centred by its own width: "ab" is 10 px and starts at (100 - 10) / 2 = 45, "abcd"
  // is 20 px and starts at 40.
  TextLayout centred = LayoutText({{"ab\nabcd", 10}}, m, 100, HAlign::Center);
  EXPECT_FLOAT_EQ(centred.runs[0].x, 45);
  EXPECT_FLOAT_EQ(centred.runs[1].x, 40);
  TextLayout right = LayoutText({{"ab", 10}}, m, 100, HAlign::Right);
  EXPECT_FLOAT_EQ(right.runs[0].x, 90);

  // A word wider than the limit is split between characters. 20 px holds four of them, which gives
  // "abcd", "efgh" and "ij" with no character lost.
  TextLayout longWord = LayoutText({{"abcdefghij", 10}}, m, 20, HAlign::Left);
  ASSERT_EQ(longWord.runs.size(), 3u);
  EXPECT_EQ(longWord.runs[0].text + longWord.runs[1].text + longWord.runs[2].text, "abcdefghij");
  EXPECT_EQ(longWord.runs[0].text, "abcd");

  // A heading line is as high as its size needs.
  TextLayout heading = LayoutText(ParseSizeMarkup("<size=30>Rules</size>\nplay", 10), m, 0, HAlign::Left);
  // The first line is 30 * 1.2 = 36 px high, and the second line's baseline is counted from there.
  // The newline itself belongs to the size 10 span and must not shrink the heading line.
  ASSERT_EQ(heading.runs.size(), 2u);
  EXPECT_FLOAT_EQ(heading.runs[0].baseline, 30);
  EXPECT_FLOAT_EQ(heading.runs[1].baseline, 36 + 10);
  EXPECT_FLOAT_EQ(heading.height, 36 + 12);
}

TEST(SceneDrawer, DrawsTheWorldBehindTheOverlayByDepth) {
  World world;
  world.SetWindowSize({800, 600});
  // Half the view height is 3 units, so 6 units fill 600 px and one unit is 100 px.
  world.CreateObject("camera").AddComponent<Camera>().orthographicSize = 3;
  // Makes a one by one sprite whose shade names it in the record and whose depth is its z. A
  // larger z is further from the camera.
  auto quad = [&](const char* name, float shade, float depth, Layer layer) -> GameObject& {
    GameObject& o = world.CreateObject(name);
    o.SetLayer(layer);
    o.SetLocalPosition({0, 0, depth});
    o.SetRect(1, 1);
    o.AddComponent<SpriteRenderer>().color = {shade, 0, 0, 1};
    return o;
  };
  quad("front", 0.1f, -5, Layer::World);
  quad("back", 0.2f, 5, Layer::World);
  // Its z of 10 would put it first if both layers shared one depth order, so its place at the end
  // of the list proves that the layers are drawn separately.
  GameObject& ui = quad("ui", 0.3f, 10, Layer::Overlay);
  ui.SetLocalPosition({400, 300, 10});
  ui.SetRect(100, 100);
  // The next three objects stay out of the drawing for different reasons: one is inactive, one has
  // an alpha of 0, and one has a height scaled to 0.
  GameObject& hidden = quad("hidden", 0.4f, 0, Layer::World);
  hidden.SetActive(false);
  GameObject& clear = quad("clear", 0.5f, 0, Layer::World);
  clear.SetAlpha(0);
  GameObject& flat = quad("flat", 0.6f, 0, Layer::World);
  flat.SetLocalScale({1, 0, 1});
  GameObject& text = world.CreateObject("label");
  text.SetRect(2, 1);
  text.AddComponent<TextLabel>().SetText("Hi");

  RecordingCanvas canvas;
  SceneDrawer drawer;
  drawer.Draw(world, canvas, 1);
  // World objects come from far to near, z 5, then the label, then z -5, and the overlay follows.
  EXPECT_EQ(canvas.drawn, (std::vector<std::string>{"quad 2", "text Hi", "quad 1", "quad 3"}));

  const Vec2 out = canvas.OutputSize();
  EXPECT_TRUE(SceneDrawer::IsVisible(world, ui, out, 1));
  EXPECT_FALSE(SceneDrawer::IsVisible(world, hidden, out, 1));
  EXPECT_FALSE(SceneDrawer::IsVisible(world, clear, out, 1));
  EXPECT_FALSE(SceneDrawer::IsVisible(world, flat, out, 1));
  // The rectangle is 100 px wide around x = 2000, well past the right edge at 800.
  ui.SetLocalPosition({2000, 300, 0});  // outside the window
  EXPECT_FALSE(SceneDrawer::IsVisible(world, ui, out, 1));

  // The world rectangle lands where the camera shows it: a unit square at the middle of an
  // 8 x 6 unit view is 100 px wide on an 800 px window.
  const Placement p = SceneDrawer::Place(world, world.Find("front")->GetComponent<SpriteRenderer>()->Object(), out, 1);
  // Corners 1 and 3 are diagonal opposites, 50 px either side of the window's middle at (400,
  // 300). The object's z of -5 has no effect on its size in an orthographic view.
  EXPECT_FLOAT_EQ(p.corners[1].x, 350);
  EXPECT_FLOAT_EQ(p.corners[1].y, 250);
  EXPECT_FLOAT_EQ(p.corners[3].x, 450);
  EXPECT_FLOAT_EQ(p.corners[3].y, 350);
  EXPECT_FLOAT_EQ(p.pixelsPerUnit, 100);
}

// A frame is drawn only after a change is reported: moving or turning an object by its world
// values (as the move tweens do) is a change too.
TEST(SceneDrawer, PlacingAnObjectByItsWorldValuesIsAChange) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> change;
  } cases[] = {
      {"world position", [](GameObject& o) { o.SetPosition({1, 2, 0}); }},
      {"world rotation", [](GameObject& o) { o.SetRotation(Quat::FromDegreesZ(30)); }},
      {"local position", [](GameObject& o) { o.SetLocalPosition({1, 2, 0}); }},
      {"local scale", [](GameObject& o) { o.SetLocalScale({2, 2, 1}); }},
  };
  for (const Case& c : cases) {
    // A fresh world for each case keeps one change from being taken for another.
    World world;
    GameObject& parent = world.CreateObject("parent");
    // The shifted parent makes world and local values differ: world (1, 2) is local (-4, -3) for
    // the child.
    parent.SetLocalPosition({5, 5, 0});
    GameObject& child = world.CreateObject("child", &parent);
    child.SetRect(1, 1);
    world.Frame(1.0 / 60);
    // Creating the objects counts as a change too, so it is consumed here. Otherwise the first
    // check below would pass without the setter doing anything.
    world.TakeChanged();
    c.change(child);
    EXPECT_TRUE(world.TakeChanged()) << c.what;
    // Repeating the same value must not ask for another frame, or an idle scene whose code sets
    // positions again and again would keep redrawing.
    c.change(child);
    EXPECT_FALSE(world.TakeChanged()) << c.what << " set again to the same value";
  }
}
