#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/draw/Canvas.h"

namespace runtime {

// Text measured with one font file, at any pixel size (fonts are opened per size on demand).
class TtfMetrics : public FontMetrics {
 public:
  explicit TtfMetrics(std::filesystem::path fontFile) : file_(std::move(fontFile)) {}
  ~TtfMetrics() override;
  TtfMetrics(const TtfMetrics&) = delete;
  TtfMetrics& operator=(const TtfMetrics&) = delete;

  float Width(std::string_view text, float size) override;
  float LineHeight(float size) override;
  float Ascent(float size) override;
  // The font at that pixel size, or null when the file cannot be read.
  TTF_Font* Font(float size);
  // Closes the sizes not used for a while (a dialog that grew through many sizes leaves them).
  void EndFrame(uint64_t frame);

 private:
  std::filesystem::path file_;
  // The font file, mapped once: every size opens a face on it instead of reading the file again,
  // and only the parts a face reads are brought into memory.
  const void* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  struct Open {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<int, Open> fonts_;
  uint64_t frame_ = 0;
};

// Pictures of the packaged resources decoded on a thread of their own, started before the window
// opens so that the decoding runs while the window system starts; the canvas takes them when it
// first draws them.
class PictureDecoder {
 public:
  PictureDecoder(std::filesystem::path assets, std::vector<std::string> paths);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;
  // Whether that picture is among the decoder's.
  bool Has(const std::string& path) const;
  // The picture decoded as the canvas reads it (the caller owns it), once the decoder is done;
  // null, with the reason, when it could not be read.
  SDL_Surface* Take(const std::string& path, std::string& error);

 private:
  struct Decoded {
    std::string path;
    SDL_Surface* surface = nullptr;
    std::string error;
  };
  std::vector<Decoded> decoded_;
  std::thread thread_;
};

// A picture of the packaged resources, read as the canvas keeps it (32-bit with alpha); null with
// the reason.
SDL_Surface* DecodePicture(const std::filesystem::path& assets, const std::string& path, std::string& error);

// Draws on an SDL renderer: rounded rectangles as triangle fans, pictures from the packaged
// resources (loaded once), and text through a cache of rendered lines so that text that does not
// change is never rendered again.
class SdlCanvas : public Canvas {
 public:
  SdlCanvas(SDL_Renderer* renderer, std::filesystem::path assets);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  Vec2 OutputSize() const override;
  void FillRoundedQuad(const std::array<Vec2, 4>& corners, float radius, Color color) override;
  void DrawPicture(const std::string& path, const std::array<Vec2, 4>& corners, Color tint) override;
  Vec2 PictureSize(const std::string& path) override;
  void DrawText(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold) override;
  void DrawTextScaled(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold, Vec2 scale) override;
  FontMetrics& Metrics(bool bold) override { return bold ? bold_ : regular_; }
  void DrawCached(const std::string& key, const std::array<Vec2, 4>& corners,
                  const std::function<void(Canvas&, Vec2 size)>& paint, Rect opaque = {}) override;
  void SetClip(const Rect& box) override;
  void ClearClip() override;
  void ClearBox(const Rect& box, Color color) override;
  bool KeepsPixels() const override { return software_; }
  void SetFrameClip(const Rect* box) override;

  // Pictures being decoded ahead: LoadPicture takes them from here.
  void SetDecoder(std::unique_ptr<PictureDecoder> decoder) { decoder_ = std::move(decoder); }
  // Frees what the decoder decoded and nobody drew.
  void DropDecoder() { decoder_.reset(); }

  void Clear(Color color) override;
  bool PictureOpaque(const std::string& path) override;
  // Ends a frame: text unused for a while leaves the cache.
  void EndFrame();
  size_t CachedTexts() const { return texts_.size(); }
  // Bytes of the made pictures the caches hold (texts, shapes, scaled and painted pictures).
  size_t CachedBytes() const;
  uint64_t TextRenders() const { return textRenders_; }

 private:
  struct Picture {
    SDL_Texture* texture = nullptr;
    // Software drawing: the texture's pixel format, its pixels read for the scaled copies.
    Uint32 format = 0;
    int width = 0, height = 0;
    bool opaque = false;
  };
  // A picture scaled once to a drawn size, so a software renderer copies it instead of scaling
  // every frame.
  SDL_Texture* ScaledPicture(const std::string& path, Picture& picture, int width, int height, SDL_Color tint);
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  Picture* LoadPicture(const std::string& path);
  // A made picture under its key, marked as used in this frame; none when it was never made.
  CachedText* FindShape(const std::string& key);
  // A rounded rectangle of that pixel size, made once. A software renderer blends a tinted copy far
  // slower than a plain one, so there the colour is part of the picture; a GPU tints for free.
  SDL_Texture* ShapeTexture(int width, int height, int radius, SDL_Color color);
  // An opaque box of one colour, copied without blending.
  SDL_Texture* SolidTexture(int width, int height, SDL_Color color);
  CachedText* RenderLine(const std::string& text, float size, bool bold, SDL_Color color);

  SDL_Renderer* renderer_;
  std::filesystem::path assets_;
  TtfMetrics regular_;
  TtfMetrics bold_;
  std::unordered_map<std::string, Picture> pictures_;
  std::unique_ptr<PictureDecoder> decoder_;
  std::unordered_map<std::string, CachedText> texts_;
  std::unordered_map<std::string, CachedText> shapes_;
  bool software_ = false;
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_RGB888;  // the window's format when it is 32-bit without alpha
  SDL_Texture* target_ = nullptr;  // the picture being painted by DrawCached, if any
  std::optional<SDL_Rect> frameClip_;
  uint64_t frame_ = 0;
  uint64_t textRenders_ = 0;
  size_t cachedEntries_ = 0;  // the count at the last budget check
};

}  // namespace runtime
