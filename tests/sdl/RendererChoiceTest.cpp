/*
 * Checks which OpenGL renderer names count as software, and that an environment variable alone can
 * force that verdict.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "runtime/sdl/RendererChoice.h"

using runtime::IsSoftwareGlRenderer;

// Looking for "LLVM" would not do: the AMD hardware name contains it too. An empty name counts as
// hardware.
TEST(RendererChoice, TellsSoftwareOpenGlByItsName) {
  struct Case {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"SwiftShader Device (Subzero) (0x0000C0DE)", true},
      {"Software Rasterizer", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (Mesa Intel(R) Xe Graphics)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSoftwareGlRenderer(c.name), c.software) << c.name;
}

TEST(RendererChoice, ForcedSoftwareOpenGlIsKnownWithoutLoadingIt) {
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  std::string why;
  // The variable settles the answer even with a null first argument, and the reason is left in the
  // string.
  EXPECT_TRUE(runtime::OpenGlMustBeSoftware(nullptr, why));
  EXPECT_EQ(why, "LIBGL_ALWAYS_SOFTWARE is set");
  ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}
