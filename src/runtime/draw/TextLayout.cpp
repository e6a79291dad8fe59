/*
 * Turns text with size tags into positioned runs, in two stages. ParseSizeMarkup flattens the
 * nested tags into a list of spans, each with one size. LayoutText then cuts the spans into words,
 * measures them through FontMetrics and fills lines from left to right. Alignment and baselines
 * come in a last pass, since they depend on a line's final width and its largest ascent.
 */
#include "runtime/draw/TextLayout.h"

#include <algorithm>
#include <charconv>

namespace runtime {

namespace {
// Length of the UTF-8 sequence that starts with this byte (1 for anything malformed).
size_t Utf8Length(unsigned char lead) {
  // Bytes that cannot start a character (continuation bytes, 0xC0, 0xC1, 0xF5 and up) count as
  // one, so a caller stepping by this length always moves on.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Text of the same size as the last span joins it, so pieces that Parse hands over separately
// around a false tag come out as one span.
void Append(std::vector<TextSpan>& spans, std::string_view text, float size) {
  if (text.empty()) return;
  if (!spans.empty() && spans.back().size == size) {
    spans.back().text += text;
  } else {
    spans.push_back({std::string(text), size});
  }
}

// Finds the tag's matching "</size>", counting nested size tags; npos when unclosed.
size_t MatchingClose(std::string_view text, size_t from) {
  // Starts at 1 for the tag the caller has already read. In "a<size=9>b</size>c</size>" the count
  // goes 1, 2, 1, 0, and the second close is returned.
  int depth = 1;
  size_t pos = from;
  while (pos < text.size()) {
    const size_t open = text.find("<size=", pos);
    const size_t close = text.find("</size>", pos);
    if (close == std::string_view::npos) return std::string_view::npos;
    if (open != std::string_view::npos && open < close) {
      ++depth;
      pos = open + 6;
    } else {
      if (--depth == 0) return close;
      pos = close + 7;
    }
  }
  return std::string_view::npos;
}

void Parse(std::string_view text, float size, std::vector<TextSpan>& out, int depth) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find("<size=", pos);
    // The depth limit bounds the recursion; beyond it the remaining text, tags included, is kept
    // as plain text.
    if (open == std::string_view::npos || depth > 16) break;
    const size_t end = text.find('>', open);
    float value = 0;
    bool ok = end != std::string_view::npos;
    if (ok) {
      const char* first = text.data() + open + 6;
      const char* last = text.data() + end;
      auto [ptr, ec] = std::from_chars(first, last, value);
      // The number must fill the whole space up to ">", so "30px" and an empty value are refused,
      // as is anything outside 0 to 1000, both ends excluded.
      ok = ec == std::errc() && ptr == last && value > 0 && value < 1000;
    }
    const size_t close = ok ? MatchingClose(text, end + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
      Append(out, text.substr(pos, open + 6 - pos), size);  // not a tag after all
      // The search goes on right behind the false "<size=", so a proper tag later is still found:
      // "<size=x><size=30>A</size>" gives "<size=x>" at the outer size and "A" at 30.
      pos = open + 6;
      continue;
    }
    Append(out, text.substr(pos, open - pos), size);
    Parse(text.substr(end + 1, close - end - 1), value, out, depth + 1);
    pos = close + 7;
  }
  if (pos < text.size()) Append(out, text.substr(pos), size);
}

// A line being filled. Its runs have x from the line's own start until alignment shifts them, and
// a height of 0 means nothing has been placed yet.
struct Line {
  std::vector<PlacedRun> runs;
  float width = 0;
  float height = 0;
  float ascent = 0;
};
}  // namespace

std::vector<TextSpan> ParseSizeMarkup(std::string_view text, float baseSize) {
  std::vector<TextSpan> spans;
  Parse(text, baseSize, spans, 0);
  return spans;
}

TextLayout LayoutText(const std::vector<TextSpan>& spans, FontMetrics& metrics, float maxWidth, HAlign align) {
  std::vector<Line> lines(1);
  auto newLine = [&](float size) {
    // A line without text takes its height from the size at the break, so the empty line in
    // "A\n\nB" still takes up room. A last line left empty after a final "\n" adds no height.
    if (lines.back().height == 0) {
      lines.back().height = metrics.LineHeight(size);
      lines.back().ascent = metrics.Ascent(size);
    }
    lines.emplace_back();
  };
  auto place = [&](std::string_view piece, float size) {
    Line& line = lines.back();
    const float w = metrics.Width(piece, size);
    // A run grows only while the size is the same and it ends exactly at the line's end. Should
    // rounding make the two differ, a new run starts at the same spot, which looks no different.
    if (!line.runs.empty() && line.runs.back().size == size && line.runs.back().x + line.runs.back().width == line.width) {
      // Words are measured one by one; the run's width is their sum (measuring the whole run again
      // for each word would make long texts quadratic).
      line.runs.back().text += piece;
      line.runs.back().width += w;
      line.width += w;
    } else {
      line.runs.push_back({std::string(piece), size, line.width, 0, w});
      line.width += w;
    }
    line.height = std::max(line.height, metrics.LineHeight(size));
    line.ascent = std::max(line.ascent, metrics.Ascent(size));
  };

  for (const TextSpan& span : spans) {
    std::string_view rest = span.text;
    while (!rest.empty()) {
      if (rest.front() == '\n') {
        newLine(span.size);
        rest.remove_prefix(1);
        continue;
      }
      // The next word with the spaces before it.
      size_t end = 0;
      while (end < rest.size() && rest[end] == ' ') ++end;
      while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') ++end;
      std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      if (maxWidth <= 0) {
        place(word, span.size);
        continue;
      }
      // The word is measured with its leading spaces: with 70 of 100 used, a piece 40 wide does
      // not fit and moves to the next line without them.
      if (lines.back().width + metrics.Width(word, span.size) <= maxWidth) {
        place(word, span.size);
        continue;
      }
      // Only a line that has something on it is ended; otherwise a too long word would leave a
      // blank line before it.
      if (lines.back().width > 0) {
        newLine(span.size);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);  // no spaces at a line's start
      }
      // A word too long for a whole line goes character by character.
      while (!word.empty() && metrics.Width(word, span.size) > maxWidth) {
        size_t cut = 0;
        while (cut < word.size()) {
          const size_t next = std::min(word.size(), cut + Utf8Length(static_cast<unsigned char>(word[cut])));
          // The first character is taken even when it is wider than the line, or the loop would
          // never end. With a maxWidth of 50 and characters 10 wide, a word of 12 is cut into 5, 5
          // and 2; the last 2 are placed after the loop, so later words can follow them.
          if (cut > 0 && lines.back().width + metrics.Width(word.substr(0, next), span.size) > maxWidth) break;
          cut = next;
        }
        place(word.substr(0, cut), span.size);
        word.remove_prefix(cut);
        if (!word.empty()) newLine(span.size);
      }
      if (!word.empty()) place(word, span.size);
    }
  }

  TextLayout layout;
  for (const Line& line : lines) layout.width = std::max(layout.width, line.width);
  // Without a maxWidth, lines are aligned within the widest one. In a box of 200, a centred line
  // of 120 shifts by 40.
  const float box = maxWidth > 0 ? maxWidth : layout.width;
  float top = 0;
  for (Line& line : lines) {
    float shift = 0;
    if (align == HAlign::Center) shift = (box - line.width) / 2;
    if (align == HAlign::Right) shift = box - line.width;
    for (PlacedRun& run : line.runs) {
      run.x += shift;
      // All runs of a line share its largest ascent, so small and large text stand on one
      // baseline.
      run.baseline = top + line.ascent;
      layout.runs.push_back(std::move(run));
    }
    top += line.height;
  }
  layout.height = top;
  return layout;
}

}  // namespace runtime
