// The X server connection under an SDL window, for waiting on it directly.
#pragma once

#include <SDL.h>

namespace gaikaku {

// The file descriptor of the X connection the window lives on, or -1 when it is not on X11.
int X11ConnectionOf(SDL_Window* window);

}  // namespace gaikaku
