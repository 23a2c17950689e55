// Gathering the exterior angles at the centre by parallel translation.
#include "lesson/gather.h"

#include "lesson/figure.h"
#include "lesson/lesson_screen.h"

namespace gaikaku {

namespace {

void PrintGatheringMessage(Console& console) {
  console.SetColor(5);
  console.Locate(2, 22);
  console.PrintText(kGatheringMessage);
  console.SetColor(7);
}

void DrawCentreMarker(Console& console, const LessonState& state) {
  console.DrawCircle({state.TYUX, state.TYUY}, 3.0F, PaletteNumber(state.IRO));
}

}  // namespace

void GatherAngles(Console& console, LessonState& state, const PolygonLesson& row) {
  DrawFigure(console, state, row);
  console.DrawCircle({320, 200}, 3.0F, PaletteNumber(state.IRO));
  for (SlotId slot : row.Outline()) {
    const Point v = PointOf(state, slot, PointKind::Vertex);
    StorePoint(state, slot, PointKind::ApexCopy, v.x, v.y);
  }
  state.TYUX = 320;
  state.TYUY = 200;
  for (SlotId slot : row.Outline()) {
    const Point v = PointOf(state, slot, PointKind::Vertex);
    StorePoint(state, slot, PointKind::Offset, static_cast<double>(state.TYUX) - v.x,
               static_cast<double>(state.TYUY) - v.y);
  }
  state.KAI = 4;
  state.CON = -1;
  PrintGatheringMessage(console);

  for (;;) {
    DrawCentreMarker(console, state);
    state.A = console.WaitKey();
    if (state.A == Key{'1'} || state.CON == static_cast<float>(row.lastStep)) return;
    console.ClearScreen();
    PrintGatheringMessage(console);
    console.Locate(24, 2);
    console.PrintText(row.question);
    state.CON = Store(static_cast<double>(state.CON) + 1);
    MoveAngle(state, row, static_cast<int>(static_cast<double>(state.CON) / 4) + 1);
    DrawGathering(console, state, row);
    FlushKeys(console, state);
  }
}

void MoveAngle(LessonState& state, const PolygonLesson& row, int k) {
  const SlotId slot = row.gatherOrder[static_cast<std::size_t>(k - 1)];
  const SlotId prev = PrevSlot(row, slot);
  const Point offset = PointOf(state, slot, PointKind::Offset);
  const double dx = static_cast<double>(offset.x) / static_cast<double>(state.KAI);
  const double dy = static_cast<double>(offset.y) / static_cast<double>(state.KAI);
  for (const auto& [moved, kind] : {std::pair{prev, PointKind::Vertex},
                                    std::pair{slot, PointKind::ApexCopy},
                                    std::pair{slot, PointKind::Extension}}) {
    const Point p = PointOf(state, moved, kind);
    StorePoint(state, moved, kind, p.x + dx, p.y + dy);
  }
}

void DrawGathering(Console& console, LessonState& state, const PolygonLesson& row) {
  const int rayColor = PaletteNumber(state.IRO);
  for (SlotId slot : row.GatherOrder()) {
    const Point apex = PointOf(state, slot, PointKind::ApexCopy);
    console.DrawLine(PointOf(state, PrevSlot(row, slot), PointKind::Vertex), apex, rayColor);
    console.DrawLine(PointOf(state, slot, PointKind::Extension), apex, rayColor);
  }
  for (SlotId slot : row.Outline()) {
    DrawDotOfAngle(console, state, PointOf(state, slot, PointKind::ApexCopy),
                   PointOf(state, slot, PointKind::Extension),
                   PointOf(state, PrevSlot(row, slot), PointKind::Vertex), SlotOf(slot).dotColor);
  }
  for (SlotId slot : row.Outline()) {
    const float threshold = static_cast<float>(4 * GatherPlace(row, slot) - 1);
    if (state.CON >= threshold) continue;
    DrawSlotLetter(console, row, slot, PointOf(state, slot, PointKind::ApexCopy));
  }
}

}  // namespace gaikaku
