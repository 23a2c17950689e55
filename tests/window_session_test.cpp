// The window session against tables of event sequences: drags, keys, the cursor, saving and
// what is shown, through the real program as every window runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/paper_marks.h"
#include "console/png_image.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"
#include "window/window_session.h"

namespace gaikaku {
namespace {

using Events = std::function<void(WindowSession&)>;

// Script items (key-script notation) handed to the session, as a window hands its events.
Events Script(std::string_view text) {
  ParsedScript parsed = ParseKeyScript(text);
  if (parsed.error) throw std::invalid_argument("test script: " + parsed.error->message);
  return [script = *parsed.script](WindowSession& session) {
    for (const ScriptGroup& group : script.groups) {
      for (const ScriptItem& item : group) HandItem(session, item);
    }
  };
}

// A window that hands the session one batch of events at each wait whose program queue is
// empty, and records what the session asks of it.
class TablePlatform final : public WindowPlatform {
 public:
  std::vector<Events> waits;
  std::set<std::string> takenNames;
  std::string failure;  // when set, every write fails with it
  std::uint64_t now = 1000;

  std::vector<Cursor> cursors;
  std::vector<std::string> statuses;
  std::vector<std::string> written;
  std::vector<std::uint8_t> lastBytes;
  int presents = 0;
  int fullscreenToggles = 0;

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> /*deadline*/) override {
    if (next_ == waits.size()) return block ? std::optional(RunEnd::InputUsedUp) : std::nullopt;
    waits[next_++](session);
    return std::nullopt;
  }
  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& /*session*/) override { return std::nullopt; }
  void Present(const Frame& /*frame*/, const PictureLayout& /*layout*/) override { ++presents; }
  void ShowCursor(Cursor cursor) override { cursors.push_back(cursor); }
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ToggleFullscreen() override { ++fullscreenToggles; }
  NewFile WriteNewFile(std::string_view name, std::span<const std::uint8_t> bytes) override {
    if (!failure.empty()) return {NewFile::Result::Failed, failure};
    if (!takenNames.insert(std::string(name)).second) return {NewFile::Result::NameTaken, {}};
    EXPECT_GT(bytes.size(), 8U);
    written.emplace_back(name);
    lastBytes.assign(bytes.begin(), bytes.end());
    return {NewFile::Result::Written, "/pictures/" + std::string(name)};
  }
  std::uint64_t NowMs() override { return now; }
  std::tm LocalTime() override {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
  }

 private:
  std::size_t next_ = 0;
};

// The window's files and the session's log, set before the run.
using Prepare = std::function<void(TablePlatform&, WindowSession&)>;

// The program on a session over the table's window, `geometry` its picture area.
struct SessionRun {
  TablePlatform platform;
  std::unique_ptr<WindowSession> session = std::make_unique<WindowSession>(platform);
  std::unique_ptr<Program> program;
  RunEnd end = RunEnd::InputUsedUp;

  SessionRun(std::vector<Events> waits, WindowGeometry geometry = {.output = {640, 400}},
             const Prepare& prepare = {}) {
    platform.waits = std::move(waits);
    if (prepare) prepare(platform, *session);
    session->Resize(geometry);
    SessionFrontend frontend(*session, platform);
    program = std::make_unique<Program>(frontend);
    end = program->Run();
  }
  Point A() const { return {program->state().AX, program->state().AY}; }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The triangle's slot A starts at (300, 50); its drag keys are the cursor keys. Pointer
// positions are window pixels: at 640 x 400 the pixel (x, y) has its centre at (x.5, y.5).
struct DragCase {
  const char* name;
  std::vector<std::string> waits;  // from the menu's wait on
  WindowGeometry geometry;
  Point a;  // where slot A ends
};

TEST(WindowSessionDrags, TableOfEventSequences) {
  const WindowGeometry one{.output = {640, 400}};
  const WindowGeometry twice{.output = {1280, 800}};
  // 1366 x 768: the picture 1228 x 768 from x = 69; a window pixel of 1.5 device pixels.
  const WindowGeometry fractional{.output = {1366, 768}, .devicePerUnit = 1.5, .devicePerLogical = 1.5};
  const DragCase cases[] = {
      {"a slow drag, one move per wait", {"1", "{press 300,50}", "{move 310,50}", "{move 320,50}",
        "{move 330,50}", "{release 330,50}"}, one, {330, 50}},
      {"a flick released early finishes its steps", {"1", "({press 300,50}{move 360,50}{release 360,50})"},
       one, {360, 50}},
      {"a release past the last move goes on to it", {"1", "{press 300,50}", "{move 320,50}",
        "{release 345,50}"}, one, {340, 50}},
      {"a key after a released drag has arrived is not undone", {"1",
        "({press 300,50}{move 320,50}{release 320,50})", "()", "{right}"}, one, {330, 50}},
      {"a key after a release where the vertex already is", {"1", "({press 300,50}{move 320,50})", "()",
        "({release 320,50}{left})"}, one, {310, 50}},
      {"a release outside the picture stops at its edge", {"1", "({press 300,50}{release 900,50})"},
       one, {630, 50}},
      {"a drag off the top edge stops there", {"1", "({press 300,50}{move 300,-200})", "{release 300,-320}"},
       one, {300, 0}},
      {"a slanting drag climbs a staircase", {"1", "({press 300,50}{move 330,80}{release 330,80})"},
       one, {330, 80}},
      {"a right button grabs nothing", {"1", "({press2 300,50}{move2 400,50}{release2 400,50})"},
       one, {300, 50}},
      {"a second finger neither grabs nor disturbs", {"1", "{press 300,50}", "({press2 300,50}{move2 500,50})",
        "({move 320,50}{release 320,50})"}, one, {320, 50}},
      {"a press away from the vertex grabs nothing", {"1", "({press 360,50}{move 460,50}{release 460,50})"},
       one, {300, 50}},
      {"a cancelled pointer stops where its vertex is", {"1", "({press 300,50}{move 400,50})", "{cancel}"},
       one, {310, 50}},
      {"at twice the size, ten picture pixels are twenty window pixels",
       {"1", "({press 600,100}{move 640,100}{release 640,100})"}, twice, {320, 50}},
      {"at a fractional scale through its density", {"1",
        "({press 429.25,63.5}{move 442.5,63.5}{release 442.5,63.5})"}, fractional, {310, 50}},
  };
  for (const DragCase& c : cases) {
    std::vector<Events> waits;
    for (const std::string& w : c.waits) waits.push_back(Script(w));
    const SessionRun run(std::move(waits), c.geometry);
    EXPECT_EQ(run.A().x, c.a.x) << c.name;
    EXPECT_EQ(run.A().y, c.a.y) << c.name;
  }
}

TEST(WindowSessionDrags, OnlyAFinitePointerOverAShownPictureGrabs) {
  struct Case {
    const char* name;
    PointerEvent press;
    WindowGeometry geometry;
  };
  const Case cases[] = {
      {"a position that is not a number", {.x = kNaN, .y = 50}, {.output = {640, 400}}},
      {"an infinite position", {.x = kInf, .y = kInf}, {.output = {640, 400}}},
      {"a minimised window: no picture on show", {.x = 0, .y = 0}, {.output = {0, 0}}},
      {"a density that is not a number", {.x = 300, .y = 50}, {.output = {640, 400}, .devicePerUnit = kNaN}},
  };
  for (const Case& c : cases) {
    const SessionRun run({Script("1"), [&](WindowSession& s) {
                     s.PointerDown(c.press);
                     s.PointerMove({.x = 500, .y = 300});
                     s.PointerUp({.x = 500, .y = 300});
                   }},
                  c.geometry);
    EXPECT_EQ(run.A().x, 300) << c.name;
    EXPECT_EQ(run.A().y, 50) << c.name;
  }
}

// A press grabs slot A (300, 50) within 24 logical pixels, a fingertip, however the picture is
// shown: at its own size 24 picture pixels, at twice its size 12, at twice its size on a screen
// of two device pixels a logical one 24 again. Window pixels' centres are half a unit in.
TEST(WindowSessionDrags, AGrabReachesTwentyFourLogicalPixelsNotMore) {
  const WindowGeometry one{.output = {640, 400}};
  const WindowGeometry twice{.output = {1280, 800}};
  const WindowGeometry dense{.output = {1280, 800}, .devicePerUnit = 2, .devicePerLogical = 2};
  struct Case {
    const char* name;
    WindowGeometry geometry;
    float x, y;  // the press, in window pixels
    bool grabs;
  };
  const Case cases[] = {
      {"24 picture pixels right", one, 323.5F, 49.5F, true},
      {"24.5", one, 324, 49.5F, false},
      {"24 picture pixels up", one, 299.5F, 25.5F, true},
      {"24.5 up", one, 299.5F, 25, false},
      {"twice the size: 12 picture pixels", twice, 623.5F, 99.5F, true},
      {"twice the size: 12.25", twice, 624, 99.5F, false},
      {"dense: 24 picture pixels", dense, 323.5F, 49.5F, true},
      {"dense: 24.5", dense, 324, 49.5F, false},
  };
  for (const Case& c : cases) {
    const SessionRun run({Script("1"), [&](WindowSession& s) {
                            s.PointerDown({.x = c.x, .y = c.y});
                            s.PointerMove({.x = c.x + 200, .y = c.y});
                            s.PointerUp({.x = c.x + 200, .y = c.y});
                          }},
                         c.geometry);
    EXPECT_EQ(run.A().x != 300, c.grabs) << c.name << ": slot A at " << run.A().x;
  }
}

TEST(WindowSessionDrags, AMoveToANonFinitePointIsNoMove) {
  const SessionRun run({Script("1"), [](WindowSession& s) {
                   s.PointerDown({.x = 300, .y = 50});
                   s.PointerMove({.x = 320, .y = 50});
                   s.PointerMove({.x = kNaN, .y = kInf});
                   s.PointerUp({.x = kInf, .y = 50});
                 }});
  EXPECT_EQ(run.A().x, 320);
}

TEST(WindowSessionDrags, EndsWithShapeEditing) {
  // "1" ends editing while the drag still owes steps: the gathering never sees one of them,
  // however many waits pass with nothing new.
  const SessionRun run({Script("1"), Script("({press 300,50}{move 400,50})"), Script("1"), Script("()"),
                 Script("()"), Script("1")});
  EXPECT_EQ(run.A().x, 310);
  EXPECT_EQ(run.program->state().CON, -1);
}

TEST(WindowSessionCursor, AHandOverAVertexAndWhileDragging) {
  const SessionRun run({Script("1"), Script("{move 100,300}"), Script("{move 305,55}"),
                 Script("({press 305,55}{move 330,55})"), Script("{release 330,55}"), Script("{leave}")});
  const std::vector<Cursor> expected = {Cursor::Grab, Cursor::Grabbing, Cursor::Grab, Cursor::Arrow};
  EXPECT_EQ(run.platform.cursors, expected);
}

// A drag let go before its vertex has arrived: the vertex goes on alone, so the hand opens at
// once; over the vertex once it arrives under the resting mouse, a plain arrow until then.
TEST(WindowSessionCursor, ALetGoDragShowsNoClosedHandWhileItsVertexCatchesUp) {
  struct Seen {
    float ax;
    Cursor cursor;
  };
  std::vector<Seen> seen;
  const Program* program = nullptr;
  const Events look = [&](WindowSession& s) { seen.push_back({program->state().AX, s.cursor()}); };
  TablePlatform platform;
  // Let go at (400, 50), ten steps from where slot A starts; then ten waits with nothing new.
  platform.waits = {Script("1"), Script("({press 300,50}{move 400,50}{release 400,50})")};
  for (int i = 0; i < 12; ++i) platform.waits.push_back(look);
  WindowSession session(platform);
  session.Resize({.output = {640, 400}});
  SessionFrontend frontend(session, platform);
  auto run = std::make_unique<Program>(frontend);
  program = run.get();
  run->Run();

  ASSERT_EQ(run->state().AX, 400);  // the vertex did arrive
  bool sawOnTheWay = false;
  for (const Seen& s : seen) {
    // The hand opens over a vertex within the grab radius of the mouse (24 picture pixels here).
    const Cursor expected = std::abs(s.ax + 0.5F - 400.5F) <= WindowSession::kGrabRadius ? Cursor::Grab : Cursor::Arrow;
    EXPECT_EQ(s.cursor, expected) << "slot A at x = " << s.ax;
    sawOnTheWay = sawOnTheWay || (s.ax > 300 && s.ax < 370);
  }
  EXPECT_TRUE(sawOnTheWay) << "no wait was seen before the vertex came near the mouse";
  EXPECT_EQ(seen.back().ax, 400);
  // What the window was told: the closed hand from the press, then no hand at the release.
  const std::vector<Cursor> told = {Cursor::Grabbing, Cursor::Arrow, Cursor::Grab};
  EXPECT_EQ(platform.cursors, told);
}

TEST(WindowSessionKeys, TheOneKeyDecisionForEveryWindow) {
  using Place = KeyDown::Place;
  const auto down = [](Place place, char c = '\0') {
    KeyDown d;
    d.place = place;
    d.character = c;
    return d;
  };
  KeyDown held = down(Place::Right);
  held.repeat = true;
  KeyDown heldOne = down(Place::Character, '1');
  heldOne.repeat = true;
  // The triangle, then in editing: a held right moves twice, a held "1" after a first "1"
  // acts once, system keys act not at all, so that one gathering step follows from "x".
  const SessionRun run({[&](WindowSession& s) { s.KeyDown(down(Place::Character, '1')); },
                 [&](WindowSession& s) { s.KeyDown(down(Place::Right)); },
                 [&](WindowSession& s) { s.KeyDown(held); },
                 [&](WindowSession& s) {
                   s.KeyDown(down(Place::Computer));  // volume, 変換, Print Screen, ...
                   s.KeyDown(down(Place::Modifier));
                   s.KeyDown(down(Place::KeypadDigit, '1'));
                 },
                 [&](WindowSession& s) { s.KeyDown(heldOne); },
                 [&](WindowSession& s) { s.KeyDown(down(Place::Computer)); },
                 [&](WindowSession& s) { s.KeyDown(down(Place::Character, 'x')); }});
  EXPECT_EQ(run.program->state().SAAX, 0);  // slot A was at 320 when the gathering began
  EXPECT_EQ(run.program->state().CON, 0);
}

TEST(WindowSessionKeys, OnScreenKeysRepeatButAHeldOneActsOnce) {
  const SessionRun run({[](WindowSession& s) { s.TypeKey(Key{'1'}); }, [](WindowSession& s) { s.TypeKey(Key{'1'}, true); },
                 [](WindowSession& s) { s.TypeKey(kKeyRight, true); }});
  EXPECT_EQ(run.A().x, 310);  // still editing: the held "1" did not end it
}

TEST(WindowSessionKeys, F11AndAltEnterAreTheWindowsOwn) {
  KeyDown f11;
  f11.place = KeyDown::Place::F11;
  KeyDown altEnter;
  altEnter.place = KeyDown::Place::Enter;
  altEnter.alt = true;
  const SessionRun run({[&](WindowSession& s) {
    s.KeyDown(f11);
    s.KeyDown(altEnter);
  }});
  EXPECT_EQ(run.platform.fullscreenToggles, 2);
  EXPECT_EQ(run.program->state().A, Key{});
}

KeyDown CtrlS(bool shift = false) {
  KeyDown d;
  d.place = KeyDown::Place::Character;
  d.character = 's';
  d.ctrl = true;
  d.shift = shift;
  return d;
}

TEST(WindowSessionSave, CtrlSSavesUnderTheFirstFreeNameAndTellsWhere) {
  struct Case {
    const char* name;
    std::set<std::string> taken;
    std::string failure;
    std::string file;    // what was written, if anything
    std::string status;  // the message shown
  };
  const Case cases[] = {
      {"a free name", {}, "", "gaikaku-2026-12-24-090507.png",
       "画像を保存しました: /pictures/gaikaku-2026-12-24-090507.png"},
      {"the first names taken", {"gaikaku-2026-12-24-090507.png", "gaikaku-2026-12-24-090507-2.png"}, "",
       "gaikaku-2026-12-24-090507-3.png", "画像を保存しました: /pictures/gaikaku-2026-12-24-090507-3.png"},
      {"a save that fails", {}, "No space left on device", "",
       "画像を保存できませんでした: No space left on device"},
  };
  for (const Case& c : cases) {
    SessionRun run({[](WindowSession& s) { s.KeyDown(CtrlS()); }}, {.output = {640, 400}},
                   [&](TablePlatform& platform, WindowSession&) {
                     platform.takenNames = c.taken;
                     platform.failure = c.failure;
                   });
    ASSERT_EQ(run.platform.statuses.size(), 1U) << c.name;
    EXPECT_EQ(run.platform.statuses[0], c.status) << c.name;
    EXPECT_EQ(run.platform.written.empty() ? "" : run.platform.written[0], c.file) << c.name;
    EXPECT_EQ(run.program->state().A, Key{}) << c.name;  // Ctrl+S is never a lesson key
    ASSERT_TRUE(run.session->Deadline()) << c.name;
    EXPECT_EQ(*run.session->Deadline(), 1000 + WindowSession::kStatusMs) << c.name;
    run.platform.now = 1000 + WindowSession::kStatusMs;
    run.session->Tick();
    EXPECT_EQ(run.platform.statuses.back(), "") << c.name;
    EXPECT_FALSE(run.session->Deadline()) << c.name;
  }
}

// A save's message stays four seconds by the session's clock: still there a millisecond
// before, gone at them.
TEST(WindowSessionSave, TheMessageStaysFourSecondsNotAMillisecondMore) {
  SessionRun run({});
  run.platform.now = 20000;
  run.session->SavePicture(Rendering::Screen);
  ASSERT_EQ(run.platform.statuses.size(), 1U);
  EXPECT_EQ(run.session->status(), run.platform.statuses[0]);  // what the page would read
  EXPECT_EQ(run.session->Deadline(), std::optional<std::uint64_t>(24000));
  run.platform.now = 23999;
  run.session->Tick();
  EXPECT_EQ(run.platform.statuses.size(), 1U);
  EXPECT_EQ(run.session->status(), run.platform.statuses[0]);
  EXPECT_TRUE(run.session->Deadline());
  run.platform.now = 24000;
  run.session->Tick();
  ASSERT_EQ(run.platform.statuses.size(), 2U);
  EXPECT_EQ(run.platform.statuses[1], "");
  EXPECT_EQ(run.session->status(), "");
  EXPECT_FALSE(run.session->Deadline());
}

TEST(WindowSessionSave, EveryNameOfTheSecondTakenIsAnErrorNotAnEndlessSearch) {
  SessionRun run({}, {.output = {640, 400}}, [](TablePlatform& platform, WindowSession&) {
    for (int attempt = 1; attempt <= WindowSession::kSaveAttempts; ++attempt) {
      platform.takenNames.insert(PictureFileName(platform.LocalTime(), attempt));
    }
  });
  run.session->SavePicture(Rendering::Screen);
  ASSERT_EQ(run.platform.statuses.size(), 1U);
  EXPECT_NE(run.platform.statuses[0].find("保存できませんでした"), std::string::npos);
  EXPECT_TRUE(run.platform.written.empty());
}

TEST(WindowSessionSave, TheLastNameOfTheSecondIsStillTriedAndNoneAfterIt) {
  const std::tm second = TablePlatform().LocalTime();
  struct Case {
    int taken;         // the first names of the second already taken
    std::string file;  // what the save wrote, if anything
  };
  // A hundred pictures within one second each get a name; the 101st finds them all taken.
  const Case cases[] = {
      {98, "gaikaku-2026-12-24-090507-99.png"},
      {99, "gaikaku-2026-12-24-090507-100.png"},
      {100, ""},
  };
  for (const Case& c : cases) {
    SessionRun run({}, {.output = {640, 400}}, [&](TablePlatform& platform, WindowSession&) {
      // The names after them are free: a save that writes one past the 100th tried too many.
      for (int attempt = 1; attempt <= c.taken; ++attempt) {
        platform.takenNames.insert(PictureFileName(second, attempt));
      }
    });
    run.session->SavePicture(Rendering::Screen);
    ASSERT_EQ(run.platform.statuses.size(), 1U) << c.taken;
    EXPECT_EQ(run.platform.written, c.file.empty() ? std::vector<std::string>{} : std::vector{c.file})
        << c.taken << " taken";
    EXPECT_EQ(run.platform.statuses[0].find("保存しました") != std::string::npos, !c.file.empty())
        << run.platform.statuses[0];
    EXPECT_EQ(run.platform.statuses[0].find("すべて使われています") != std::string::npos, c.file.empty())
        << run.platform.statuses[0];
  }
}

TEST(WindowSessionSave, CtrlShiftSSavesThePictureOnPaperAndTheScreenStaysAsItIs) {
  const SessionRun run({Script("4"), [](WindowSession& s) { s.KeyDown(CtrlS(true)); }});
  ASSERT_EQ(run.platform.written.size(), 1U);
  EXPECT_EQ(run.platform.statuses[0], "白地の画像を保存しました: /pictures/gaikaku-2026-12-24-090507-白地.png");
  // The hexagon as shown, its palette numbers in the paper colours with a shape on each of its
  // six dots, 1280 x 800: the replay tool's paper picture of the same keys, enlarged.
  ASSERT_EQ(run.session->dots().items().size(), 6U);
  EXPECT_TRUE(run.session->dots() == run.program->screen().dots());
  EXPECT_EQ(run.platform.lastBytes, EncodePicture(run.session->frame(), run.session->dots(), 2, PictureColours::Paper));
  ReplayFrontend replay(*ParseKeyScript("4").script);
  Program replayed(replay);
  replayed.Run();
  auto frame = std::make_unique<Frame>();
  replayed.screen().Compose(*frame);
  EXPECT_EQ(*frame, run.session->frame());
  EXPECT_EQ(run.platform.lastBytes, EncodePicture(*frame, replayed.screen().dots(), 2, PictureColours::Paper));
  // The marks are there: not the frame's palette numbers alone.
  EXPECT_NE(run.platform.lastBytes, EncodePng(run.session->frame(), 2, PictureColours::Paper));
  EXPECT_NE(run.platform.lastBytes, EncodePng(run.session->frame(), 2, PictureColours::Screen));
}

// Ctrl+S keeps the screen's picture exactly: the frame's palette numbers, no marks.
TEST(WindowSessionSave, CtrlSSavesTheScreenPictureWithoutMarks) {
  const SessionRun run({Script("4"), [](WindowSession& s) { s.KeyDown(CtrlS()); }});
  ASSERT_EQ(run.platform.written.size(), 1U);
  ASSERT_EQ(run.session->dots().items().size(), 6U);
  EXPECT_EQ(run.platform.lastBytes, EncodePng(run.session->frame(), 2, PictureColours::Screen));
}

TEST(PictureFileName, DateAndTimeThenANumberForTheSameSecond) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 15;
  t.tm_min = 30;
  t.tm_sec = 12;
  EXPECT_EQ(PictureFileName(t, 1), "gaikaku-2026-12-22-153012.png");
  EXPECT_EQ(PictureFileName(t, 2), "gaikaku-2026-12-22-153012-2.png");
  EXPECT_EQ(PictureFileName(t, 10), "gaikaku-2026-12-22-153012-10.png");
  EXPECT_EQ(PictureFileName(t, 1, PictureColours::Screen), "gaikaku-2026-12-22-153012.png");
  // The picture for paper says so, before the number.
  EXPECT_EQ(PictureFileName(t, 1, PictureColours::Paper), "gaikaku-2026-12-22-153012-白地.png");
  EXPECT_EQ(PictureFileName(t, 2, PictureColours::Paper), "gaikaku-2026-12-22-153012-白地-2.png");
  EXPECT_EQ(PictureFileName(t, 100, PictureColours::Paper), "gaikaku-2026-12-22-153012-白地-100.png");
}

// The two saves within one second: each its own name, each told with its own; the paper
// picture's hundred names are its own, the last still tried and none after it.
TEST(WindowSessionSave, ThePaperPictureHasNamesOfItsOwnUpToAHundredInASecond) {
  {
    const SessionRun run({Script("4"), [](WindowSession& s) {
                            s.KeyDown(CtrlS());
                            s.KeyDown(CtrlS(true));
                          }});
    EXPECT_EQ(run.platform.written,
              (std::vector<std::string>{"gaikaku-2026-12-24-090507.png", "gaikaku-2026-12-24-090507-白地.png"}));
    ASSERT_EQ(run.platform.statuses.size(), 2U);
    EXPECT_EQ(run.platform.statuses[0], "画像を保存しました: /pictures/gaikaku-2026-12-24-090507.png");
    EXPECT_EQ(run.platform.statuses[1], "白地の画像を保存しました: /pictures/gaikaku-2026-12-24-090507-白地.png");
  }
  const std::tm second = TablePlatform().LocalTime();
  struct Case {
    int screenTaken;  // the first screen names of the second already taken
    int paperTaken;   // the first paper names
    std::string file;
  };
  const Case cases[] = {
      {100, 0, "gaikaku-2026-12-24-090507-白地.png"},  // the screen's names leave the paper's free
      {0, 1, "gaikaku-2026-12-24-090507-白地-2.png"},
      {0, 99, "gaikaku-2026-12-24-090507-白地-100.png"},
      {0, 100, ""},
  };
  for (const Case& c : cases) {
    SessionRun run({}, {.output = {640, 400}}, [&](TablePlatform& platform, WindowSession&) {
      for (int attempt = 1; attempt <= c.screenTaken; ++attempt) {
        platform.takenNames.insert(PictureFileName(second, attempt));
      }
      for (int attempt = 1; attempt <= c.paperTaken; ++attempt) {
        platform.takenNames.insert(PictureFileName(second, attempt, PictureColours::Paper));
      }
    });
    run.session->SavePicture(Rendering::Paper);
    ASSERT_EQ(run.platform.statuses.size(), 1U) << c.paperTaken;
    EXPECT_EQ(run.platform.written, c.file.empty() ? std::vector<std::string>{} : std::vector{c.file})
        << c.screenTaken << " and " << c.paperTaken << " taken";
    EXPECT_EQ(run.platform.statuses[0],
              c.file.empty() ? "白地の画像を保存できませんでした: この時刻の名前がすべて使われています"
                             : "白地の画像を保存しました: /pictures/" + c.file);
  }
}

TEST(WindowSessionPresents, AScreenThatHasNotChangedIsNotShownAgain) {
  // Five keys the menu ignores: the menu is shown once.
  const SessionRun ignored({Script("5"), Script("6"), Script("7"), Script("x"), Script("{up}")});
  EXPECT_EQ(ignored.platform.presents, 1);
  // A resize shows the picture again, in its new place.
  const SessionRun resized({Script("5"), Script("{size 1280,800}")});
  EXPECT_EQ(resized.platform.presents, 2);
  EXPECT_EQ(resized.session->layout().fit.wholeScale, 2);
}

TEST(WindowSessionLog, ReplayedGivesTheSameRun) {
  // Events as a window might hand them, logged, then replayed by the replay tool's front end.
  std::vector<Events> waits = {Script("2"), Script("({press 300,50}{move 360,140})"), Script("{move 300,150}"),
                               Script("(x{release 250,150})"), Script("{size 1280,800,2}"),
                               Script("({press2 1,1}{right})"), Script("1"), Script("5")};
  const SessionRun logged(std::move(waits), {.output = {640, 400}},
                          [](TablePlatform&, WindowSession& session) { session.KeepLog(true); });
  const Program* program = logged.program.get();

  ParsedScript parsed = ParseKeyScript(logged.session->log());
  ASSERT_FALSE(parsed.error) << logged.session->log();
  ReplayFrontend replay(std::move(*parsed.script));
  auto again = std::make_unique<Program>(replay);
  again->Run();
  EXPECT_EQ(again->state().AX, program->state().AX) << logged.session->log();
  EXPECT_EQ(again->state().AY, program->state().AY);
  EXPECT_EQ(again->state().CX, program->state().CX);
  EXPECT_EQ(again->state().CON, program->state().CON);
}

}  // namespace
}  // namespace gaikaku

namespace gaikaku {
namespace {

// A tap or click on a menu line: the menu shows its lines at column 20, rows 8, 10, 12 and 14,
// each 15 full-width characters: picture pixels x 160 to 400 (400 outside), y 128 + 32 i to
// 144 + 32 i (the last outside). At 640 x 400 the window's (x, y) is the picture's (x.5, y.5):
// the second line's box is window x 159.5 to 399.5, y 159.5 to 175.5.
struct TapCase {
  const char* name;
  std::vector<std::string> waits;  // from the menu's wait on
  std::string keys;                // the keys the program read, in notation
  WindowGeometry geometry = {.output = {640, 400}};
};

TEST(WindowSessionMenuTap, APressAndReleaseOnAMenuLineChoosesItAsItsDigit) {
  const TapCase cases[] = {
      {"the first line", {"({press 200,136}{release 200,136})"}, "1"},
      {"the second line", {"({press 200,168}{release 200,168})"}, "2"},
      {"the third line", {"({press 200,200}{release 200,200})"}, "3"},
      {"the fourth line", {"({press 200,232}{release 200,232})"}, "4"},
      {"press and release at two waits", {"{press 300,170}", "{release 300,170}"}, "2"},
      {"the top left corner is inside", {"({press 159.5,159.5}{release 159.5,159.5})"}, "2"},
      {"the bottom right corner is inside", {"({press 399.49,175.49}{release 399.49,175.49})"}, "2"},
      {"left of the line", {"({press 159.49,168}{release 159.49,168})"}, ""},
      {"right of the line", {"({press 399.5,168}{release 399.5,168})"}, ""},
      {"above the line", {"({press 200,159.49}{release 200,159.49})"}, ""},
      {"below the line", {"({press 200,175.5}{release 200,175.5})"}, ""},
      {"the title is no button", {"({press 220,88}{release 220,88})"}, ""},
      {"the prompt is no button", {"({press 200,280}{release 200,280})"}, ""},
      {"a move along the line still chooses it", {"({press 170,168}{move 390,170}{release 390,170})"}, "2"},
      {"a drag off the line chooses nothing", {"({press 200,168}{move 200,200}{release 200,200})"}, ""},
      {"off the line and back chooses nothing", {"({press 200,168}{move 200,100}{move 200,168}{release 200,168})"}, ""},
      {"released on another line", {"({press 200,168}{release 200,200})"}, ""},
      {"pressed off the line, released on it", {"({press 200,100}{release 200,168})"}, ""},
      {"a second finger or button chooses nothing", {"({press2 200,168}{release2 200,168})"}, ""},
      {"a second finger beside a tap changes nothing",
       {"({press 200,168}{press2 200,232}{move2 200,300}{release2 200,300}{release 200,168})"}, "2"},
      {"a cancelled press chooses nothing", {"({press 200,168}{cancel}{release 200,168})"}, ""},
      {"twice the picture's size", {"({press 400,336}{release 400,336})"}, "2", {.output = {1280, 800}}},
      {"twice the size, just inside the line", {"({press 400,351.49}{release 400,351.49})"}, "2", {.output = {1280, 800}}},
      {"twice the size, just off the line", {"({press 400,351.5}{release 400,351.5})"}, "", {.output = {1280, 800}}},
      // Not in the lesson's phases: a tap where the menu's line was is no key there.
      {"shape editing", {"1", "({press 200,168}{release 200,168})"}, "1"},
      {"gathering", {"2", "1", "({press 200,168}{release 200,168})"}, "21"},
      {"the end prompt", {"1", "1", "x", "x", "x", "({press 200,168}{release 200,168})"}, "11xxx"},
  };
  for (const TapCase& c : cases) {
    std::vector<Events> waits;
    for (const std::string& wait : c.waits) waits.push_back(Script(wait));
    const SessionRun run(waits, c.geometry, [](TablePlatform&, WindowSession& s) { s.KeepLog(true); });
    std::string keys;
    for (Key key : run.program->MomentKeys()) keys += KeyInScriptNotation(key);
    EXPECT_EQ(keys, c.keys) << c.name;
    // The log holds the pointer's events alone (no key beside them); replayed by the replay
    // tool's front end, they choose the same line.
    const std::string log = run.session->log();
    ParsedScript parsed = ParseKeyScript(log);
    ASSERT_TRUE(parsed.script) << log;
    std::size_t logged = 0;
    for (const ScriptGroup& group : parsed.script->groups) {
      for (const ScriptItem& item : group) logged += item.kind == ScriptItem::Kind::Key ? 1 : 0;
    }
    std::size_t typed = 0;  // the waits that type a key
    for (const std::string& wait : c.waits) typed += wait.size() == 1 ? 1 : 0;
    EXPECT_EQ(logged, typed) << c.name << ": " << log;
    ReplayFrontend replay(std::move(*parsed.script));
    auto again = std::make_unique<Program>(replay);
    again->Run();
    std::string replayed;
    for (Key key : again->MomentKeys()) replayed += KeyInScriptNotation(key);
    EXPECT_EQ(replayed, c.keys) << c.name << ": " << log;
  }
}

// A platform's sleep until the session's deadline: none for ever, 0 at and past it, the
// milliseconds left before, held at kLongestSleepMs at the edge and past it.
TEST(WindowSessionDeadline, MillisecondsUntilTheDeadline) {
  struct Case {
    std::optional<std::uint64_t> deadline;
    std::uint64_t now;
    std::optional<std::uint32_t> ms;
  };
  constexpr std::uint64_t kEdge = kLongestSleepMs;
  const Case cases[] = {
      {std::nullopt, 0, std::nullopt},
      {std::nullopt, 5000, std::nullopt},
      {1000, 999, 1},
      {1000, 1000, 0},
      {1000, 1001, 0},
      {1000, UINT64_MAX, 0},
      {4000, 0, 4000},
      {kEdge + 7, 7, kLongestSleepMs},
      {kEdge + 8, 7, kLongestSleepMs},
      {UINT64_MAX, 0, kLongestSleepMs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MsUntilDeadline(c.deadline, c.now), c.ms) << c.deadline.value_or(0) << " at " << c.now;
  }
}

}  // namespace
}  // namespace gaikaku
