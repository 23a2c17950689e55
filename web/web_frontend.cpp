// The browser page's front end: frames go to the page's <canvas>, keys come from the page.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "console/frontend.h"
#include "console/key.h"
#include "console/key_queue.h"
#include "console/palette.h"
#include "console/screen.h"
#include "console/surface.h"
#include "shell/program.h"

// The page script (shell.html) hands every program it starts an object `Module.page` with these
// calls. Keys travel as their one-character codes; 0 means "no key".

EM_JS(void, PageSetColor, (int index, int r, int g, int b), {
  Module.page.setColor(index, r, g, b);
});

EM_JS(void, PagePresent, (const unsigned char* pixels, int count), {
  Module.page.present(HEAPU8.subarray(pixels, pixels + count));
});

EM_JS(int, PageTakeKey, (), {
  return Module.page.takeKey();
});

// Sleeps until the learner types or taps a key; the browser runs freely meanwhile.
EM_ASYNC_JS(int, PageNextKey, (), {
  return await Module.page.nextKey();
});

// Shows the page's "lesson ended" notice. The promise never settles: this program stays asleep
// for good, and starting again creates a fresh one.
EM_ASYNC_JS(void, PageProgramEnded, (), {
  await Module.page.ended();
});

namespace gaikaku {
namespace {

class WebFrontend final : public Frontend {
 public:
  WebFrontend() : frame_(std::make_unique<Frame>()) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    Present(view.screen());
    TakeTypedKeys(keys);
    while (keys.empty()) keys.Push(Key{static_cast<char>(PageNextKey())});
    return std::nullopt;
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    TakeTypedKeys(keys);
    return std::nullopt;
  }

  void Present(const Screen& screen) {
    screen.Compose(*frame_);
    PagePresent(frame_->data(), static_cast<int>(frame_->size()));
  }

 private:
  void TakeTypedKeys(KeyQueue& keys) {
    for (int code = PageTakeKey(); code != 0; code = PageTakeKey()) {
      keys.Push(Key{static_cast<char>(code)});
    }
  }

  std::unique_ptr<Frame> frame_;
};

}  // namespace
}  // namespace gaikaku

int main() {
  using namespace gaikaku;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    PageSetColor(static_cast<int>(i), kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  WebFrontend frontend;
  auto program = std::make_unique<Program>(frontend);
  program->Run();  // only the learner ends a run on the page
  // The last picture stays under the page's "lesson ended" notice. This program then sleeps for
  // good; starting again creates a fresh one, with a zero-filled state.
  frontend.Present(program->screen());
  for (;;) PageProgramEnded();
}
