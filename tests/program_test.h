// A test fixture that runs the whole program from the menu on a recording console.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "lesson/lesson_state.h"
#include "tests/recording_console.h"

namespace gaikaku::testing {

class ProgramTest : public ::testing::Test {
 protected:
  std::unique_ptr<RecordingConsole> console = std::make_unique<RecordingConsole>();
  LessonState state{};

  // Types the script and runs the program until it ends or the keys run out.
  RunEnd Run(std::string_view script) {
    console->Type(script);
    return RunProgram(*console, state);
  }
};

}  // namespace gaikaku::testing
