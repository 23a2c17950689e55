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
#include "web/page_event.h"
#include "web/page_pixels.h"
#include "window/key_press.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/placement.h"
#include "window/sharp_reduction.h"
#include "window/window_session.h"

// The page's script (web/page/start.mjs) hands every program it starts an object `Module.page`
// with these calls. While the program sleeps in a wait the page never calls into it (it calls
// PictureWidthIn only while PageArrange runs): everything the page sees (keys, on-screen keys,
// pointers, a new window size, the save button) goes into one queue that wakes the wait.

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

// Arranges the page for the window now, in the arrangement of its controls that shows the
// picture largest (the page decides, by PictureWidthIn below): the area it leaves to the
// picture in device pixels, in `area` (width, height), and the device pixels per CSS px in
// `ratio`.
EM_JS(void, PageArrange, (int* area, float* ratio), {
  var chosen = Module.page.arrange();
  HEAP32[area >> 2] = chosen.width;
  HEAP32[(area >> 2) + 1] = chosen.height;
  HEAPF32[ratio >> 2] = chosen.ratio;
});

// Calls `Module.page[what](text)`: the page's one-text requests (the screen's text for screen
// readers, the status line, the cursor, the session's log, fullscreen, the shortcuts).
EM_JS(void, PageSay, (const char* what, const char* text), {
  Module.page[UTF8ToString(what)](UTF8ToString(text));
});

// The picture as RGBA bytes (640 x 400; null: the one on show), placed as `layout` (x, y,
// width, height, kind and whole scale) in the picture's area; at a sharp scale also the picture
// as shown, reduced by the core (width x height RGBA bytes; null: the one on show).
EM_JS(void, PagePresent, (const std::uint32_t* pixels, const std::uint32_t* shown, const int* layout), {
  var place = HEAP32.slice(layout >> 2, (layout >> 2) + 6);
  Module.page.present(pixels && new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 400 * 4), 640, 400),
                      shown && new ImageData(new Uint8ClampedArray(HEAPU8.buffer, shown, place[2] * place[3] * 4),
                                             place[2], place[3]),
                      place);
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

  // Has the page arrange itself for the window now, and tells the session the picture's area.
  void Fit(WindowSession& session) {
    std::array<int, 2> area{};
    float ratio = 1;
    PageArrange(area.data(), &ratio);
    session.Resize({.output = {area[0], area[1]}, .devicePerUnit = ratio, .devicePerLogical = ratio});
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
    PagePresent(same ? nullptr : pixels_->data(), Reduced(frame, layout.fit, !same), place.data());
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

  // At a sharp scale, the frame as shown, reduced by the core (window/sharp_reduction.h), when
  // it is new or its size is: the page puts the bytes on its canvas as they are. (The browser's
  // own scaling, nearest-neighbour to the whole multiple and then linear, took two to three times
  // as long in Chromium: web/test/scaling-bench.mjs.) Null otherwise.
  const std::uint32_t* Reduced(const Frame& frame, const PictureFit& fit, bool changed) {
    if (fit.kind != ScaleKind::Sharp) {
      reduction_.reset();  // the page's other scalings draw over the bytes on show
      return nullptr;
    }
    if (!reduction_ || reduction_->fit() != fit) {
      reduction_.emplace(fit);
      reduced_.assign(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height), 0);
      changed = true;
    }
    if (!changed) return nullptr;
    reduction_->Reduce<RgbaBytes>(frame, std::span(reduced_), static_cast<std::size_t>(fit.width));
    return reduced_.data();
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
        // The page numbers the places as KeyDown::Place does (page_protocol.cjs); Other is last.
        const auto place = static_cast<int>(r[0]);
        const bool known = place >= 0 && place <= static_cast<int>(KeyDown::Place::Other);
        session.KeyDown({.place = known ? static_cast<KeyDown::Place>(place) : KeyDown::Place::Other,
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
        session.SavePicture(static_cast<int>(r[0]) == static_cast<int>(Rendering::Paper) ? Rendering::Paper
                                                                                     : Rendering::Screen);
        break;
      case PageEvent::History: {
        // The page numbers the moves as HistoryRequest::Move does; ToShape is last.
        const auto move = static_cast<int>(r[0]);
        if (move >= 0 && move <= static_cast<int>(HistoryRequest::Move::ToShape)) {
          session.StepHistory(static_cast<HistoryRequest::Move>(move));
        }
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
  std::optional<SharpReduction> reduction_;  // of the sharp fit on show
  std::vector<std::uint32_t> reduced_;       // the picture on show at a sharp fit, as shown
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

// What a key-down with Ctrl does when it is the window's own (ActOnKeyDown), in the page's words
// for which the browser must leave it to the page: "save", "history", or nothing.
std::string_view ShortcutWord(KeyAction::Kind kind) {
  switch (kind) {
    case KeyAction::Kind::SavePicture:
    case KeyAction::Kind::SavePaperPicture:
      return "save";
    case KeyAction::Kind::Back:
    case KeyAction::Kind::Forward:
    case KeyAction::Kind::BackToShape:
      return "history";
    case KeyAction::Kind::None:
    case KeyAction::Kind::Deliver:
    case KeyAction::Kind::ToggleFullscreen:
      break;
  }
  return {};
}

// The window's own keys with Ctrl, as the key rule decides them, for the page's keyboard: one
// line "PLACE CHARACTER SHIFT WORD" for each character key and Home, with Shift and without,
// that does what ShortcutWord names.
std::string ShortcutList() {
  std::string list;
  auto add = [&list](KeyDown::Place place, char character, bool shift) {
    const std::string_view word =
        ShortcutWord(ActOnKeyDown({.place = place, .character = character, .ctrl = true, .shift = shift}).kind);
    if (word.empty()) return;
    list += IntegerText(static_cast<int>(place)) + ' ' + IntegerText(character) + ' ' + (shift ? '1' : '0') + ' ' +
            std::string(word) + '\n';
  };
  for (const bool shift : {false, true}) {
    for (char c = 0x20; c <= 0x7e; ++c) add(KeyDown::Place::Character, c, shift);
    add(KeyDown::Place::Home, '\0', shift);
  }
  return list;
}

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

// The page's scaling rule, for the page to choose its layout by: how many device pixels wide
// the picture is shown in an area of `width` x `height` device pixels.
extern "C" EMSCRIPTEN_KEEPALIVE int PictureWidthIn(int width, int height) {
  return gaikaku::FitPicture(width, height).width;
}

// `keepLog`: 1 when the page wants the session's log (the page's tests), else 0.
int main(int keepLog, char**) {
  using namespace gaikaku;
  WebPlatform platform;
  auto session = std::make_unique<WindowSession>(platform);
  session->KeepLog(keepLog != 0);
  platform.KeepLog(keepLog != 0);
  PageSay("takeShortcuts", ShortcutList().c_str());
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
