// The browser page's front end: the page as a window session's platform, events from the page
// script's queue in, pictures, the cursor, status text and downloads out.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "console/key.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "console/screen_text.h"
#include "console/surface.h"
#include "shell/moment.h"
#include "shell/program_start.h"
#include "web/page_pixels.h"
#include "window/key_press.h"
#include "window/placement.h"
#include "window/window_session.h"

// The page script (page.js) hands every program it starts an object `Module.page` with these
// calls. While the program sleeps in a wait the page never calls into it: everything the page
// sees (keys, on-screen keys, pointers, a new window size, the save button) goes into one queue
// that wakes the wait.

// The next queued event: its kind (0: none), and its numbers in `record` (8 of them).
EM_JS(int, PageTakeEvent, (float* record), {
  var e = Module.page.takeEvent();
  if (!e) return 0;
  for (var i = 0; i < e.length - 1; i++) HEAPF32[(record >> 2) + i] = e[i + 1];
  return e[0];
});

// Sleeps until an event is queued, or for `ms` milliseconds (-1: no limit).
EM_ASYNC_JS(void, PageSleep, (double ms), {
  await Module.page.sleep(ms);
});

// Sleeps until the display frame that paints the picture has ended, an event is queued, or `ms`
// milliseconds have passed, whichever comes first.
EM_ASYNC_JS(void, PageSleepUntilPainted, (double ms), {
  await Module.page.sleepUntilPainted(ms);
});

// The page's possible arrangements for the window now: for each, the area in device pixels it
// leaves to the picture, as width and height pairs in `sizes`; the device pixels per CSS px in
// `ratio`. Returns how many.
EM_JS(int, PageMeasureLayouts, (int* sizes, int capacity, float* ratio), {
  var list = Module.page.layouts();
  var count = Math.min(list.length, capacity);
  for (var i = 0; i < count; i++) {
    HEAP32[(sizes >> 2) + 2 * i] = list[i].width;
    HEAP32[(sizes >> 2) + 2 * i + 1] = list[i].height;
  }
  HEAPF32[ratio >> 2] = window.devicePixelRatio || 1;
  return count;
});

// Calls `Module.page[what](text)`: the page's one-text requests (the screen's text for screen
// readers, the status line, the cursor, the session's log, fullscreen).
EM_JS(void, PageSay, (const char* what, const char* text), {
  Module.page[UTF8ToString(what)](UTF8ToString(text));
});

// The picture as RGBA bytes (640 x 400; null: the one on show), placed as `layout` (x, y,
// width, height, kind and whole scale) in the picture's area.
EM_JS(void, PagePresent, (const std::uint32_t* pixels, const int* layout), {
  Module.page.present(pixels && new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 400 * 4), 640, 400),
                      HEAP32.slice(layout >> 2, (layout >> 2) + 6));
});

// The key script of the moment the page's address names (#keys=...), decoded from the URL:
// its size in UTF-8 bytes, then its bytes (0 and nothing: no moment asked for).
EM_JS(int, PageMomentSize, (), {
  return new TextEncoder().encode(Module.page.moment()).length;
});
EM_JS(void, PageMomentText, (char* text), {
  HEAPU8.set(new TextEncoder().encode(Module.page.moment()), text);
});

EM_JS(void, PageDownload, (const char* name, const unsigned char* bytes, int count), {
  Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});

// The local date and time now: year, month (0-11), day, hour, minute, second.
EM_JS(void, PageLocalTime, (int* t), {
  var d = new Date();
  HEAP32.set([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()], t >> 2);
});

namespace gaikaku {
namespace {

// The kinds of the page's queued events, as page.js numbers them.
enum class PageEvent {
  None = 0,
  KeyDown = 1,   // place, character code, alt, ctrl, shift, repeat
  TypeKey = 2,   // key code, repeat: an on-screen key
  Press = 3,     // x, y, primary, mouse
  Move = 4,
  Release = 5,
  Cancel = 6,
  Leave = 7,
  Fit = 8,       // the window changed: arrange the page anew
  Save = 9,      // the save button
  History = 10,  // move (0: back, 1: forward, 2: to the decided shape): the history's buttons
  Link = 11,     // the link button: the page wants the moment's key script
};

// KeyDown's places in the order page.js numbers them.
constexpr std::array kPlaces{
    KeyDown::Place::Character, KeyDown::Place::KeypadDigit, KeyDown::Place::Right,
    KeyDown::Place::Left,      KeyDown::Place::Up,          KeyDown::Place::Down,
    KeyDown::Place::Enter,     KeyDown::Place::F11,         KeyDown::Place::Modifier,
    KeyDown::Place::Computer,  KeyDown::Place::Other,       KeyDown::Place::Home,
};

// The history buttons' moves, as page.js numbers them.
constexpr std::array kHistoryMoves{HistoryRequest::Move::Back, HistoryRequest::Move::Forward,
                                   HistoryRequest::Move::ToShape};

// The page offers at most this many arrangements of picture and keys.
constexpr int kMaxLayouts = 4;

constexpr std::array<const char*, 3> kCursorNames{"", "grab", "grabbing"};

// The screen writes the long vowel of キー with a full-width minus (キ－), which a screen reader
// says as "minus": the text it reads has the long-vowel mark instead, as long in UTF-8.
constexpr std::string_view kKeyShown = "キ－";
constexpr std::string_view kKeySpoken = "キー";
static_assert(kKeyShown.size() == kKeySpoken.size());

// The text grid's text as a screen reader is to say it.
void MakeSpoken(std::string& text) {
  for (std::size_t at = text.find(kKeyShown); at != std::string::npos; at = text.find(kKeyShown, at + kKeySpoken.size())) {
    text.replace(at, kKeyShown.size(), kKeySpoken);
  }
}

// The English for the page's record, a tab, the Japanese the notice tells.
void TellBadLink(const MomentRefusal& refusal) {
  PageSay("showBadLink", (refusal.English() + "\t" + refusal.Japanese()).c_str());
}

using PagePixels = std::array<std::uint32_t, kSurfaceWidth * kSurfaceHeight>;

class WebPlatform final : public WindowPlatform {
 public:
  // The buffer is written whole before it is read: left uninitialised, it costs the first
  // picture no clearing.
  WebPlatform() : pixels_(new PagePixels) {}

  // Arranges the page in the arrangement that shows the picture largest, and tells the session.
  void Fit(WindowSession& session) {
    std::array<int, 2 * kMaxLayouts> numbers{};
    float ratio = 1;
    const int count = PageMeasureLayouts(numbers.data(), kMaxLayouts, &ratio);
    std::array<Size, kMaxLayouts> areas{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      areas[i] = {numbers[2 * i], numbers[2 * i + 1]};
    }
    const std::size_t best = LargestPictureArea(std::span(areas).first(static_cast<std::size_t>(count)));
    PageSay("showLayout", IntegerText(static_cast<std::int64_t>(best)).c_str());
    session.Resize({.output = areas[best], .devicePerUnit = ratio, .devicePerLogical = ratio});
  }

  void KeepLog(bool on) { log_ = on; }

  // The program whose moment the link button gives.
  void LinkTo(const Program& program) { program_ = &program; }
  // A link asked for while a step through the history was pending is answered at the next
  // wait, once the step has re-created its moment.
  void AnswerLinkIfAsked() {
    if (linkAsked_) ShowLink();
  }
  void ShowLog(const WindowSession& session) {
    if (log_) PageSay("showLog", session.log().c_str());
  }

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> deadline) override {
    if (TakeQueued(session) || !block) return std::nullopt;
    // The text of a new picture follows it once it is painted: building it and handing it to
    // the page's live region would hold the picture back.
    if (textScreen_ != nullptr && presented_) {
      presented_ = false;
      const double ms = MsUntil(deadline);
      PageSleepUntilPainted(ms < 0 ? kTextAfterPictureMs : std::min(ms, kTextAfterPictureMs));
      if (TakeQueued(session)) return std::nullopt;
    }
    if (textScreen_ != nullptr) ShowText(*textScreen_);
    ShowLog(session);
    PageSleep(MsUntil(deadline));
    TakeQueued(session);
    return std::nullopt;
  }

  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& session) override {
    TakeQueued(session);
    return std::nullopt;
  }

  // A picture placed anew (a new window size) is not drawn again: only a new picture counts as
  // a frame on the page.
  void Present(const Frame& frame, const PictureLayout& layout) override {
    const std::array<int, 6> place{layout.x, layout.y, layout.fit.width, layout.fit.height,
                                   static_cast<int>(layout.fit.kind), layout.fit.wholeScale};
    // The canvas bytes of the picture on show are compared as they are written anew: the
    // page keeps no copy of the picture besides them.
    const bool same = !ConvertFrameToRgba(frame, reinterpret_cast<std::uint8_t*>(pixels_->data()), drawn_);
    drawn_ = true;
    PagePresent(same ? nullptr : pixels_->data(), place.data());
    presented_ = presented_ || !same;
  }

  void ShowCursor(Cursor cursor) override {
    PageSay("showCursor", kCursorNames[static_cast<std::size_t>(cursor)]);
  }

  void ShowStatus(std::string_view text) override { PageSay("showStatus", std::string(text).c_str()); }

  void ToggleFullscreen() override { PageSay("toggleFullscreen", ""); }

  // A download: the browser picks the folder and never overwrites, so the name is never taken.
  NewFile WriteNewFile(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const std::string file(name);
    PageDownload(file.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return {NewFile::Result::Written, "ダウンロード/" + file};
  }

  std::uint64_t NowMs() override { return static_cast<std::uint64_t>(emscripten_get_now()); }

  // The browser's own clock and time zone: the C library's would bring its time-zone code along.
  std::tm LocalTime() override {
    std::array<int, 6> t{};
    PageLocalTime(t.data());
    std::tm local{};
    local.tm_year = t[0] - 1900;
    local.tm_mon = t[1];
    local.tm_mday = t[2];
    local.tm_hour = t[3];
    local.tm_min = t[4];
    local.tm_sec = t[5];
    return local;
  }

  // The screen of the wait begun: its text is shown before the wait sleeps (TakeEvents).
  void ShowTextAtWait(const Screen& screen) { textScreen_ = &screen; }

  // The text grid's rows for screen readers, as spoken (MakeSpoken), handed over only when they
  // changed.
  void ShowText(const Screen& screen) {
    textScreen_ = nullptr;
    std::string text;
    for (int row = 0; row < kRows; ++row) {
      const std::string line = TextRow(screen, row);
      if (line.empty()) continue;
      text += line;
      text += '\n';
    }
    MakeSpoken(text);
    if (text == shownText_) return;
    shownText_ = std::move(text);
    PageSay("showText", shownText_.c_str());
  }

 private:
  // The longest the text waits for its picture to be painted (a hidden page paints nothing).
  static constexpr double kTextAfterPictureMs = 100;

  // Milliseconds until the deadline, as the page's sleep takes them (-1: none).
  double MsUntil(std::optional<std::uint64_t> deadline) {
    const auto ms = MsUntilDeadline(deadline, NowMs());
    return ms ? static_cast<double>(*ms) : -1;
  }

  // Hands every queued event to the session; tells whether there was any.
  bool TakeQueued(WindowSession& session) {
    bool any = false;
    std::array<float, 8> r{};
    for (int kind = PageTakeEvent(r.data()); kind != 0; kind = PageTakeEvent(r.data())) {
      any = true;
      Hand(static_cast<PageEvent>(kind), r, session);
    }
    return any;
  }

  void Hand(PageEvent kind, const std::array<float, 8>& r, WindowSession& session) {
    const PointerEvent pointer{.x = r[0], .y = r[1], .primary = r[2] != 0, .mouse = r[3] != 0};
    switch (kind) {
      case PageEvent::KeyDown: {
        const auto place = static_cast<std::size_t>(r[0]);
        session.KeyDown({.place = place < kPlaces.size() ? kPlaces[place] : KeyDown::Place::Other,
                         .character = static_cast<char>(r[1]),
                         .alt = r[2] != 0,
                         .ctrl = r[3] != 0,
                         .shift = r[4] != 0,
                         .repeat = r[5] != 0});
        break;
      }
      case PageEvent::TypeKey:
        session.TypeKey(Key{static_cast<char>(r[0])}, r[1] != 0);
        break;
      case PageEvent::Press:
        session.PointerDown(pointer);
        break;
      case PageEvent::Move:
        session.PointerMove(pointer);
        break;
      case PageEvent::Release:
        session.PointerUp(pointer);
        break;
      case PageEvent::Cancel:
        session.PointerCancel();
        break;
      case PageEvent::Leave:
        session.PointerLeave();
        break;
      case PageEvent::Fit:
        Fit(session);
        break;
      case PageEvent::Save:
        session.SavePicture(r[0] != 0 ? Rendering::Paper : Rendering::Screen);
        break;
      case PageEvent::History: {
        const auto move = static_cast<std::size_t>(r[0]);
        if (move < kHistoryMoves.size()) session.StepHistory(kHistoryMoves[move]);
        break;
      }
      case PageEvent::Link:
        linkAsked_ = true;
        if (!session.HistoryRequested()) ShowLink();
        break;
      case PageEvent::None:
        break;
    }
  }

  // The key script of the moment shown, for the page to make its link of.
  void ShowLink() {
    linkAsked_ = false;
    if (program_ != nullptr) PageSay("showLink", MomentScript(program_->MomentKeys()).c_str());
  }

  std::unique_ptr<PagePixels> pixels_;  // the canvas bytes of the picture on show, once `drawn_`
  bool drawn_ = false;
  std::string shownText_;
  const Screen* textScreen_ = nullptr;  // a wait's screen whose text is still to be shown
  bool presented_ = false;              // a new picture since the text was last shown
  bool log_ = false;
  const Program* program_ = nullptr;
  bool linkAsked_ = false;
};

// The program's front end: the session's, with the screen's text handed to the page too.
class WebFrontend final : public Frontend {
 public:
  WebFrontend(WindowSession& session, WebPlatform& platform)
      : platform_(platform), inner_(session, platform) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    platform_.ShowTextAtWait(view.screen());
    platform_.AnswerLinkIfAsked();
    return inner_.WaitForKey(view, keys);
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override { return inner_.CollectKeys(keys); }
  std::optional<HistoryRequest> TakeHistoryRequest() override { return inner_.TakeHistoryRequest(); }

 private:
  WebPlatform& platform_;
  SessionFrontend inner_;
};

// The keys of the moment the page's address names (none: no moment asked for). A link whose
// notation makes no moment is told on the page (TellBadLink), and the program starts at the menu.
std::vector<Key> LinkedMoment() {
  const int size = PageMomentSize();
  if (size <= 0) return {};
  std::string script(static_cast<std::size_t>(size), '\0');
  PageMomentText(script.data());
  ParsedMoment moment = ParseMoment(script, false);  // the start makes the check run
  if (moment.refusal) TellBadLink(*moment.refusal);
  return std::move(moment.keys);
}

// The page at the start: the link button asks the program its moment, and a linked moment the
// lesson cannot reach is told, the program starting at the menu all the same.
class PageHost final : public ProgramHost {
 public:
  explicit PageHost(WebPlatform& platform) : platform_(platform) {}
  void Made(const Program& program) override { platform_.LinkTo(program); }
  bool RunDespite(const MomentRefusal& refusal) override {
    TellBadLink(refusal);
    return true;
  }

 private:
  WebPlatform& platform_;
};

}  // namespace
}  // namespace gaikaku

// `keepLog`: 1 when the page wants the session's log (the page's tests), else 0.
int main(int keepLog, char**) {
  using namespace gaikaku;
  WebPlatform platform;
  auto session = std::make_unique<WindowSession>(platform);
  session->KeepLog(keepLog != 0);
  platform.KeepLog(keepLog != 0);
  platform.Fit(*session);
  WebFrontend frontend(*session, platform);
  PageHost host(platform);
  // Only the learner ends a run on the page.
  const std::unique_ptr<Program> program = RunProgram(frontend, LinkedMoment(), host);
  // The last picture stays under the page's "lesson ended" notice; the page still refits it and
  // saves it. Starting again creates a fresh program, with a zero-filled state.
  platform.ShowText(program->screen());
  session->ProgramEnded();
  platform.ShowLog(*session);
  PageSay("showEnded", "");
  for (;;) {
    platform.TakeEvents(*session, true, session->Deadline());
    session->Tick();
  }
}
