// What the replay tool prints about the run it ended with.
#pragma once

#include <string>

#include "console/screen.h"
#include "lesson/lesson_state.h"

namespace gaikaku {

// Every number field as "NAME VALUE", then "A" and the last key, then "ended yes|no".
std::string StateReport(const LessonState& state, bool ended);

// The 25 rows of the text grid, each "|" and its characters, trailing spaces removed.
std::string TextReport(const Screen& screen);

}  // namespace gaikaku
