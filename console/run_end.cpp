// The console's one way out of a run: StopRun and what it throws.
#include "console/run_end.h"

namespace gaikaku {

void StopRun(RunEnd why) { throw RunStopped{why}; }

}  // namespace gaikaku
