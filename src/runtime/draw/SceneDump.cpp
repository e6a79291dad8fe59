/*
 * Writes the live objects of a world into one JSON string in a single pass. JsonOut only appends
 * to its text and keeps no track of nesting, so DumpScene itself must emit braces, commas and keys
 * in a valid order. Placement and visibility are asked of SceneDrawer in output pixels, and
 * rectangles are divided back to window pixels before they are written.
 */
#include "runtime/draw/SceneDump.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"

namespace runtime {

namespace {
// Written by hand rather than through a JSON tree: a busy table has well over a thousand objects,
// and tools dump it after every move.
class JsonOut {
 public:
  std::string text;

  void Raw(std::string_view s) { text.append(s); }
  void Number(float v) {
    if (!std::isfinite(v)) {  // JSON has no NaN or infinity
      text.append("null");
      return;
    }
    // The shortest text that reads back as the same float is at most about 15 characters, as in
    // "-1.1754944e-38", so the buffer cannot run out and the result's error code needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    text.append(buffer, result.ptr);
  }
  void Integer(long long v) {
    // The longest value, the smallest 64-bit number, takes 20 characters with its sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    text.append(buffer, result.ptr);
  }
  void Bool(bool v) { text.append(v ? "true" : "false"); }
  // A string with JSON's escapes; bytes that are not UTF-8 become U+FFFD.
  void String(std::string_view s) {
    text.push_back('"');
    for (size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        switch (c) {
          case '"': text.append("\\\""); break;
          case '\\': text.append("\\\\"); break;
          case '\n': text.append("\\n"); break;
          case '\r': text.append("\\r"); break;
          case '\t': text.append("\\t"); break;
          case '\b': text.append("\\b"); break;
          case '\f': text.append("\\f"); break;
          default:
            if (c < 0x20) {
              char escaped[8];
              std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
              text.append(escaped);
            } else {
              text.push_back(static_cast<char>(c));
            }
        }
        ++i;
        continue;
      }
      // The lead byte gives the length; 0 marks a continuation byte (0x80 to 0xBF) that stands
      // where a character should start.
      const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      // The length is checked against the end first, so the loop below never reads past the string
      // when it is cut off inside a character.
      bool valid = length > 0 && c <= 0xF4 && i + length <= s.size();
      for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      if (valid) {
        text.append(s.substr(i, length));
        i += length;
      } else {
        // Only one byte is skipped, so the next one is judged by itself: 0xE2 followed by "A"
        // gives U+FFFD and then "A", and the letter is not swallowed.
        text.append("\xEF\xBF\xBD");
        ++i;
      }
    }
    text.push_back('"');
  }
  // The keys go out unescaped, so they must be plain names. The third pair is written only when c
  // is given.
  void Vec(const char* a, float x, const char* b, float y, const char* c = nullptr, float z = 0) {
    Raw("{\"");
    Raw(a);
    Raw("\":");
    Number(x);
    Raw(",\"");
    Raw(b);
    Raw("\":");
    Number(y);
    if (c) {
      Raw(",\"");
      Raw(c);
      Raw("\":");
      Number(z);
    }
    Raw("}");
  }
};
}  // namespace

std::string DumpScene(World& world, float outputScale) {
  const Vec2 window = world.WindowSize();
  const Vec2 output{window.x * outputScale, window.y * outputScale};
  JsonOut out;
  // A guess that saves regrowing the string: 1000 objects reserve 480,128 bytes. A longer dump
  // still grows as needed.
  out.text.reserve(world.Objects().size() * 480 + 128);
  out.Raw("{\"screen\":");
  out.Integer(world.GetScreens().Current());
  out.Raw(",\"window\":");
  out.Vec("width", window.x, "height", window.y);
  out.Raw(",\"objects\":[");
  bool first = true;
  for (const auto& holder : world.Objects()) {
    const GameObject& o = *holder;
    if (o.IsDestroyed()) continue;
    // The comma goes before each object but the first one written. Destroyed objects are skipped
    // above this, so they leave no stray comma.
    if (!first) out.Raw(",");
    first = false;
    out.Raw("{\"name\":");
    out.String(o.Name());
    out.Raw(",\"parent\":");
    if (o.Parent())
      out.String(o.Parent()->Name());
    else
      out.Raw("null");
    out.Raw(",\"path\":");
    out.String(o.Path());
    out.Raw(",\"active\":");
    out.Bool(o.ActiveSelf());
    out.Raw(",\"activeInHierarchy\":");
    out.Bool(o.ActiveInHierarchy());
    out.Raw(",\"visible\":");
    out.Bool(SceneDrawer::IsVisible(world, o, output, outputScale));
    out.Raw(o.GetLayer() == Layer::Overlay ? ",\"layer\":\"overlay\"" : ",\"layer\":\"world\"");
    const Vec3 p = o.Position();
    out.Raw(",\"position\":");
    out.Vec("x", p.x, "y", p.y, "z", p.z);
    out.Raw(",\"depth\":");
    out.Number(p.z);
    const Vec3 s = o.LossyScale();
    out.Raw(",\"scale\":");
    out.Vec("x", s.x, "y", s.y, "z", s.z);
    out.Raw(",\"rect\":");
    if (o.HasRect()) {
      // Corners may be turned, so the box around them is taken. At an outputScale of 2, a box 300
      // output pixels wide is reported as 150.
      const Rect box = BoundsOf(SceneDrawer::Place(world, o, output, outputScale).corners);
      // In window pixels, as clicks are given.
      out.Raw("{\"x\":");
      out.Number(box.x / outputScale);
      out.Raw(",\"y\":");
      out.Number(box.y / outputScale);
      out.Raw(",\"width\":");
      out.Number(box.width / outputScale);
      out.Raw(",\"height\":");
      out.Number(box.height / outputScale);
      out.Raw("}");
    } else {
      out.Raw("null");
    }
    out.Raw(",\"text\":");
    if (const auto* label = o.GetComponent<TextLabel>())
      out.String(label->Text());
    else
      out.Raw("null");
    out.Raw("}");
  }
  out.Raw("]}");
  // The text is a member of a local, which a plain return would copy; the move avoids that for a
  // large dump.
  return std::move(out.text);
}

}  // namespace runtime
