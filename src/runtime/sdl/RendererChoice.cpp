/*
 * Judges whether OpenGL would run on the processor, in two stages. OpenGlMustBeSoftware needs just
 * a window and looks at the environment and the window system. Once a renderer exists,
 * GlRendererName gives the driver's name for IsSoftwareGlRenderer to match; an empty name counts
 * as not software.
 */
#include "runtime/sdl/RendererChoice.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace runtime {

namespace {
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool EnvSet(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (!v || !*v) return false;
  value = Lower(v);
  return true;
}
}  // namespace

bool IsSoftwareGlRenderer(std::string_view glRendererName) {
  const std::string name = Lower(glRendererName);
  for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast", "gdi generic", "basic render driver"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

bool OpenGlMustBeSoftware(SDL_Window* window, std::string& why) {
  std::string value;
  if (EnvSet("LIBGL_ALWAYS_SOFTWARE", value) && value != "0" && value != "false") {
    why = "LIBGL_ALWAYS_SOFTWARE is set";
    return true;
  }
  // "swr" contains none of the listed names, so it is looked up as "swrast"; the reason still
  // shows the value as set.
  if (EnvSet("GALLIUM_DRIVER", value) && IsSoftwareGlRenderer(value == "swr" ? "swrast" : value)) {
    why = "GALLIUM_DRIVER is " + value;
    return true;
  }
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so this must come before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    // Direct rendering on a GPU comes through one of these X extensions (Mesa's drivers, or
    // NVIDIA's own); without them OpenGL falls back to the processor. SDL has loaded Xlib already.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    // Stays true when the function cannot be looked up, leaving the question open; otherwise one
    // extension present is enough.
    bool direct = true;
    if (query) {
      direct = false;
      for (const char* extension : {"DRI3", "DRI2", "NV-GLX", "NV-CONTROL"}) {
        int opcode = 0, event = 0, error = 0;
        if (query(info.info.x11.display, extension, &opcode, &event, &error)) direct = true;
      }
    }
    // Gives back the reference that dlopen took, even with RTLD_NOLOAD.
    dlclose(xlib);
    if (!direct) why = "the X server offers no direct rendering";
    return !direct;
  }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    // A GPU that a Wayland client may draw with is a render node.
    std::error_code ec;
    // Matches names such as renderD128. With ec a missing directory does not throw but gives an
    // empty loop, which counts as no GPU.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
      if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    why = "there is no GPU render node";
    return true;
  }
#endif
  return false;
}

std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // A prefix test, so SDL's "opengles2" passes as well as "opengl".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return "";
  // glGetString answers only for a context that is current on this thread.
  if (!SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int GL_RENDERER = 0x1F01;
  const unsigned char* name = get ? get(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace runtime
