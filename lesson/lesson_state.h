// The one record of numbers (and the last key) that every lesson routine reads and writes.
#pragma once

#include "console/key.h"

namespace gaikaku {

// Zero-filled at start (`LessonState state{};`) and alive for the whole run. Every field is a
// single-precision real; an expression over the fields is evaluated in double and rounded
// once, when it is stored.
struct LessonState {
  // Vertices of the slots A, B, C, D, E, K.
  float AX, AY, BX, BY, CX, CY, DX, DY, EX, EY, KX, KY;
  // Extension points: 2 x vertex - vertex of the next slot in the outline.
  float FX, FY, GX, GY, HX, HY, IX, IY, JX, JY, LX, LY;
  // Apex copies: where each exterior angle's apex stands while the angles are gathered.
  float RX, RY, SX, SY, TX, TY, UX, UY, VX, VY, WX, WY;
  // Offsets from each vertex to the centre, taken once when gathering starts.
  float SAAX, SAAY, SABX, SABY, SACX, SACY, SADX, SADY, SAEX, SAEY, SAKX, SAKY;
  // The centre of the drawing surface.
  float TYUX, TYUY;
  float II;    // step of one vertex move
  float IRO;   // colour of lines and of the centre marker
  float RITU;  // dot placement ratio
  float KAI;   // steps per gathered angle
  float CON;   // gathering step counter
  float IRO5;  // colour of the next angle dot
  // The three defining points of the next angle dot, and its centre.
  float XX1, XX2, XX3, YY1, YY2, YY3;
  float TENX, TENY;
  Key A;  // the last key read
};

// Every number field by name, in the order the replay tool prints them.
struct NamedField {
  const char* name;
  float LessonState::*field;
};

inline constexpr NamedField kNumberFields[] = {
    {"AX", &LessonState::AX},     {"AY", &LessonState::AY},     {"BX", &LessonState::BX},
    {"BY", &LessonState::BY},     {"CX", &LessonState::CX},     {"CY", &LessonState::CY},
    {"DX", &LessonState::DX},     {"DY", &LessonState::DY},     {"EX", &LessonState::EX},
    {"EY", &LessonState::EY},     {"KX", &LessonState::KX},     {"KY", &LessonState::KY},
    {"FX", &LessonState::FX},     {"FY", &LessonState::FY},     {"GX", &LessonState::GX},
    {"GY", &LessonState::GY},     {"HX", &LessonState::HX},     {"HY", &LessonState::HY},
    {"IX", &LessonState::IX},     {"IY", &LessonState::IY},     {"JX", &LessonState::JX},
    {"JY", &LessonState::JY},     {"LX", &LessonState::LX},     {"LY", &LessonState::LY},
    {"RX", &LessonState::RX},     {"RY", &LessonState::RY},     {"SX", &LessonState::SX},
    {"SY", &LessonState::SY},     {"TX", &LessonState::TX},     {"TY", &LessonState::TY},
    {"UX", &LessonState::UX},     {"UY", &LessonState::UY},     {"VX", &LessonState::VX},
    {"VY", &LessonState::VY},     {"WX", &LessonState::WX},     {"WY", &LessonState::WY},
    {"SAAX", &LessonState::SAAX}, {"SAAY", &LessonState::SAAY}, {"SABX", &LessonState::SABX},
    {"SABY", &LessonState::SABY}, {"SACX", &LessonState::SACX}, {"SACY", &LessonState::SACY},
    {"SADX", &LessonState::SADX}, {"SADY", &LessonState::SADY}, {"SAEX", &LessonState::SAEX},
    {"SAEY", &LessonState::SAEY}, {"SAKX", &LessonState::SAKX}, {"SAKY", &LessonState::SAKY},
    {"TYUX", &LessonState::TYUX}, {"TYUY", &LessonState::TYUY}, {"II", &LessonState::II},
    {"IRO", &LessonState::IRO},   {"RITU", &LessonState::RITU}, {"KAI", &LessonState::KAI},
    {"CON", &LessonState::CON},   {"IRO5", &LessonState::IRO5}, {"XX1", &LessonState::XX1},
    {"XX2", &LessonState::XX2},   {"XX3", &LessonState::XX3},   {"YY1", &LessonState::YY1},
    {"YY2", &LessonState::YY2},   {"YY3", &LessonState::YY3},   {"TENX", &LessonState::TENX},
    {"TENY", &LessonState::TENY},
};

// Rounds a value worked out in double precision to a field's single precision.
constexpr float Store(double value) { return static_cast<float>(value); }

}  // namespace gaikaku
