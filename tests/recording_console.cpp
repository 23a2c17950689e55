// The recording console's bookkeeping: the call log, the key script and the mirrored screen.
#include "tests/recording_console.h"

#include <stdexcept>
#include <utility>

#include "console/float_text.h"
#include "console/key_script.h"
#include "shell/program.h"

namespace gaikaku::testing {

std::string PointText(Point p) { return "(" + ShortestFloat(p.x) + "," + ShortestFloat(p.y) + ")"; }

namespace {

// A key in script notation; the empty key (the script ran out, nothing polled) as ''.
std::string KeyText(Key key) { return key.empty() ? "''" : KeyInScriptNotation(key); }

}  // namespace

std::string Describe(const Call& c) {
  switch (c.op) {
    case Op::SetColor: return "SetColor " + std::to_string(c.values[0]);
    case Op::SetColor4:
      return "SetColor " + std::to_string(c.values[0]) + " " + std::to_string(c.values[1]) + " " +
             std::to_string(c.values[2]) + " " + std::to_string(c.values[3]);
    case Op::ClearScreen: return "ClearScreen";
    case Op::Locate: return "Locate " + std::to_string(c.values[0]) + " " + std::to_string(c.values[1]);
    case Op::PrintText: return "PrintText[" + std::to_string(c.color) + "] " + c.text;
    case Op::WaitKey: return "WaitKey " + KeyText(c.key);
    case Op::PollKey: return "PollKey " + KeyText(c.key);
    case Op::DrawPolyline: {
      std::string s = "DrawPolyline";
      for (const Point& p : c.points) s += " " + PointText(p);
      return s + " c" + std::to_string(c.color);
    }
    case Op::DrawLine:
      return "DrawLine " + PointText(c.points[0]) + "-" + PointText(c.points[1]) + " c" +
             std::to_string(c.color);
    case Op::DrawCircle:
      return "DrawCircle " + PointText(c.points[0]) + " r" + ShortestFloat(c.radius) + " c" +
             std::to_string(c.color);
    case Op::DrawSymbol:
      return "DrawSymbol " + PointText(c.points[0]) + " " + c.text + " c" + std::to_string(c.color);
    case Op::EndProgram: return "EndProgram";
  }
  return "?";
}

std::vector<std::string> Describe(const std::vector<Call>& calls) {
  std::vector<std::string> out;
  out.reserve(calls.size());
  for (const Call& c : calls) out.push_back(Describe(c));
  return out;
}

namespace {

// The arrival groups of a test's script, as keys; a malformed script, or one with window
// events (which a console never sees), is a fault of the test.
std::vector<std::vector<Key>> GroupsOf(std::string_view script) {
  ParsedScript parsed = ParseKeyScript(script);
  if (parsed.error) {
    throw std::invalid_argument("test script, position " + std::to_string(parsed.error->position) +
                                ": " + parsed.error->message);
  }
  std::vector<std::vector<Key>> groups;
  for (const ScriptGroup& group : parsed.script->groups) {
    std::vector<Key>& keys = groups.emplace_back();
    for (const ScriptItem& item : group) {
      if (item.kind != ScriptItem::Kind::Key) {
        throw std::invalid_argument("test script: a console takes keys only");
      }
      keys.push_back(item.key);
    }
  }
  return groups;
}

}  // namespace

std::vector<Key> KeysOf(std::string_view script) {
  std::vector<Key> keys;
  for (const auto& group : GroupsOf(script)) keys.insert(keys.end(), group.begin(), group.end());
  return keys;
}

RecordingConsole::RecordingConsole() : screen_(std::make_unique<Screen>()) {}

void RecordingConsole::Type(std::string_view script) {
  for (auto& group : GroupsOf(script)) script_.push_back(std::move(group));
}

void RecordingConsole::TypeWhileDrawing(std::string_view script, int afterWaits, int nth) {
  arrivals_.push_back({afterWaits, nth, KeysOf(script)});
}

Call& RecordingConsole::Record(Op op) {
  Call& call = calls_.emplace_back();
  call.op = op;
  if (observed_ != nullptr) call.state = *observed_;
  return call;
}

void RecordingConsole::AfterDrawing() {
  ++drawings_since_wait_;
  for (const Arrival& a : arrivals_) {
    if (a.afterWaits == waits_returned_ && a.nth == drawings_since_wait_) {
      pending_.insert(pending_.end(), a.keys.begin(), a.keys.end());
    }
  }
}

void RecordingConsole::SetColor(int text) {
  Record(Op::SetColor).values = {text};
  text_color_ = text;
  screen_->SetTextColor(text);
}

void RecordingConsole::SetColor(int text, int background, int border, int plane) {
  Record(Op::SetColor4).values = {text, background, border, plane};
  text_color_ = text;
  screen_->SetTextColor(text);
}

void RecordingConsole::ClearScreen() {
  Record(Op::ClearScreen);
  screen_->Clear();
}

void RecordingConsole::Locate(int column, int row) {
  Record(Op::Locate).values = {column, row};
  screen_->Locate(column, row);
}

void RecordingConsole::PrintText(std::string_view text) {
  Call& call = Record(Op::PrintText);
  call.text = std::string(text);
  call.color = text_color_;
  screen_->Print(text);
}

Key RecordingConsole::WaitKey() {
  if (pending_.empty() && !script_.empty()) {
    pending_.insert(pending_.end(), script_.front().begin(), script_.front().end());
    script_.pop_front();
  }
  Call& call = Record(Op::WaitKey);
  if (pending_.empty()) StopRun(RunEnd::InputUsedUp);
  call.key = pending_.front();
  pending_.pop_front();
  ++waits_returned_;
  drawings_since_wait_ = 0;
  return call.key;
}

Key RecordingConsole::PollKey() {
  Call& call = Record(Op::PollKey);
  if (!pending_.empty()) {
    call.key = pending_.front();
    pending_.pop_front();
  }
  return call.key;
}

void RecordingConsole::DrawPolyline(std::span<const Point> points, int color) {
  Call& call = Record(Op::DrawPolyline);
  call.points.assign(points.begin(), points.end());
  call.color = color;
  screen_->DrawPolyline(points, color);
  AfterDrawing();
}

void RecordingConsole::DrawLine(Point from, Point to, int color) {
  Call& call = Record(Op::DrawLine);
  call.points = {from, to};
  call.color = color;
  screen_->DrawLine(from, to, color);
  AfterDrawing();
}

void RecordingConsole::DrawCircle(Point centre, float radius, int color) {
  Call& call = Record(Op::DrawCircle);
  call.points = {centre};
  call.radius = radius;
  call.color = color;
  screen_->DrawCircle(centre, radius, color);
  AfterDrawing();
}

void RecordingConsole::DrawSymbol(Point top_left, std::string_view text, int color) {
  Call& call = Record(Op::DrawSymbol);
  call.points = {top_left};
  call.text = std::string(text);
  call.color = color;
  screen_->DrawSymbol(top_left, text, color);
  AfterDrawing();
}

void RecordingConsole::EndProgram() {
  Record(Op::EndProgram);
  StopRun(RunEnd::LearnerEnded);
}

std::vector<std::vector<Call>> RecordingConsole::Segments() const {
  std::vector<std::vector<Call>> segments(1);
  for (const Call& c : calls_) {
    if (c.op == Op::WaitKey) {
      segments.emplace_back();
    } else {
      segments.back().push_back(c);
    }
  }
  return segments;
}

std::vector<Call> RecordingConsole::Waits() const { return Only(Op::WaitKey); }

std::vector<Call> RecordingConsole::Only(Op op) const {
  std::vector<Call> out;
  for (const Call& c : calls_) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

RunEnd RunProgram(RecordingConsole& console, LessonState& state) {
  console.Observe(state);
  return RunOnConsole(console, state);
}

}  // namespace gaikaku::testing
