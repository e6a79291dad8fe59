#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace runtime {

// Whether OpenGL here would be drawn by the processor (Mesa's llvmpipe and softpipe, SwiftShader,
// ...): such OpenGL costs a long start, tens of megabytes and a thread per core, and draws no
// faster than SDL's own software renderer.
bool IsSoftwareGlRenderer(std::string_view glRendererName);

// A cheap look before any OpenGL library is loaded: true when OpenGL can only be software here
// (it is forced by the environment, or the X server offers no direct rendering); false when a GPU
// may be there, and only the renderer's own name can tell.
bool OpenGlMustBeSoftware(SDL_Window* window, std::string& why);

// The OpenGL renderer's name (GL_RENDERER) of an SDL renderer on OpenGL; empty otherwise.
std::string GlRendererName(SDL_Renderer* renderer);

}  // namespace runtime
