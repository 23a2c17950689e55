// gaikaku: the lesson in a desktop window. It takes no command line; arguments are ignored.
#include "desktop/sdl_frontend.h"

int main(int /*argc*/, char* /*argv*/[]) { return gaikaku::RunDesktop({}); }
