// The browser page's front end: frames go to the page's <canvas>, keys come from the page.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>

#include "console/frontend.h"
#include "console/key.h"
#include "console/key_queue.h"
#include "console/palette.h"
#include "console/screen.h"
#include "console/screen_console.h"
#include "console/surface.h"
#include "lesson/lesson_state.h"
#include "shell/shell.h"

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

  void WaitForKey(const Screen& screen, KeyQueue& keys) override {
    Present(screen);
    CollectKeys(keys);
    while (keys.empty()) keys.Push(Key{static_cast<char>(PageNextKey())});
  }

  void CollectKeys(KeyQueue& keys) override {
    for (int code = PageTakeKey(); code != 0; code = PageTakeKey()) {
      keys.Push(Key{static_cast<char>(code)});
    }
  }

  [[noreturn]] void EndProgram(const Screen& screen) override {
    Present(screen);
    for (;;) PageProgramEnded();
  }

 private:
  void Present(const Screen& screen) {
    screen.Compose(*frame_);
    PagePresent(frame_->data(), static_cast<int>(frame_->size()));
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
  // The console holds the whole screen model (some 280 KB): it lives on the heap, as does the
  // lesson state, zero-filled like at every start.
  auto frontend = std::make_unique<WebFrontend>();
  auto console = std::make_unique<ScreenConsole>(*frontend);
  auto state = std::make_unique<LessonState>();
  RunMenu(*console, *state);
}
