// Start-up timing probe: the desktop program up to its first presented menu frame, then out.
#include "desktop/sdl_frontend.h"

int main(int /*argc*/, char* /*argv*/[]) {
  gaikaku::WindowOptions options;
  options.exitAfterFirstFrame = true;
  return gaikaku::RunDesktop(options);
}
