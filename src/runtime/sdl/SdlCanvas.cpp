/*
 * Draws filled boxes, pictures, text and caller-painted pictures through an SDL_Renderer, doing
 * much of the work once and keeping the result as a texture. A draw call looks up a texture by a
 * key built from size, colour and content, makes it if absent, then copies it to the target; quads
 * that are not upright go through SDL_RenderGeometry. Software renderers get colours baked into
 * textures and opaque copies where possible, while other renderers get white textures tinted as
 * they are drawn. Lookups stamp entries with the current frame number, and EndFrame uses those
 * stamps to evict old textures and close unused font sizes, so it has to run once per frame.
 */
#include "runtime/sdl/SdlCanvas.h"


#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime/Log.h"
#include "runtime/sdl/PngFile.h"

namespace runtime {

namespace {
// Channels outside 0 to 1 are clamped before scaling, so the cast to a byte cannot wrap: 1.7 gives
// 255, and 0.5 gives 127.5, which rounds to 128.
SDL_Color ToSdl(Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Text not drawn for this many frames is dropped from the cache.
constexpr uint64_t TEXT_KEEP_FRAMES = 600;
// A dialog that grows over a few frames draws its text and panel at a new size in each: without
// bounds those sizes would stay in memory (tens of megabytes) until they age out.
constexpr size_t CACHE_BUDGET_BYTES = 12u << 20;
// Each open font size holds its own face and glyph caches. A busy table draws a few dozen sizes
// every frame, so those stay open; sizes unused for a while are closed.
constexpr size_t MAX_OPEN_FONT_SIZES = 64;
constexpr uint64_t FONT_KEEP_FRAMES = 120;
}  // namespace

// The fonts read from the mapped file for as long as they are open, so they are closed before the
// mapping is released.
TtfMetrics::~TtfMetrics() {
  for (auto& [size, open] : fonts_)
    if (open.font) TTF_CloseFont(open.font);
  if (data_) ::munmap(const_cast<void*>(data_), size_);
}

// Returns a font owned by this object, or null if it cannot be opened. A later call for another
// size may close the one returned here, once the table is full, so callers use the pointer at once
// and ask again rather than keep it.
TTF_Font* TtfMetrics::Font(float size) {
  // Sizes are shared by whole pixel: 14.4 and 13.6 both use the entry for 14. The clamp keeps the
  // key between 1 and 512.
  const int px = std::clamp(static_cast<int>(std::lround(size)), 1, 512);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.font;
  }
  // A hard bound besides the ageing: close the size drawn longest ago.
  if (fonts_.size() >= MAX_OPEN_FONT_SIZES) {
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    if (oldest->second.font) TTF_CloseFont(oldest->second.font);
    fonts_.erase(oldest);
  }
  // The file is mapped once, on the first size asked for, and shared by all sizes. The flag is set
  // before the attempt, so a file that could not be read is not tried again.
  if (!mapped_) {
    mapped_ = true;
    const int fd = ::open(file_.string().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // An empty file cannot be mapped, and the upper limit keeps the size within the int that
    // SDL_RWFromConstMem takes.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < (1 << 30)) {
      void* map = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        data_ = map;
        size_ = static_cast<size_t>(info.st_size);
      }
    }
    // A mapping stays valid after its descriptor is closed, so the descriptor is not kept.
    if (fd >= 0) ::close(fd);
  }
  TTF_Font* font = nullptr;
  // The 1 passed to TTF_OpenFontRW hands the SDL_RWops to the font, which frees it when closed.
  // The mapped bytes themselves stay with this object.
  if (data_)
    if (SDL_RWops* rw = SDL_RWFromConstMem(data_, static_cast<int>(size_))) font = TTF_OpenFontRW(rw, 1, px);
  if (!font) Log::Error("Cannot open the font " + file_.string() + ": " + (data_ ? TTF_GetError() : "cannot read it"));
  // A failed open is stored as a null font too, so the error is logged once while that size stays
  // in the table instead of on each call.
  fonts_[px] = {font, frame_};
  return font;
}

// Takes the number of the frame about to start, which Font then stamps on the sizes it returns. A
// size last used in frame 10 survives EndFrame(130), a difference of 120, and is closed by
// EndFrame(131).
void TtfMetrics::EndFrame(uint64_t frame) {
  frame_ = frame;
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (frame - it->second.lastUsed > FONT_KEEP_FRAMES) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

float TtfMetrics::Width(std::string_view text, float size) {
  TTF_Font* font = Font(size);
  if (!font || text.empty()) return 0;
  int w = 0, h = 0;
  // A string_view need not end in a null character, which SDL_ttf relies on, so the text is copied
  // first.
  const std::string s(text);
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

// Without a font the height is estimated from the size, so layout still gets usable numbers: size
// 20 gives 24.
float TtfMetrics::LineHeight(float size) {
  TTF_Font* font = Font(size);
  return font ? static_cast<float>(TTF_FontLineSkip(font)) : size * 1.2f;
}

float TtfMetrics::Ascent(float size) {
  TTF_Font* font = Font(size);
  return font ? static_cast<float>(TTF_FontAscent(font)) : size;
}

// Returns a surface the caller must free, or null with the reason in error. It touches no canvas
// state, which lets PictureDecoder run it on another thread.
SDL_Surface* DecodePicture(const std::filesystem::path& assets, const std::string& path, std::string& error) {
  // Resources are named without an extension, as the game refers to them.
  std::filesystem::path file = assets / path;
  // The suffix is appended, not substituted, so a name with a dot in it keeps its whole text:
  // "card.v2" becomes "card.v2.png".
  if (file.extension() != ".png") file += ".png";
  SDL_Surface* loaded = LoadPng(file, error);
  if (!loaded) return nullptr;
  // The fixed ARGB8888 layout puts alpha in the top byte of each 32-bit pixel, which LoadPicture
  // counts on when it looks for transparency.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!surface) error = SDL_GetError();
  return surface;
}

// The list is filled completely before the thread starts and does not change length afterwards, so
// references into it stay valid on both sides.
PictureDecoder::PictureDecoder(std::filesystem::path assets, std::vector<std::string> paths) {
  for (std::string& path : paths) decoded_.push_back({std::move(path), nullptr, {}});
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A browser build without threads decodes them here, as the first frame would.
  for (Decoded& d : decoded_) d.surface = DecodePicture(assets, d.path, d.error);
#else
  // Surfaces and libpng need no video subsystem: this may run before SDL_Init and beside it.
  thread_ = std::thread([this, assets = std::move(assets)] {
    // The thread writes only the surface and error of each entry. It holds a pointer to this
    // object, which therefore has to stay where it is until the thread is joined.
    for (Decoded& d : decoded_) d.surface = DecodePicture(assets, d.path, d.error);
  });
#endif
}

// Joining comes first because the thread may still be storing surfaces. What is freed afterwards
// are the surfaces nobody took.
PictureDecoder::~PictureDecoder() {
  if (thread_.joinable()) thread_.join();
  for (Decoded& d : decoded_)
    if (d.surface) SDL_FreeSurface(d.surface);
}

// Needs no join: it reads only the paths, which the thread leaves alone once it has started. A
// true result means the path was listed, not that decoding has finished or succeeded.
bool PictureDecoder::Has(const std::string& path) const {
  return std::any_of(decoded_.begin(), decoded_.end(), [&](const Decoded& d) { return d.path == path; });
}

// Hands the surface over to the caller, who must free it. The first call waits for the whole list,
// not just for this picture, since the thread is joined before any surface or error is read.
SDL_Surface* PictureDecoder::Take(const std::string& path, std::string& error) {
  if (thread_.joinable()) thread_.join();
  for (Decoded& d : decoded_)
    if (d.path == path) {
      error = d.error;
      // The entry is left with null, so the destructor does not free the surface again and a
      // second Take of the same path returns null.
      return std::exchange(d.surface, nullptr);
    }
  error = "not decoded ahead";
  return nullptr;
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::filesystem::path assets)
    : renderer_(renderer), assets_(std::move(assets)), regular_(assets_ / "Fonts/DejaVuSans.ttf"),
      bold_(assets_ / "Fonts/DejaVuSans-Bold.ttf") {
  // Blending is the standing draw mode that fills rely on. DrawCached and ClearBox switch it off
  // for a moment and put it back.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Opaque pictures are kept in the window's own format, so that drawing one is a plain copy
  // instead of a conversion of every pixel.
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    // Accepts only formats with 24 bits of colour in a 4-byte pixel and no alpha, such as
    // XRGB8888. SolidTexture fills its pixels as 32-bit values, so a 2- or 3-byte format would not
    // fit it.
    if (SDL_BITSPERPIXEL(format) == 24 && SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_ALPHA(format))
      opaqueFormat_ = format;
  }
}

// SDL destroys a renderer's textures along with the renderer, so the canvas has to be destroyed
// while its renderer still exists.
SdlCanvas::~SdlCanvas() {
  for (auto& [path, p] : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  for (auto& [key, t] : shapes_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : texts_)
    if (t.texture) SDL_DestroyTexture(t.texture);
}

Vec2 SdlCanvas::OutputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// The colour's alpha is ignored and the whole target is cleared, since SDL_RenderClear pays no
// heed to the clip. ClearBox is the variant for one part.
void SdlCanvas::Clear(Color color) {
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
}

namespace {
// The quad's corners as an upright box, when it is one (bottom left, top left, top right, bottom right).
bool Upright(const std::array<Vec2, 4>& q, SDL_FRect& box) {
  // Edges may be off by a hundredth of a pixel and still count as straight. The last two tests
  // turn away mirrored, flipped and empty quads, so a box that comes out has positive width and
  // height, with y growing downwards.
  const float eps = 0.01f;
  if (std::fabs(q[0].x - q[1].x) > eps || std::fabs(q[2].x - q[3].x) > eps || std::fabs(q[1].y - q[2].y) > eps ||
      std::fabs(q[0].y - q[3].y) > eps || q[2].x <= q[1].x || q[0].y <= q[1].y)
    return false;
  box = {q[1].x, q[1].y, q[2].x - q[1].x, q[0].y - q[1].y};
  return true;
}
}  // namespace

// Looking an entry up also marks it as used in this frame, which protects it from the eviction in
// EndFrame. An entry may hold a null texture, so callers check for that separately.
SdlCanvas::CachedText* SdlCanvas::FindShape(const std::string& key) {
  auto it = shapes_.find(key);
  if (it == shapes_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return &it->second;
}

// Returns a cached rounded box, or null if it could not be made. The radius must be no more than
// half the smaller side, or the clamps below would get a lower bound above the upper one;
// FillRoundedQuad sees to that.
SDL_Texture* SdlCanvas::ShapeTexture(int width, int height, int radius, SDL_Color color) {
  // Elsewhere than on a software renderer the colour is applied by the caller as a texture tint,
  // so one white texture per size and radius serves all colours.
  if (!software_) color = {255, 255, 255, 255};
  char key[64];
  std::snprintf(key, sizeof key, "%d:%d:%d:%02x%02x%02x%02x", width, height, radius, color.r, color.g, color.b, color.a);
  if (CachedText* found = FindShape(key)) return found->texture;
  CachedText entry;
  entry.lastUsed = frame_;
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)) {
    // Coverage of each pixel by the rounded box: full inside, worked out only near the corners.
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const int stride = surface->pitch / 4;
    const Uint32 full = SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a);
    for (int y = 0; y < height; ++y) std::fill(pixels + y * stride, pixels + y * stride + width, full);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < height; ++y) {
      // Rows and columns away from the corners were already filled above, so the distance is
      // worked out only in the four corner squares.
      if (y >= radius && y < height - radius) continue;
      for (int x = 0; x < width; ++x) {
        if (x >= radius && x < width - radius) continue;
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // The nearest point of the box shrunk by the radius serves as the corner's centre. With
        // radius 8, pixel (2, 2) has its middle at (2.5, 2.5), 7.78 from (8, 8), so its coverage
        // is 8 - 7.78 + 0.5 = 0.72 and an alpha of 255 becomes 184. Pixel (0, 0) lies 10.6 away
        // and ends up clear.
        const float cx = std::clamp(px, r, static_cast<float>(width) - r);
        const float cy = std::clamp(py, r, static_cast<float>(height) - r);
        const float d = std::hypot(px - cx, py - cy);
        const float coverage = r > 0 ? std::clamp(r - d + 0.5f, 0.0f, 1.0f) : 1.0f;
        const auto a = static_cast<Uint8>(std::lround(coverage * static_cast<float>(color.a)));
        pixels[y * stride + x] = SDL_MapRGBA(surface->format, color.r, color.g, color.b, a);
      }
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = width;
    entry.height = height;
    SDL_FreeSurface(surface);
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  }
  // The entry is stored even when its texture is null, so a failed creation is not repeated on
  // each draw while the entry lasts.
  return shapes_.emplace(key, entry).first->second.texture;
}

// A plain block of one colour in the opaque format, copied without blending. Alpha is not part of
// the key, so it is meant for opaque colours only. The "solid:" prefix keeps its keys apart from
// those of ShapeTexture in the same map.
SDL_Texture* SdlCanvas::SolidTexture(int width, int height, SDL_Color color) {
  char key[64];
  std::snprintf(key, sizeof key, "solid:%d:%d:%02x%02x%02x", width, height, color.r, color.g, color.b);
  if (CachedText* found = FindShape(key)) return found->texture;
  CachedText entry;
  entry.lastUsed = frame_;
  entry.texture = SDL_CreateTexture(renderer_, opaqueFormat_, SDL_TEXTUREACCESS_STATIC, width, height);
  if (entry.texture) {
    SDL_PixelFormat* pf = SDL_AllocFormat(opaqueFormat_);
    const Uint32 value = pf ? SDL_MapRGB(pf, color.r, color.g, color.b) : 0;
    if (pf) SDL_FreeFormat(pf);
    std::vector<Uint32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), value);
    SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_NONE);
    entry.width = width;
    entry.height = height;
  }
  return shapes_.emplace(key, entry).first->second.texture;
}

// Tries the cheapest way first: a stretched copy while the scale is passing, then opaque copies, a
// plain fill or a cached shape for upright boxes. Rotated, mirrored or very large quads, and boxes
// whose texture could not be made, end up as triangles.
void SdlCanvas::FillRoundedQuad(const std::array<Vec2, 4>& q, float radius, Color color) {
  SDL_FRect box;
  if (Passing() && Upright(q, box)) {
    // The shape at its size at rest, stretched to the passing one.
    const Vec2 k = PassingScale();
    const SDL_Color c = ToSdl(color);
    // Dividing by the passing scale gives back the size at rest, so the cache key stays steady
    // during the change: a box 150 wide at scale 1.5 uses the texture of width 100.
    const int w = std::max(1, static_cast<int>(std::lround(box.w / k.x)));
    const int h = std::max(1, static_cast<int>(std::lround(box.h / k.y)));
    const int r = std::clamp(static_cast<int>(std::lround(radius / std::min(k.x, k.y))), 0, std::min(w, h) / 2);
    if (w <= 2048 && h <= 2048) {
      // Up to 512 by 512 pixels the colour goes into the software texture itself, so the tints
      // below are set to 255 and change nothing. Larger shapes use a white texture and are tinted
      // during the copy.
      const bool tintInPicture = software_ && static_cast<long>(w) * h <= 512L * 512L;
      if (SDL_Texture* t = ShapeTexture(w, h, r, tintInPicture ? c : SDL_Color{255, 255, 255, 255})) {
        SDL_SetTextureColorMod(t, tintInPicture ? 255 : c.r, tintInPicture ? 255 : c.g, tintInPicture ? 255 : c.b);
        SDL_SetTextureAlphaMod(t, tintInPicture ? 255 : c.a);
        SDL_RenderCopyF(renderer_, t, nullptr, &box);
        return;
      }
    }
  }
  if (Upright(q, box) && box.w <= 2048 && box.h <= 2048) {
    const SDL_Color c = ToSdl(color);
    const int w = std::max(1, static_cast<int>(std::lround(box.w)));
    const int h = std::max(1, static_cast<int>(std::lround(box.h)));
    const int r = std::clamp(static_cast<int>(std::lround(radius)), 0, std::min(w, h) / 2);
    if (software_ && c.a == 255) {
      // Software blending is the cost of a frame: copy the opaque cross unblended (a plain memory
      // copy) and blend only the four rounded corners, cut from one small circle.
      const int x = static_cast<int>(std::lround(box.x)), y = static_cast<int>(std::lround(box.y));
      if (SDL_Texture* solid = SolidTexture(w, h, c)) {
        // The middle column at full height plus two side strips between the corners. For a box of
        // 100 by 40 with radius 8 these are 84 by 40 at x 8, and 8 by 24 at x 0 and x 92, leaving
        // four 8 by 8 corners for the circle.
        const SDL_Rect cross[3] = {{r, 0, w - 2 * r, h}, {0, r, r, h - 2 * r}, {w - r, r, r, h - 2 * r}};
        for (const SDL_Rect& part : cross) {
          const SDL_Rect dest{x + part.x, y + part.y, part.w, part.h};
          if (part.w > 0 && part.h > 0) SDL_RenderCopy(renderer_, solid, &part, &dest);
        }
      }
      if (r > 0)
        if (SDL_Texture* circle = ShapeTexture(2 * r, 2 * r, r, c)) {
          // Each pair is a quarter of the circle and the corner it lands on. The circle's size
          // depends on the radius alone, so boxes of different sizes with the same radius and
          // colour share it.
          const SDL_Rect parts[4][2] = {{{0, 0, r, r}, {x, y, r, r}},
                                        {{r, 0, r, r}, {x + w - r, y, r, r}},
                                        {{0, r, r, r}, {x, y + h - r, r, r}},
                                        {{r, r, r, r}, {x + w - r, y + h - r, r, r}}};
          for (const auto& part : parts) SDL_RenderCopy(renderer_, circle, &part[0], &part[1]);
        }
      return;
    }
    // Large shapes that fade would make a new picture every frame; those are tinted instead.
    const bool tintInPicture = software_ && static_cast<long>(w) * h <= 512L * 512L;
    if (r == 0 && !tintInPicture) {
      // A plain box is filled, blended the same way as a tinted picture, without a picture of its
      // size to keep (a dialog's dim is the whole window).
      const SDL_Rect dest{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)), w, h};
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(renderer_, &dest);
      return;
    }
    if (SDL_Texture* t = ShapeTexture(w, h, r, tintInPicture ? c : SDL_Color{255, 255, 255, 255})) {
      if (tintInPicture) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
      } else {
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
      }
      // Whole pixels at the texture's own size: software renderers then copy without scaling.
      const SDL_Rect dest{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)), w, h};
      SDL_RenderCopy(renderer_, t, nullptr, &dest);
      return;
    }
  }
  // q: bottom left, top left, top right, bottom right. Work in the quad's own axes.
  const Vec2 origin = q[1];
  // The two edges leaving the top left corner become the local axes, so everything below is laid
  // out as if the quad were upright, and at() turns it back into place.
  const Vec2 ex{q[2].x - q[1].x, q[2].y - q[1].y};
  const Vec2 ey{q[0].x - q[1].x, q[0].y - q[1].y};
  const float w = std::hypot(ex.x, ex.y), h = std::hypot(ey.x, ey.y);
  // Leaves out shapes thinner than half a pixel, which also keeps the divisions below away from
  // zero.
  if (w < 0.5f || h < 0.5f) return;
  const Vec2 ux{ex.x / w, ex.y / w}, uy{ey.x / h, ey.y / h};
  const float r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  auto at = [&](float x, float y) { return SDL_FPoint{origin.x + ux.x * x + uy.x * y, origin.y + ux.y * x + uy.y * y}; };

  std::vector<SDL_FPoint> outline;
  if (r < 0.5f) {
    outline = {at(0, 0), at(w, 0), at(w, h), at(0, h)};
  } else {
    // Larger arcs get more steps, within limits: radius 20 gives 10 segments and so 11 points per
    // corner, while radius 4 is raised from 2 to 3.
    const int segments = std::clamp(static_cast<int>(r / 2), 3, 16);
    const Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    // Angles run clockwise on screen because y grows downwards. The top right corner goes from -90
    // (up) to 0 (right), and the order of the centres continues from there, so the outline is one
    // unbroken loop.
    const float starts[4] = {-90, 0, 90, 180};
    for (int corner = 0; corner < 4; ++corner)
      for (int i = 0; i <= segments; ++i) {
        const float a = (starts[corner] + 90.0f * static_cast<float>(i) / static_cast<float>(segments)) * 0.0174532925f;
        outline.push_back(at(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)));
      }
  }
  const SDL_Color c = ToSdl(color);
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(outline.size() + 1);
  vertices.push_back({at(w / 2, h / 2), c, {0, 0}});
  for (const SDL_FPoint& p : outline) vertices.push_back({p, c, {0, 0}});
  std::vector<int> indices;
  const int n = static_cast<int>(outline.size());
  // A fan around the centre vertex, which works because the outline is convex. The modulo closes
  // the loop: with four points the triangles are 0-1-2, 0-2-3, 0-3-4 and 0-4-1.
  for (int i = 0; i < n; ++i) {
    indices.push_back(0);
    indices.push_back(1 + i);
    indices.push_back(1 + (i + 1) % n);
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

// Loads a picture on first use and returns null when there is none. Failures are remembered too,
// so a missing picture is searched for and reported once. EndFrame does not evict these entries;
// they last until the canvas is destroyed.
SdlCanvas::Picture* SdlCanvas::LoadPicture(const std::string& path) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second.texture ? &it->second : nullptr;
  Picture p;
  std::string error;
  // Taking a picture from the decoder empties its slot, which is enough because the result is kept
  // in pictures_ and the path is not asked for again.
  SDL_Surface* surface = decoder_ && decoder_->Has(path) ? decoder_->Take(path, error) : DecodePicture(assets_, path, error);
  if (surface) {
    // A picture without transparent pixels is copied, not blended.
    p.opaque = true;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h && p.opaque; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x)
        if ((row[x] >> 24) != 0xFF) {
          p.opaque = false;
          break;
        }
    }
    SDL_UnlockSurface(surface);
    // If this conversion fails the ARGB surface is simply kept. That is why the format is read
    // from the surface further down instead of being assumed.
    if (p.opaque && opaqueFormat_ != surface->format->format)
      if (SDL_Surface* plain = SDL_ConvertSurfaceFormat(surface, opaqueFormat_, 0)) {
        SDL_FreeSurface(surface);
        surface = plain;
      }
    if (software_) {
      // The software renderer's texture is itself pixels in memory: a streaming one lends them
      // for making scaled copies, so the picture is kept once instead of as a texture and a
      // surface.
      p.texture = SDL_CreateTexture(renderer_, surface->format->format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
      // A streaming texture starts with undefined contents, so one that could not be filled is
      // dropped and the picture counts as missing.
      if (p.texture && SDL_UpdateTexture(p.texture, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(p.texture);
        p.texture = nullptr;
      }
      // Set only for software renderers. DrawPicture takes a non-zero format as the sign that
      // scaled copies can be made from this texture.
      p.format = surface->format->format;
    } else {
      p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    p.width = surface->w;
    p.height = surface->h;
    if (p.texture) {
      SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(p.texture, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
  } else {
    Log::Warning("No picture " + path + " (" + error + ")");
  }
  Picture& stored = pictures_[path] = p;
  return stored.texture ? &stored : nullptr;
}

bool SdlCanvas::PictureOpaque(const std::string& path) {
  const Picture* p = LoadPicture(path);
  return p && p->opaque;
}

Vec2 SdlCanvas::PictureSize(const std::string& path) {
  const Picture* p = LoadPicture(path);
  return p ? Vec2{static_cast<float>(p->width), static_cast<float>(p->height)} : Vec2{0, 0};
}

// The quad's corners come in the order bottom left, top left, top right, bottom right. Software
// renderers prefer an unscaled copy of a ready-made size; if none can be had, the picture is
// scaled and tinted while it is drawn.
void SdlCanvas::DrawPicture(const std::string& path, const std::array<Vec2, 4>& q, Color tint) {
  Picture* p = LoadPicture(path);
  if (!p) return;
  const SDL_Color c = ToSdl(tint);
  SDL_FRect box;
  if (Upright(q, box)) {
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    const int w = static_cast<int>(std::lround(box.w)), h = static_cast<int>(std::lround(box.h));
    // A large picture with an opaque tint (a tinted table background) is baked into its scaled copy
    // as well: tinting a window-sized picture per pixel on every frame is what a software renderer
    // does slowest. Small tinted pictures (cards) change size as they move, so they are tinted as drawn.
    const bool bakeTint = c.a == 255 && static_cast<long>(w) * h >= 512L * 512L;
    // While the scale passes through sizes, no scaled copy is made for each.
    if (software_ && !Passing() && (plain || bakeTint) && p->format != 0 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
      // At its natural size and without a tint the picture's own texture already is the wanted
      // copy, so no second one is cached.
      const bool asIs = plain && w == p->width && h == p->height;
      if (SDL_Texture* scaled = asIs ? p->texture : ScaledPicture(path, *p, w, h, c)) {
        const SDL_Rect dest{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)), w, h};
        // The picture's own texture may still carry the tint of an earlier fade.
        if (asIs) {
          SDL_SetTextureColorMod(scaled, 255, 255, 255);
          SDL_SetTextureAlphaMod(scaled, 255);
        }
        SDL_RenderCopy(renderer_, scaled, nullptr, &dest);
        return;
      }
    }
    // The tint is set on each such draw because it stays on the texture and would otherwise colour
    // the next one.
    SDL_SetTextureColorMod(p->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(p->texture, c.a);
    SDL_RenderCopyF(renderer_, p->texture, nullptr, &box);
    return;
  }
  // Two triangles over the quad, so rotated and mirrored placements come out right.
  SDL_Vertex v[4] = {
      {{q[0].x, q[0].y}, c, {0, 1}},
      {{q[1].x, q[1].y}, c, {0, 0}},
      {{q[2].x, q[2].y}, c, {1, 0}},
      {{q[3].x, q[3].y}, c, {1, 1}},
  };
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, p->texture, v, 4, indices, 6);
}

// Makes or finds a copy at exactly this size, with the tint's colour multiplied in. The tint's
// alpha is neither applied nor part of the key, so callers pass opaque tints only. It works on
// textures created for streaming, which LoadPicture does on software renderers.
SDL_Texture* SdlCanvas::ScaledPicture(const std::string& path, Picture& picture, int width, int height, SDL_Color tint) {
  char tintText[8];
  std::snprintf(tintText, sizeof tintText, "%02x%02x%02x", tint.r, tint.g, tint.b);
  const std::string key = "picture:" + std::to_string(width) + "x" + std::to_string(height) + ":" + tintText + ":" + path;
  if (CachedText* found = FindShape(key)) return found->texture;
  CachedText entry;
  entry.lastUsed = frame_;
  const Uint32 format = picture.opaque ? opaqueFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
  // This surface borrows the locked pixels instead of copying them, so it is freed before the
  // texture is unlocked.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture.width, picture.height, 32, pitch, picture.format);
  SDL_Surface* scaled = source ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format) : nullptr;
  if (scaled) {
    // With blending off the source's alpha is copied as it is, rather than being mixed with the
    // empty target.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceColorMod(source, tint.r, tint.g, tint.b);
    SDL_BlitScaled(source, nullptr, scaled, nullptr);
    entry.texture = SDL_CreateTextureFromSurface(renderer_, scaled);
    entry.width = width;
    entry.height = height;
    SDL_FreeSurface(scaled);
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture, picture.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  if (source) SDL_FreeSurface(source);
  SDL_UnlockTexture(picture.texture);
  return shapes_.emplace(key, entry).first->second.texture;
}

// The key joins pixel size, weight, colour and text, as in "18b:ff0000ff:Hello". An entry without
// a texture is kept as well, so text that failed to render is not tried again on every draw. The
// result belongs to the cache and may be gone after EndFrame.
SdlCanvas::CachedText* SdlCanvas::RenderLine(const std::string& text, float size, bool bold, SDL_Color color) {
  const int px = static_cast<int>(std::lround(size));
  if (!software_) color = {255, 255, 255, 255};
  char tint[16];
  std::snprintf(tint, sizeof tint, "%02x%02x%02x%02x", color.r, color.g, color.b, color.a);
  std::string key = std::to_string(px) + (bold ? "b:" : ":") + tint + ":" + text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    CachedText entry;
    TTF_Font* font = (bold ? bold_ : regular_).Font(size);
    if (font) {
      // On a GPU rendered white and tinted when drawn, so one texture serves every colour.
      if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255})) {
        // The glyphs are rendered opaque and the opacity is attached here. DrawTextScaled leaves
        // the tint alone on a software renderer, so it stays with the entry.
        if (color.a != 255) SDL_SetSurfaceAlphaMod(surface, color.a);
        entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        SDL_FreeSurface(surface);
        ++textRenders_;
      }
    }
    it = texts_.emplace(std::move(key), entry).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void SdlCanvas::DrawText(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold) {
  DrawTextScaled(layout, origin, color, degrees, bold, {1, 1});
}

void SdlCanvas::DrawTextScaled(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold, Vec2 scale) {
  const bool exact = scale.x == 1 && scale.y == 1;
  const SDL_Color c = ToSdl(color);
  const float radians = degrees * 0.0174532925f;
  const float cs = std::cos(radians), sn = std::sin(radians);
  for (const PlacedRun& run : layout.runs) {
    // Trailing spaces show nothing but would make a separate cache entry, so "Hi" and "Hi " share
    // one texture. A run made only of spaces is skipped.
    std::string text = run.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    CachedText* t = RenderLine(text, run.size, bold, c);
    if (!t) continue;
    TTF_Font* font = (bold ? bold_ : regular_).Font(run.size);
    // Layout places runs by their baseline while textures are placed by their top: a baseline at
    // 30 with an ascent of 24 puts the top at 6.
    const float top = run.baseline - (font ? static_cast<float>(TTF_FontAscent(font)) : run.size);
    // The run's top left in the layout box, turned about the box's origin.
    const float x = run.x * scale.x, y = top * scale.y;
    // The scale is applied before the turn. At 90 degrees an offset of (10, 4) becomes (-4, 10),
    // so the runs keep their places relative to each other.
    const SDL_FRect dest{origin.x + x * cs - y * sn, origin.y + x * sn + y * cs, static_cast<float>(t->width) * scale.x,
                         static_cast<float>(t->height) * scale.y};
    if (!software_) {
      SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t->texture, c.a);
    }
    if (std::fabs(degrees) < 0.01f && !exact) {
      SDL_RenderCopyF(renderer_, t->texture, nullptr, &dest);
    } else if (std::fabs(degrees) < 0.01f) {
      // Text that is neither turned nor scaled is put on whole pixels at the texture's own size,
      // which keeps the glyphs sharp and avoids resampling.
      const SDL_Rect whole{static_cast<int>(std::lround(dest.x)), static_cast<int>(std::lround(dest.y)), t->width, t->height};
      SDL_RenderCopy(renderer_, t->texture, nullptr, &whole);
    } else {
      // The position above is already that of the turned top left corner, so the texture must turn
      // about that corner and not about its middle, which is SDL's default.
      const SDL_FPoint pivot{0, 0};
      SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dest, static_cast<double>(degrees), &pivot, SDL_FLIP_NONE);
    }
  }
}

// Runs paint once for each key and size, then reuses the resulting texture, so the key has to
// change whenever the painted content does. The opaque box is given in fractions of the size, from
// 0 to 1, and must cover only pixels that paint makes fully opaque.
void SdlCanvas::DrawCached(const std::string& key, const std::array<Vec2, 4>& q,
                           const std::function<void(Canvas&, Vec2 size)>& paint, Rect opaque) {
  // While the scale passes through sizes, the picture at the size at rest is stretched.
  const Vec2 k = PassingScale();
  const float w = std::hypot(q[2].x - q[1].x, q[2].y - q[1].y) / k.x;
  const float h = std::hypot(q[0].x - q[1].x, q[0].y - q[1].y) / k.y;
  const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
  // Nothing is drawn for sizes outside 1 to 2048, nor for a call made from within paint, since
  // only one picture is painted at a time.
  if (pw < 1 || ph < 1 || pw > 2048 || ph > 2048 || target_) return;
  const std::string full = "cached:" + std::to_string(pw) + "x" + std::to_string(ph) + ":" + key;
  auto it = shapes_.find(full);
  if (it == shapes_.end()) {
    CachedText entry;
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph);
    if (entry.texture) {
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
      SDL_SetRenderTarget(renderer_, entry.texture);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      // The target starts fully transparent, so the parts that paint leaves untouched let the
      // background show through.
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      // While this is set, SetClip and ClearClip ignore the frame's clip, which is in window
      // coordinates and would cut the picture in the wrong place.
      target_ = entry.texture;
      SetPassingScale({1, 1});  // the painting itself is at its own size
      paint(*this, {static_cast<float>(pw), static_cast<float>(ph)});
      SetPassingScale(k);
      target_ = nullptr;
      SDL_SetRenderTarget(renderer_, previous);
      entry.width = pw;
      entry.height = ph;
    }
    // Painting may itself add shapes to the same map, so the iterator is taken afresh from emplace
    // rather than kept from before.
    it = shapes_.emplace(full, entry).first;
  }
  it->second.lastUsed = frame_;
  if (!it->second.texture) return;
  SDL_FRect box;
  if (Passing() && Upright(q, box)) {
    SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &box);
    return;
  }
  if (Upright(q, box)) {
    SDL_Texture* t = it->second.texture;
    const int x = static_cast<int>(std::lround(box.x)), y = static_cast<int>(std::lround(box.y));
    // Rounds the opaque box inwards, so no partly transparent pixel is copied unblended. With pw
    // 105, x 0.1 and width 0.8 the edges 10.5 and 94.5 become 11 and 94, which gives a width of
    // 83.
    const int ox = static_cast<int>(std::ceil(opaque.x * static_cast<float>(pw)));
    const int oy = static_cast<int>(std::ceil(opaque.y * static_cast<float>(ph)));
    const int ow = static_cast<int>(std::floor((opaque.x + opaque.width) * static_cast<float>(pw))) - ox;
    const int oh = static_cast<int>(std::floor((opaque.y + opaque.height) * static_cast<float>(ph))) - oy;
    if (!software_ || ow <= 0 || oh <= 0) {
      const SDL_Rect dest{x, y, pw, ph};
      SDL_RenderCopy(renderer_, t, nullptr, &dest);
      return;
    }
    // The opaque middle is copied, only the rim around it blended: blending is what a software
    // renderer spends its time on.
    const SDL_Rect middle{ox, oy, ow, oh};
    // Top and bottom strips at full width, then left and right ones beside the middle. For 100 by
    // 60 with a middle of 80 by 50 at (10, 5) they are 100 by 5 twice and 10 by 50 twice. They
    // must not overlap, or pixels would be blended twice.
    const SDL_Rect rim[4] = {{0, 0, pw, oy}, {0, oy + oh, pw, ph - oy - oh}, {0, oy, ox, oh}, {ox + ow, oy, pw - ox - ow, oh}};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    const SDL_Rect middleDest{x + ox, y + oy, ow, oh};
    SDL_RenderCopy(renderer_, t, &middle, &middleDest);
    // The mode belongs to the cached texture, so it is put back for the rim and for later draws by
    // other paths.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    for (const SDL_Rect& part : rim) {
      if (part.w <= 0 || part.h <= 0) continue;
      const SDL_Rect dest{x + part.x, y + part.y, part.w, part.h};
      SDL_RenderCopy(renderer_, t, &part, &dest);
    }
    return;
  }
  const SDL_Color white{255, 255, 255, 255};
  SDL_Vertex v[4] = {{{q[0].x, q[0].y}, white, {0, 1}}, {{q[1].x, q[1].y}, white, {0, 0}},
                     {{q[2].x, q[2].y}, white, {1, 0}}, {{q[3].x, q[3].y}, white, {1, 1}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, it->second.texture, v, 4, indices, 6);
}

// The clip is widened to whole pixels at its left and top edges and in its size, then narrowed to
// the frame's clip when one is set.
void SdlCanvas::SetClip(const Rect& box) {
  SDL_Rect r{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
             static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height))};
  // Within the part of the window being drawn again (not inside a picture being painted).
  if (frameClip_ && !target_) {
    SDL_Rect cut{};
    // Without an overlap a box of zero size is set, so that nothing shows. Passing null to SDL
    // would switch clipping off instead.
    if (!SDL_IntersectRect(&r, &*frameClip_, &cut)) cut = {r.x, r.y, 0, 0};
    r = cut;
  }
  SDL_RenderSetClipRect(renderer_, &r);
}

// Goes back to the frame's clip where there is one, so drawing stays inside the part being redrawn
// even after a widget drops its own clip.
void SdlCanvas::ClearClip() {
  if (frameClip_ && !target_)
    SDL_RenderSetClipRect(renderer_, &*frameClip_);
  else
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// The box is copied and stays in force until the next call, and null removes it. It also replaces
// the renderer's current clip at once.
void SdlCanvas::SetFrameClip(const Rect* box) {
  if (box)
    frameClip_ = SDL_Rect{static_cast<int>(std::floor(box->x)), static_cast<int>(std::floor(box->y)),
                          static_cast<int>(std::ceil(box->width)), static_cast<int>(std::ceil(box->height))};
  else
    frameClip_.reset();
  SDL_RenderSetClipRect(renderer_, frameClip_ ? &*frameClip_ : nullptr);
}

// Overwrites the box with an opaque colour whatever the colour's alpha. Being a fill, it respects
// the current clip, unlike Clear.
void SdlCanvas::ClearBox(const Rect& box, Color color) {
  const SDL_Color c = ToSdl(color);
  const SDL_Rect r{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
                   static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height))};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Counts four bytes per pixel for shapes and texts. Loaded pictures are left out, since the budget
// does not apply to them.
size_t SdlCanvas::CachedBytes() const {
  size_t bytes = 0;
  for (const auto* cache : {&shapes_, &texts_})
    for (const auto& [key, t] : *cache) bytes += static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
  return bytes;
}

void SdlCanvas::EndFrame() {
  // Over budget after new entries: drop the least recently drawn ones, never those of this frame.
  if (shapes_.size() + texts_.size() > cachedEntries_) {
    // Adding up the sizes walks both maps, so it happens only in frames where the number of
    // entries has grown since the last count.
    size_t bytes = CachedBytes();
    if (bytes > CACHE_BUDGET_BYTES) {
      std::vector<std::pair<uint64_t, std::pair<std::unordered_map<std::string, CachedText>*, std::string>>> old;
      for (auto* cache : {&shapes_, &texts_})
        for (const auto& [key, t] : *cache)
          if (t.lastUsed < frame_) old.push_back({t.lastUsed, {cache, key}});
      std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [used, where] : old) {
        if (bytes <= CACHE_BUDGET_BYTES) break;
        auto it = where.first->find(where.second);
        bytes -= static_cast<size_t>(it->second.width) * static_cast<size_t>(it->second.height) * 4;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        where.first->erase(it);
      }
    }
  }
  cachedEntries_ = shapes_.size() + texts_.size();
  // Everything above compares with the frame just drawn. The fonts are given the new number, so
  // that sizes used from here on are stamped with it.
  ++frame_;
  regular_.EndFrame(frame_);
  bold_.EndFrame(frame_);
  // The sweep by age runs on every 120th frame only, so an entry goes 601 to 720 frames after its
  // last use. One last drawn in frame 100 is dropped at 720, while one from frame 120 is then
  // exactly 600 old and waits until 840.
  if (frame_ % 120 != 0) return;
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    if (frame_ - it->second.lastUsed > TEXT_KEEP_FRAMES) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = shapes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > TEXT_KEEP_FRAMES) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  // Counted again after the sweep. With the older, higher number, new entries could take the freed
  // places without the budget being checked.
  cachedEntries_ = shapes_.size() + texts_.size();
}

}  // namespace runtime
