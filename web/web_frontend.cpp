// The browser page's front end: frames go to the page's canvas, keys and page events come from the page.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "console/key.h"
#include "console/key_queue.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "console/png_image.h"
#include "console/screen.h"
#include "console/screen_text.h"
#include "console/surface.h"
#include "window/vertex_drag.h"
#include "shell/program.h"

// The page script (shell.html) hands every program it starts an object `Module.page` with these
// calls. Keys travel as their one-character codes; 0 means "no key". While the program sleeps in
// a wait, the page never calls into it: page events that need the program (a new window size, a
// pointer on the picture, the save button) are queued and wake the wait instead.

// Whether each key, by code, repeats while held: 1 or 0.
EM_JS(void, PageSetRepeats, (const unsigned char* table, int count), {
  Module.page.setRepeats(HEAPU8.slice(table, table + count));
});

// The picture as RGBA bytes, 640 x 400.
EM_JS(void, PagePresent, (const std::uint32_t* pixels, int width, int height), {
  Module.page.present(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height));
});

EM_JS(void, PageShowText, (const char* text), {
  Module.page.showText(UTF8ToString(text));
});

EM_JS(int, PageTakeKey, (), {
  return Module.page.takeKey();
});

// Sleeps until the learner types or taps a key (its code), or a page event is queued (0).
EM_ASYNC_JS(int, PageNextKey, (), {
  return await Module.page.nextKey();
});

// The next queued page event: 1 the window changed, 2 save the picture; 0 none.
EM_JS(int, PageTakeRequest, (), {
  return Module.page.takeRequest();
});

// The next queued pointer event on the picture: its kind, and in `record` its position in
// picture pixels and the grab radius in picture pixels. 0 when none is queued.
EM_JS(int, PageTakePointer, (float* record), {
  var p = Module.page.takePointer();
  if (!p) return 0;
  HEAPF32[record >> 2] = p.x;
  HEAPF32[(record >> 2) + 1] = p.y;
  HEAPF32[(record >> 2) + 2] = p.radius;
  return p.kind;
});

// Where the mouse rests over the picture (as PageTakePointer), or 0 when it is elsewhere.
EM_JS(int, PageMousePoint, (float* record), {
  var p = Module.page.mousePoint();
  if (!p) return 0;
  HEAPF32[record >> 2] = p.x;
  HEAPF32[(record >> 2) + 1] = p.y;
  HEAPF32[(record >> 2) + 2] = p.radius;
  return 1;
});

// The page's possible arrangements for the window now: for each, the area in device pixels it
// leaves to the picture, as width and height pairs in `sizes`. Returns how many.
EM_JS(int, PageMeasureLayouts, (int* sizes, int capacity), {
  var list = Module.page.layouts();
  var count = Math.min(list.length, capacity);
  for (var i = 0; i < count; i++) {
    HEAP32[(sizes >> 2) + 2 * i] = list[i].width;
    HEAP32[(sizes >> 2) + 2 * i + 1] = list[i].height;
  }
  return count;
});

EM_JS(void, PageShowLayout, (int layout, int width, int height, int kind, int wholeScale), {
  Module.page.showLayout(layout, width, height, kind, wholeScale);
});

// What a pointer over the picture would do: 0 nothing, 1 grab a vertex, 2 it is dragging one.
EM_JS(void, PageSetPointerMode, (int mode), {
  Module.page.setPointerMode(mode);
});

EM_JS(void, PageSavePicture, (const unsigned char* bytes, int count), {
  Module.page.savePicture(HEAPU8.slice(bytes, bytes + count));
});

// Shows the page's "lesson ended" notice.
EM_JS(void, PageShowEnded, (), {
  Module.page.showEnded();
});

// After the end: sleeps until a page event is queued.
EM_ASYNC_JS(void, PageNextRequest, (), {
  await Module.page.nextRequest();
});

namespace gaikaku {
namespace {

enum class PageRequest { None = 0, Fit = 1, Save = 2 };
enum class PointerKind { None = 0, Press = 1, Move = 2, Release = 3, Cancel = 4, Hover = 5 };
enum class PointerMode { Nothing = 0, Grab = 1, Dragging = 2 };

// A saved picture: every picture pixel a 2 x 2 block (1280 x 800), sharp on a worksheet.
constexpr int kSaveScale = 2;
// The page offers at most this many arrangements of picture and keys.
constexpr int kMaxLayouts = 4;

using PagePixels = std::array<std::uint32_t, kSurfaceWidth * kSurfaceHeight>;

struct PointerEvent {
  PointerKind kind = PointerKind::None;
  Point at;
  float radius = 0;
};

PointerEvent TakePointer() {
  std::array<float, 3> record{};
  const int kind = PageTakePointer(record.data());
  return {static_cast<PointerKind>(kind), {record[0], record[1]}, record[2]};
}

class WebFrontend final : public Frontend {
 public:
  // Both buffers are written whole before they are read: left uninitialised, they cost the
  // first picture no clearing (a megabyte and a quarter).
  WebFrontend() : frame_(new Frame), pixels_(new PagePixels) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    Present(view.screen());
    ShowPointerMode(view);
    for (;;) {
      HandleRequests();
      HandlePointers(view);
      TakeTypedKeys(keys);
      if (!keys.empty()) return std::nullopt;
      // A drag moves its vertex by one key per wait: the flush after the redraw discards any
      // key pending then, so the next one comes at the next wait.
      if (const Key step = NextDragKey(view); !step.empty()) {
        keys.Push(step);
        return std::nullopt;
      }
      if (const int code = PageNextKey(); code != 0) keys.Push(Key{static_cast<char>(code)});
    }
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    TakeTypedKeys(keys);
    return std::nullopt;
  }

  void Present(const Screen& screen) {
    screen.Compose(*frame_);
    ConvertFrame<RgbaBytes>(*frame_, pixels_->data(), kSurfaceWidth * 4);
    PagePresent(pixels_->data(), kSurfaceWidth, kSurfaceHeight);
    ShowText(screen);
  }

  // The program has ended: the last picture stays, and the page still refits it and saves it.
  [[noreturn]] void StayEnded(const Screen& screen) {
    Present(screen);
    drag_.reset();
    PageSetPointerMode(static_cast<int>(PointerMode::Nothing));
    PageShowEnded();
    for (;;) {
      PageNextRequest();
      HandleRequests();
    }
  }

  // Places the picture in the arrangement of the page that shows it largest.
  static void Fit() {
    std::array<int, 2 * kMaxLayouts> sizes{};
    const int count = PageMeasureLayouts(sizes.data(), kMaxLayouts);
    int best = 0;
    PictureFit bestFit = FitPicture(sizes[0], sizes[1]);
    for (int i = 1; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(2 * i);
      const PictureFit fit = FitPicture(sizes[at], sizes[at + 1]);
      if (fit.width > bestFit.width) {
        best = i;
        bestFit = fit;
      }
    }
    PageShowLayout(best, bestFit.width, bestFit.height, static_cast<int>(bestFit.kind),
                   bestFit.wholeScale);
  }

 private:
  void TakeTypedKeys(KeyQueue& keys) {
    for (int code = PageTakeKey(); code != 0; code = PageTakeKey()) {
      keys.Push(Key{static_cast<char>(code)});
    }
  }

  void HandleRequests() {
    for (;;) {
      switch (static_cast<PageRequest>(PageTakeRequest())) {
        case PageRequest::None:
          return;
        case PageRequest::Fit:
          Fit();
          break;
        case PageRequest::Save: {
          // The picture on show, which is the last one presented.
          const std::vector<std::uint8_t> png = EncodePng(*frame_, kSaveScale);
          PageSavePicture(png.data(), static_cast<int>(png.size()));
          break;
        }
      }
    }
  }

  void HandlePointers(const ProgramView& view) {
    for (PointerEvent e = TakePointer(); e.kind != PointerKind::None; e = TakePointer()) {
      switch (e.kind) {
        case PointerKind::Press:
          if (!drag_) {
            drag_ = VertexDrag::Start(view.Movable(), e.at, e.radius);
            dragReleased_ = false;
          }
          break;
        case PointerKind::Move:
          if (drag_) drag_->MoveTo(e.at);
          break;
        case PointerKind::Release:
          if (drag_) {
            drag_->MoveTo(e.at);
            dragReleased_ = true;
          }
          break;
        case PointerKind::Cancel:
          drag_.reset();
          break;
        case PointerKind::Hover:
        case PointerKind::None:
          break;
      }
      ShowPointerMode(view);
    }
  }

  // The next move key of the drag in progress, or the empty key. A drag ends once it is let go
  // and its vertex has arrived, or when shape editing is over.
  Key NextDragKey(const ProgramView& view) {
    if (!drag_) return Key{};
    const MovableVertices movable = view.Movable();
    const Key step = movable.empty() ? Key{} : drag_->NextKey(movable);
    if (step.empty() && (dragReleased_ || movable.empty())) {
      drag_.reset();
      ShowPointerMode(view);
    }
    return step;
  }

  void ShowPointerMode(const ProgramView& view) {
    PointerMode mode = PointerMode::Nothing;
    if (drag_) {
      mode = PointerMode::Dragging;
    } else if (std::array<float, 3> mouse{}; PageMousePoint(mouse.data()) != 0) {
      if (VertexDrag::Start(view.Movable(), {mouse[0], mouse[1]}, mouse[2])) mode = PointerMode::Grab;
    }
    if (mode == pointerMode_) return;
    pointerMode_ = mode;
    PageSetPointerMode(static_cast<int>(mode));
  }

  // The text grid's rows for screen readers, handed over only when they changed.
  void ShowText(const Screen& screen) {
    std::string text;
    for (int row = 0; row < kRows; ++row) {
      const std::string line = TextRow(screen, row);
      if (line.empty()) continue;
      text += line;
      text += '\n';
    }
    if (text == shownText_) return;
    shownText_ = std::move(text);
    PageShowText(shownText_.c_str());
  }

  std::unique_ptr<Frame> frame_;
  std::unique_ptr<PagePixels> pixels_;
  std::optional<VertexDrag> drag_;
  bool dragReleased_ = false;
  PointerMode pointerMode_ = PointerMode::Nothing;
  std::string shownText_;
};

}  // namespace
}  // namespace gaikaku

int main() {
  using namespace gaikaku;
  std::array<unsigned char, 128> repeats{};
  for (std::size_t code = 1; code < repeats.size(); ++code) {
    repeats[code] = RepeatsWhenHeld(Key{static_cast<char>(code)}) ? 1 : 0;
  }
  PageSetRepeats(repeats.data(), static_cast<int>(repeats.size()));
  WebFrontend::Fit();
  WebFrontend frontend;
  auto program = std::make_unique<Program>(frontend);
  program->Run();  // only the learner ends a run on the page
  // The last picture stays under the page's "lesson ended" notice. This program then only
  // answers the page's events; starting again creates a fresh one, with a zero-filled state.
  frontend.StayEnded(program->screen());
}
