// Draws a lesson's figure and its exterior-angle dots.
#include "lesson/figure.h"

#include <array>

namespace gaikaku {

double KAN(const LessonState& state, float XX1, float XX2, float XX3) {
  double s = static_cast<double>(XX2) + static_cast<double>(XX3);
  s = s / 2;
  s = s + static_cast<double>(XX1);
  s = s / 2;
  s = s - static_cast<double>(XX1);
  s = s * static_cast<double>(state.RITU);
  return static_cast<double>(XX1) + s;
}

void DrawAngleDot(Console& console, LessonState& state) {
  state.TENX = Store(KAN(state, state.XX1, state.XX2, state.XX3));
  state.TENY = Store(KAN(state, state.YY1, state.YY2, state.YY3));
  console.DrawCircle({state.TENX, state.TENY}, 4.0F, PaletteNumber(state.IRO5));
}

void DrawDotOfAngle(Console& console, LessonState& state, Point apex, Point extension,
                    Point previous, int dotColor) {
  state.XX1 = apex.x;
  state.XX2 = extension.x;
  state.XX3 = previous.x;
  state.YY1 = apex.y;
  state.YY2 = extension.y;
  state.YY3 = previous.y;
  state.IRO5 = static_cast<float>(dotColor);
  DrawAngleDot(console, state);
}

void DrawSlotLetter(Console& console, const PolygonLesson& row, SlotId slot, Point at) {
  console.DrawSymbol(LetterCorner(at), LabelOf(row, slot), SlotOf(slot).labelColor);
}

void DrawFigure(Console& console, LessonState& state, const PolygonLesson& row) {
  const std::span<const SlotId> outline = row.Outline();
  const int color = PaletteNumber(state.IRO);

  std::array<Point, 7> points{};
  for (std::size_t i = 0; i < outline.size(); ++i) {
    points[i] = PointOf(state, outline[i], PointKind::Vertex);
  }
  points[outline.size()] = points[0];
  console.DrawPolyline(std::span<const Point>(points).first(outline.size() + 1), color);

  for (SlotId slot : outline) {
    const Point v = PointOf(state, slot, PointKind::Vertex);
    const Point next = PointOf(state, NextSlot(row, slot), PointKind::Vertex);
    StorePoint(state, slot, PointKind::Extension, 2.0 * v.x - static_cast<double>(next.x),
               2.0 * v.y - static_cast<double>(next.y));
  }

  for (SlotId slot : outline) {
    console.DrawLine(PointOf(state, slot, PointKind::Vertex),
                     PointOf(state, slot, PointKind::Extension), color);
  }

  for (SlotId slot : outline) {
    DrawDotOfAngle(console, state, PointOf(state, slot, PointKind::Vertex),
                   PointOf(state, slot, PointKind::Extension),
                   PointOf(state, PrevSlot(row, slot), PointKind::Vertex), SlotOf(slot).dotColor);
  }

  for (SlotId slot : outline) {
    DrawSlotLetter(console, row, slot, PointOf(state, slot, PointKind::Vertex));
  }
}

}  // namespace gaikaku
