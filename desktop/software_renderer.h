// Whether the desktop's renderer draws on the CPU (SDL's software renderer, Mesa's llvmpipe):
// then the window shows the program's own scaled pixels through its surface instead.
#pragma once

#include <SDL.h>

#include <string_view>

namespace gaikaku {

// By SDL's name for the renderer and, for an OpenGL one, the driver's GL_RENDERER string.
bool IsSoftwareRenderer(std::string_view sdlRenderer, std::string_view glRenderer);

// The same asked of a renderer just made (its OpenGL context current).
bool RendersInSoftware(SDL_Renderer* renderer);

}  // namespace gaikaku
