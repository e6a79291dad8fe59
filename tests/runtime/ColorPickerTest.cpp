/*
 * Tests the conversion between RGB and HSV, then drives a colour picker in a headless world by
 * taps, drags and SetColor. PickerScreen builds one picker, steps the world once so that its parts
 * exist, and gathers the reported colours. Its helpers find parts by name and translate between
 * shares of a part's rectangle and points in the world or window. The tests then compare the
 * picker's colour, the number of reports, the marker positions and the colours drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RuntimeFixtures.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/ColorPicker.h"

using namespace runtime;

namespace {
void ExpectNear(Color actual, Color expected, const std::string& what = {}) {
  const float tolerance = 1e-4f;
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
}

// The hue is compared as a plain number, so 0 and 1 count as different here although both are red.
void ExpectNear(Hsv actual, Hsv expected, const std::string& what = {}) {
  const float tolerance = 1e-4f;
  EXPECT_NEAR(actual.h, expected.h, tolerance) << what;
  EXPECT_NEAR(actual.s, expected.s, tolerance) << what;
  EXPECT_NEAR(actual.v, expected.v, tolerance) << what;
}

// A picker of 400 by 300 overlay units in the middle of an 800 by 600 window.
struct PickerScreen {
  World world;
  // Has to stay below world, which it is constructed with: members are built in order of
  // declaration and destroyed in reverse.
  HeadlessRunner run{world};
  ColorPicker* picker = nullptr;
  std::vector<Color> reported;

  explicit PickerScreen(std::optional<Color> initial = std::nullopt) {
    world.SetWindowSize({800, 600});
    world.Build([&] {
      GameObject& o = world.CreateObject("tint");
      o.SetLayer(Layer::Overlay);
      o.SetLocalPosition({400, 300, 0});
      o.SetRect(400, 300);
      picker = &o.AddComponent<ColorPicker>();
      // The callback holds this, so a PickerScreen must stay where it was constructed; a moved or
      // copied one would report into the old object.
      picker->onColorChanged.push_back([this](Color c) { reported.push_back(c); });
      // Set before the picker has made its parts, as a screen's set-up does.
      if (initial) picker->SetColor(*initial);
    });
    // The picker's parts are there only after this step, and the helpers below look them up by
    // name.
    run.Step();
  }

  // The suffix is added to the picker's own name, so "_sv" finds "tint_sv" and an empty suffix
  // finds the picker itself.
  GameObject& Part(const std::string& suffix) {
    GameObject* part = world.Find("tint" + suffix);
    EXPECT_NE(part, nullptr) << suffix;
    return *part;
  }
  // A point of a part's rectangle, as shares of its width and height from the lower left corner.
  Vec3 PointIn(const std::string& suffix, float across, float up) {
    // Corners 0 and 2 are the lower left and the upper right, so these two span the rectangle.
    const auto c = Part(suffix).WorldCorners();
    return {Lerp(c[0].x, c[2].x, across), Lerp(c[0].y, c[2].y, up), 0};
  }
  Vec2 WindowPoint(const std::string& suffix, float across, float up) {
    const Vec3 p = PointIn(suffix, across, up);
    // Window y runs down from the top while overlay y runs up, so it is flipped within the
    // window's height of 600.
    return {p.x, 600 - p.y};
  }
  void Tap(const std::string& suffix, float across, float up) {
    run.TapAt(PointIn(suffix, across, up), Layer::Overlay);
  }
  // Where a marker's centre lies, as shares of a part's rectangle.
  Vec2 MarkerIn(const std::string& marker, const std::string& suffix) {
    // The inverse of PointIn: a marker in the middle of the part gives {0.5, 0.5}.
    const Vec3 m = Part(marker).Position();
    const auto c = Part(suffix).WorldCorners();
    return {(m.x - c[0].x) / (c[2].x - c[0].x), (m.y - c[0].y) / (c[2].y - c[0].y)};
  }
  // Relies on the part's children being its colour cells, with index 0 at the bottom left and the
  // last at the top right.
  Color CellColor(const std::string& part, size_t index) {
    return Part(part).Children().at(index)->GetComponent<SpriteRenderer>()->color;
  }
};
}  // namespace

TEST(HsvConversion, ConvertsATableOfColoursBothWays) {
  // What a colour leaves open is taken from keep.
  const Hsv keep{0.3f, 0.7f, 0.9f};
  struct Case {
    const char* name;
    Color rgb;
    Hsv hsv;
  };
  // Greys have no hue and take 0.3 from keep; black has no saturation either and takes 0.7 as
  // well. For steel blue the spread is 0.6 - 0.2 = 0.4, so the saturation is 0.4 / 0.6 = 2/3 and
  // the hue (4 + (0.2 - 0.4) / 0.4) / 6 = 3.5 / 6, which is 210 degrees.
  const Case cases[] = {
      {"red", {1, 0, 0, 1}, {0, 1, 1}},
      {"yellow", {1, 1, 0, 1}, {1.0f / 6, 1, 1}},
      {"green", {0, 1, 0, 1}, {1.0f / 3, 1, 1}},
      {"cyan", {0, 1, 1, 1}, {0.5f, 1, 1}},
      {"blue", {0, 0, 1, 1}, {2.0f / 3, 1, 1}},
      {"magenta", {1, 0, 1, 1}, {5.0f / 6, 1, 1}},
      {"white", {1, 1, 1, 1}, {0.3f, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0, 0.5f}},
      {"dark grey", {0.1f, 0.1f, 0.1f, 1}, {0.3f, 0, 0.1f}},
      {"black", {0, 0, 0, 1}, {0.3f, 0.7f, 0}},
      {"steel blue", {0.2f, 0.4f, 0.6f, 1}, {210.0f / 360, 2.0f / 3, 0.6f}},
      {"dark rose", {0.5f, 0.1f, 0.3f, 1}, {330.0f / 360, 0.8f, 0.5f}},
  };
  for (const Case& c : cases) {
    const Hsv hsv = RgbToHsv(c.rgb, keep);
    ExpectNear(hsv, c.hsv, c.name);
    // Alpha is no part of Hsv and comes from the second argument, hence 0.25 and not the table's
    // 1.
    ExpectNear(HsvToRgb(hsv, 0.25f), {c.rgb.r, c.rgb.g, c.rgb.b, 0.25f}, c.name);
  }
}

TEST(HsvConversion, RoundTripsEveryChromaticColourOfAGrid) {
  // Saturation and value start at 1/8 because at zero the hue, or the saturation too, cannot be
  // recovered. The hue stops at 23/24, since a full turn would come back as 0.
  for (int h = 0; h < 24; ++h)
    for (int s = 1; s <= 8; ++s)
      for (int v = 1; v <= 8; ++v) {
        const Hsv hsv{static_cast<float>(h) / 24, static_cast<float>(s) / 8, static_cast<float>(v) / 8};
        ExpectNear(RgbToHsv(HsvToRgb(hsv)), hsv, std::to_string(h) + "/" + std::to_string(s) + "/" + std::to_string(v));
      }
}

TEST(HsvConversion, WrapsTheHueAndCleansItsInput) {
  ExpectNear(HsvToRgb({1, 1, 1}), {1, 0, 0, 1}, "hue 1 is red");
  ExpectNear(HsvToRgb({0.99999999f, 1, 1}), {1, 0, 0, 1}, "just below 1");
  // -1/6 wraps round to 5/6, which is magenta.
  ExpectNear(HsvToRgb({-1.0f / 6, 1, 1}), {1, 0, 1, 1}, "below 0");
  ExpectNear(HsvToRgb({0.5f, 2, -1}), {0, 0, 0, 1}, "saturation and value clamped");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The three channels become 0, 1 and 0, which is pure green with a hue of 1/3.
  ExpectNear(RgbToHsv({nan, 1.5f, -2, 1}), {1.0f / 3, 1, 1}, "not a number counts as 0");
}

TEST(ColorPicker, ATapOnTheAreaOrTheStripPicksThatColourAndReportsItOnce) {
  struct Case {
    const char* name;
    Color start;
    const char* part;
    float across, up;
    Color expected;
    size_t reports;
  };
  // A tap on the area at 0.25 across and 0.75 up means saturation 0.25 and value 0.75, so red
  // stays at 0.75 and the others fall to 0.75 * (1 - 0.25) = 0.5625. A tap on the strip changes
  // the hue alone: at 1/3 the pale red with saturation 0.5 and value 0.8 becomes {0.4, 0.8, 0.4}.
  // Zero reports are expected where the colour ends up as it was.
  const Case cases[] = {
      // Saturation across, value up, at the red start's hue.
      {"area", {1, 0, 0, 1}, "_sv", 0.25f, 0.75f, {0.75f, 0.5625f, 0.5625f, 1}, 1},
      {"area's right edge", {1, 0, 0, 1}, "_sv", 1, 0.5f, {0.5f, 0, 0, 1}, 1},
      {"the colour it has", HsvToRgb({2.0f / 3, 0.5f, 0.5f}), "_sv", 0.5f, 0.5f, {0.25f, 0.25f, 0.5f, 1}, 0},
      {"area's bottom", {0, 0, 1, 1}, "_sv", 0.6f, 0, {0, 0, 0, 1}, 1},
      {"strip", {1, 0, 0, 1}, "_hue", 0.5f, 0.5f, {0, 1, 1, 1}, 1},
      {"strip on a paler colour", HsvToRgb({0, 0.5f, 0.8f}), "_hue", 1.0f / 3, 0.5f, {0.4f, 0.8f, 0.4f, 1}, 1},
      // A grey has no hue to change: the colour stays, nothing is reported.
      {"strip on grey", {0.5f, 0.5f, 0.5f, 1}, "_hue", 1.0f / 3, 0.5f, {0.5f, 0.5f, 0.5f, 1}, 0},
      {"swatch", {1, 0, 0, 1}, "_swatch", 0.5f, 0.5f, {1, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    PickerScreen screen(c.start);
    screen.Tap(c.part, c.across, c.up);
    ExpectNear(screen.picker->GetColor(), c.expected, c.name);
    // Stops the test on a wrong count, so that the next line never reads from an empty list.
    ASSERT_EQ(screen.reported.size(), c.reports) << c.name;
    if (c.reports > 0) ExpectNear(screen.reported[0], c.expected, c.name);
  }
}

TEST(ColorPicker, AHueFromTheStripRecoloursTheAreaAndMovesItsMarker) {
  PickerScreen screen({{1, 0, 0, 1}});
  const size_t topRight = ColorPicker::AREA_COLUMNS * ColorPicker::AREA_ROWS - 1;
  EXPECT_GT(screen.CellColor("_sv", topRight).r, 0.9f);
  screen.Tap("_hue", 0.5f, 0.5f);
  // A cell shows the colour at its centre. With 16 columns and 12 rows the last one lies at 15.5 /
  // 16 = 31/32 and 11.5 / 12 = 23/24, the first at 1/32 and 1/24. These numbers have to change
  // with AREA_COLUMNS and AREA_ROWS.
  const Color cyanCell = HsvToRgb({0.5f, 31.0f / 32, 23.0f / 24});
  ExpectNear(screen.CellColor("_sv", topRight), cyanCell, "the area shows the new hue");
  ExpectNear(screen.CellColor("_sv", 0), HsvToRgb({0.5f, 1.0f / 32, 1.0f / 24}), "down to its bottom left");
  EXPECT_NEAR(screen.MarkerIn("_hueMarker", "_hue").x, 0.5f, 1e-3f);
  ExpectNear(screen.Part("_hueMarker_fill").GetComponent<SpriteRenderer>()->color, {0, 1, 1, 1}, "hue marker");
  ExpectNear(screen.Part("_swatch").GetComponent<SpriteRenderer>()->color, {0, 1, 1, 1}, "swatch");
}

TEST(ColorPicker, ADragThatLeavesTheAreaKeepsToItsEdge) {
  PickerScreen screen({{0, 0, 1, 1}});
  // The picker covers window y from 150 to 450, so a drag to 590 ends well below it. Since x stays
  // the same, the saturation remains 0.5 while the value is held at 0.
  const Vec2 from = screen.WindowPoint("_sv", 0.5f, 0.5f);
  // Down through the hue strip and out of the picker.
  screen.run.Drag(from.x, from.y, from.x, 590);
  ExpectNear(screen.picker->GetColor(), {0, 0, 0, 1}, "value 0, the hue unchanged");
  // Black alone could not tell the hue, so the picker has to keep it apart from the RGB colour.
  ExpectNear(screen.picker->GetHsv(), {2.0f / 3, 0.5f, 0}, "still blue's hue");
  EXPECT_NEAR(screen.MarkerIn("_svMarker", "_sv").y, 0, 1e-3f);
  EXPECT_FALSE(screen.reported.empty());
  EXPECT_LE(screen.reported.size(), 6u);  // once per step at most, and only while it changed
}

TEST(ColorPicker, SetColorMovesTheMarkersWithoutReporting) {
  PickerScreen screen;
  const Color color = HsvToRgb({0.5f, 0.25f, 0.75f});
  screen.picker->SetColor(color);
  EXPECT_TRUE(screen.reported.empty());
  ExpectNear(screen.picker->GetColor(), color);
  // The dot stands at the saturation across and the value up; the hue has its own marker on the
  // strip.
  const Vec2 dot = screen.MarkerIn("_svMarker", "_sv");
  EXPECT_NEAR(dot.x, 0.25f, 1e-3f);
  EXPECT_NEAR(dot.y, 0.75f, 1e-3f);
  EXPECT_NEAR(screen.MarkerIn("_hueMarker", "_hue").x, 0.5f, 1e-3f);
  ExpectNear(screen.Part("_svMarker_fill").GetComponent<SpriteRenderer>()->color, color, "the dot shows the colour");
}

TEST(ColorPicker, AColourSetBeforeThePartsExistIsShown) {
  const Color color = HsvToRgb({1.0f / 6, 0.5f, 0.5f});
  // The colour is set inside the build, when there are no markers to move yet, so the picker must
  // apply it when it makes them.
  PickerScreen screen(color);
  ExpectNear(screen.picker->GetColor(), color);
  const Vec2 dot = screen.MarkerIn("_svMarker", "_sv");
  EXPECT_NEAR(dot.x, 0.5f, 1e-3f);
  EXPECT_NEAR(dot.y, 0.5f, 1e-3f);
  EXPECT_NEAR(screen.MarkerIn("_hueMarker", "_hue").x, 1.0f / 6, 1e-3f);
  ExpectNear(screen.Part("_swatch").GetComponent<SpriteRenderer>()->color, color, "swatch");
}

TEST(ColorPicker, KeepsTheAlphaTheCallerSet) {
  PickerScreen screen({{1, 0, 0, 0.5f}});
  screen.Tap("_sv", 0.5f, 0.5f);
  screen.Tap("_hue", 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(screen.picker->GetColor().a, 0.5f);
  // Both taps change the colour, first to a paler, darker red and then to the same shade of cyan,
  // so both report.
  ASSERT_EQ(screen.reported.size(), 2u);
  EXPECT_FLOAT_EQ(screen.reported[1].a, 0.5f);
  // Another alpha alone is taken as well, still without a report.
  const Color now = screen.picker->GetColor();
  screen.picker->SetColor({now.r, now.g, now.b, 1});
  EXPECT_FLOAT_EQ(screen.picker->GetColor().a, 1);
  screen.Tap("_sv", 0.1f, 0.9f);
  EXPECT_FLOAT_EQ(screen.picker->GetColor().a, 1);
  // Two earlier reports and one for the last tap: SetColor with the new alpha added none.
  EXPECT_EQ(screen.reported.size(), 3u);
}

TEST(ColorPicker, GreyAndBlackKeepThePlayersHue) {
  PickerScreen screen;
  screen.Tap("_hue", 0.5f, 0.5f);  // on white: no colour change yet, but the hue is cyan's
  screen.Tap("_sv", 0, 0.6f);      // no saturation: a grey
  ExpectNear(screen.picker->GetColor(), {0.6f, 0.6f, 0.6f, 1}, "grey");
  screen.Tap("_sv", 0.8f, 0);  // no value: black
  ExpectNear(screen.picker->GetColor(), {0, 0, 0, 1}, "black");
  screen.picker->SetColor({0.3f, 0.3f, 0.3f, 1});
  // Neither the grey nor the black carries a hue, so setting them from code must leave the cyan
  // hue in place as well.
  screen.picker->SetColor({0, 0, 0, 1});
  EXPECT_NEAR(screen.picker->GetHsv().h, 0.5f, 1e-4f);
  EXPECT_NEAR(screen.MarkerIn("_hueMarker", "_hue").x, 0.5f, 1e-3f);
  // Full saturation and value bring out the kept hue; had it been lost on the way, this would not
  // be cyan.
  screen.Tap("_sv", 1, 1);
  ExpectNear(screen.picker->GetColor(), {0, 1, 1, 1}, "back to full cyan");
}

TEST(ColorPicker, AFrameWithoutTouchesOrChangesChangesNothing) {
  PickerScreen screen({{0.2f, 0.4f, 0.6f, 1}});
  // Reading the change flag also clears it, so what the set-up changed does not count below.
  screen.world.TakeChanged();
  screen.run.Step(3);
  EXPECT_FALSE(screen.world.TakeChanged());
  screen.picker->SetColor({0.2f, 0.4f, 0.6f, 1});
  EXPECT_FALSE(screen.world.TakeChanged()) << "the same colour again";
  const Color cell = screen.CellColor("_sv", 5);
  // Half of each channel: the hue stays at 210 degrees and the saturation at 2/3, only the value
  // drops from 0.6 to 0.3.
  screen.picker->SetColor({0.1f, 0.2f, 0.3f, 1});  // the same hue, darker
  EXPECT_TRUE(screen.world.TakeChanged()) << "swatch and markers";
  screen.Tap("_sv", 0.3f, 0.3f);
  // The cells depend on the hue alone, so neither the darker colour nor a tap on the area may
  // repaint them.
  ExpectNear(screen.CellColor("_sv", 5), cell, "the area keeps its hue");
  screen.world.TakeChanged();
  screen.run.Step();
  EXPECT_FALSE(screen.world.TakeChanged());
}

TEST(ColorPicker, FollowsAChangeOfItsRectangle) {
  PickerScreen screen({{0, 1, 0, 1}});
  screen.Part("").SetRect(200, 150);
  // The parts take their new places during a step, not within SetRect, so the corners are read
  // after it.
  screen.run.Step();
  const auto area = screen.Part("_sv").WorldCorners();
  EXPECT_LE(area[2].x - area[0].x, 200);
  EXPECT_GT(area[2].x - area[0].x, 100);
  // Pure green has full saturation and value, so its dot belongs in the top right corner at
  // whatever size.
  const Vec2 dot = screen.MarkerIn("_svMarker", "_sv");
  EXPECT_NEAR(dot.x, 1, 1e-3f);
  EXPECT_NEAR(dot.y, 1, 1e-3f);
  // The left end of the strip is hue 0. The tap turns green into red only if the strip takes
  // touches where it is now drawn.
  screen.Tap("_hue", 0, 0.5f);
  ExpectNear(screen.picker->GetColor(), {1, 0, 0, 1}, "the strip in its new place");
}

TEST(ColorPicker, AColourThatIsNotANumberIsLoggedAndCleaned) {
  LogCapture log;
  PickerScreen screen;
  screen.picker->SetColor({std::numeric_limits<float>::quiet_NaN(), 2, -1, 1});
  // Not a number becomes 0, 2 becomes 1 and -1 becomes 0.
  ExpectNear(screen.picker->GetColor(), {0, 1, 0, 1});
  // The log is captured from before the picker is built, so a single entry also shows that the
  // set-up logged nothing.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
}
