// The six vertex slots: which fields of LessonState hold each slot's points, and its colours.
#pragma once

#include <array>
#include <cstddef>

#include "console/console.h"
#include "lesson/lesson_state.h"

namespace gaikaku {

enum class SlotId { A, B, C, D, E, K };

// The four points a slot owns in LessonState.
enum class PointKind { Vertex, Extension, ApexCopy, Offset };

struct PointFields {
  float LessonState::*x;
  float LessonState::*y;
};

struct VertexSlot {
  SlotId id;
  PointFields vertex;
  PointFields extension;
  PointFields apexCopy;
  PointFields offset;
  int dotColor;
  int labelColor;

  constexpr PointFields Fields(PointKind kind) const {
    switch (kind) {
      case PointKind::Vertex: return vertex;
      case PointKind::Extension: return extension;
      case PointKind::ApexCopy: return apexCopy;
      case PointKind::Offset: return offset;
    }
    return vertex;
  }
};

inline constexpr std::array<VertexSlot, 6> kVertexSlots = {{
    {SlotId::A, {&LessonState::AX, &LessonState::AY}, {&LessonState::FX, &LessonState::FY}, {&LessonState::RX, &LessonState::RY}, {&LessonState::SAAX, &LessonState::SAAY}, 6, 13},
    {SlotId::B, {&LessonState::BX, &LessonState::BY}, {&LessonState::GX, &LessonState::GY}, {&LessonState::SX, &LessonState::SY}, {&LessonState::SABX, &LessonState::SABY}, 5, 11},
    {SlotId::C, {&LessonState::CX, &LessonState::CY}, {&LessonState::HX, &LessonState::HY}, {&LessonState::TX, &LessonState::TY}, {&LessonState::SACX, &LessonState::SACY}, 4, 9},
    {SlotId::D, {&LessonState::DX, &LessonState::DY}, {&LessonState::IX, &LessonState::IY}, {&LessonState::UX, &LessonState::UY}, {&LessonState::SADX, &LessonState::SADY}, 3, 7},
    {SlotId::E, {&LessonState::EX, &LessonState::EY}, {&LessonState::JX, &LessonState::JY}, {&LessonState::VX, &LessonState::VY}, {&LessonState::SAEX, &LessonState::SAEY}, 2, 5},
    {SlotId::K, {&LessonState::KX, &LessonState::KY}, {&LessonState::LX, &LessonState::LY}, {&LessonState::WX, &LessonState::WY}, {&LessonState::SAKX, &LessonState::SAKY}, 1, 3},
}};

constexpr const VertexSlot& SlotOf(SlotId id) { return kVertexSlots[static_cast<std::size_t>(id)]; }

// A slot's point of one kind, as stored.
constexpr Point PointOf(const LessonState& state, SlotId id, PointKind kind) {
  const PointFields f = SlotOf(id).Fields(kind);
  return {state.*f.x, state.*f.y};
}

// Stores a point worked out in double precision: x first, then y, each rounded once.
constexpr void StorePoint(LessonState& state, SlotId id, PointKind kind, double x, double y) {
  const PointFields f = SlotOf(id).Fields(kind);
  state.*f.x = Store(x);
  state.*f.y = Store(y);
}

}  // namespace gaikaku
