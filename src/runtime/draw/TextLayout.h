#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// A piece of text at one size, as the size markup leaves it: "<size=30>Rules</size>\nPlay ...".
struct TextSpan {
  std::string text;
  float size;
};

// Splits text at "<size=N>" and "</size>" tags (nested, N a positive number). Anything else that
// looks like a tag, and a tag that is never closed or malformed, stays as plain text.
std::vector<TextSpan> ParseSizeMarkup(std::string_view text, float baseSize);

// How wide and high text is at a size; the window's font answers, tests may use a fake.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual float Width(std::string_view text, float size) = 0;
  virtual float LineHeight(float size) = 0;
  virtual float Ascent(float size) = 0;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A run of text placed within the layout box: x from its left, y of the baseline from its top.
struct PlacedRun {
  std::string text;
  float size;
  float x;
  float baseline;
  float width;
};

struct TextLayout {
  std::vector<PlacedRun> runs;
  float width = 0;   // of the widest line
  float height = 0;  // of all lines
};

// Lays spans out in lines: breaks at "\n", and, when maxWidth > 0, wraps at spaces (a word longer
// than the line is broken between characters). Lines are aligned within maxWidth (or the widest line).
TextLayout LayoutText(const std::vector<TextSpan>& spans, FontMetrics& metrics, float maxWidth, HAlign align);

}  // namespace runtime
