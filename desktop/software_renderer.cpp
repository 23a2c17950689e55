// Telling a renderer that draws on the CPU from one with a GPU behind it.
#include "desktop/software_renderer.h"

#include <array>

namespace gaikaku {

bool IsSoftwareRenderer(std::string_view sdlRenderer, std::string_view glRenderer) {
  if (sdlRenderer == "software") return true;
  if (!sdlRenderer.starts_with("opengl")) return false;  // Direct3D, Metal: a GPU's
  // Mesa's CPU drivers, as GL_RENDERER names them ("llvmpipe (LLVM 15.0.6, 256 bits)").
  constexpr std::array<std::string_view, 3> kCpuDrivers = {"llvmpipe", "softpipe", "swrast"};
  for (const std::string_view driver : kCpuDrivers) {
    if (glRenderer.find(driver) != std::string_view::npos) return true;
  }
  return false;
}

bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  const std::string_view name = info.name;
  std::string_view gl;
  if (name.starts_with("opengl") && SDL_GL_GetCurrentContext() != nullptr) {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
    if (auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      if (const unsigned char* text = getString(kGlRenderer)) gl = reinterpret_cast<const char*>(text);
    }
  }
  return IsSoftwareRenderer(name, gl);
}

}  // namespace gaikaku
