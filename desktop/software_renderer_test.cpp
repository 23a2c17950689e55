// Which renderers draw on the CPU: then the window shows the program's own pixels instead.
#include "desktop/software_renderer.h"

#include <gtest/gtest.h>

namespace gaikaku {
namespace {

TEST(SoftwareRenderer, SdlsOwnAndMesasCpuDriversAreSoftwareAGpusIsNot) {
  struct Case {
    const char* sdl;
    const char* gl;
    bool software;
  };
  for (const Case& c : {
           Case{"software", "", true},
           Case{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"opengl", "softpipe", true},
           Case{"opengl", "Software Rasterizer (swrast)", true},
           Case{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Case{"opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
           Case{"opengl", "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
           Case{"opengl", "", false},  // not known: the GPU path, as before
           Case{"direct3d11", "", false},
           Case{"metal", "llvmpipe", false},  // GL_RENDERER means nothing there
       }) {
    EXPECT_EQ(IsSoftwareRenderer(c.sdl, c.gl), c.software) << c.sdl << " / " << c.gl;
  }
}

}  // namespace
}  // namespace gaikaku
