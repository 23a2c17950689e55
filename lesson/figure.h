// The lesson's figure: outline, extended sides, one dot per exterior angle, vertex letters.
#pragma once

#include "console/console.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

// One coordinate of an angle dot's centre, worked out in double precision:
// XX1 + (((XX2 + XX3) / 2 + XX1) / 2 - XX1) * RITU. The caller rounds it when storing.
double KAN(const LessonState& state, float XX1, float XX2, float XX3);

// Draws the dot of the angle given by XX1..YY3 in colour IRO5; leaves its centre in TENX, TENY.
void DrawAngleDot(Console& console, LessonState& state);

// Hands an angle to DrawAngleDot through the scratch fields: its apex, the far end of its
// extended side, the far end of its other side, and the dot colour.
void DrawDotOfAngle(Console& console, LessonState& state, Point apex, Point extension,
                    Point previous, int dotColor);

// Where a vertex's letter stands: the top-left corner of its text, 32 pixels left of the point.
constexpr Point LetterCorner(Point at) { return {Store(static_cast<double>(at.x) - 32), at.y}; }

// Draws a slot's letter at LetterCorner of the given point, in the slot's letter colour.
void DrawSlotLetter(Console& console, const PolygonLesson& row, SlotId slot, Point at);

// Stores the row's extension points and draws the whole figure from the vertex fields.
void DrawFigure(Console& console, LessonState& state, const PolygonLesson& row);

// A colour held in a real field, as the palette number handed to the console.
constexpr int PaletteNumber(float color) { return static_cast<int>(color); }

}  // namespace gaikaku
