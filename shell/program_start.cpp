// The window front ends' one start of the program.
#include "shell/program_start.h"

namespace gaikaku {

std::unique_ptr<Program> RunProgram(Frontend& frontend, std::span<const Key> keys, ProgramHost& host) {
  auto program = std::make_unique<Program>(frontend);
  host.Made(*program);
  if (const auto refusal = StartMoment(*program, keys); refusal && !host.RunDespite(*refusal)) return nullptr;
  program->Run();
  return program;
}

}  // namespace gaikaku
