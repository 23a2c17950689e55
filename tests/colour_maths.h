// Colour science for the palette tests, each formula with its source: WCAG 2 contrast, CIELAB
// and ΔE*ab, and the Machado, Oliveira and Fernandes (2009) simulation of colour vision.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/palette.h"

namespace gaikaku::testing {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

// sRGB (IEC 61966-2-1:1999): an 8-bit channel as linear light, 0 to 1.
inline double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline Vector3 LinearRgb(const Rgb& c) { return {Linear(c.r), Linear(c.g), Linear(c.b)}; }

// WCAG 2 (W3C, "relative luminance" and "contrast ratio"): from 1:1 to 21:1.
inline double Luminance(const Rgb& c) {
  const Vector3 l = LinearRgb(c);
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}
inline double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A way of seeing colours, as a matrix on linear sRGB. The three deficient ones are from
// G. M. Machado, M. M. Oliveira and L. A. F. Fernandes, "A Physiologically-based Model for
// Simulation of Color Vision Deficiency", IEEE Transactions on Visualization and Computer
// Graphics 15(6), 2009, pp. 1291-1298: their matrices for severity 1.0, where protanomaly,
// deuteranomaly and tritanomaly reach protanopia, deuteranopia and tritanopia.
struct Vision {
  std::string_view name;
  Matrix3 matrix;
};

inline constexpr std::array<Vision, 4> kVisions = {{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protan", {{{0.152286, 1.052583, -0.204868},
                 {0.114503, 0.786281, 0.099216},
                 {-0.003882, -0.048116, 1.051998}}}},
    {"deutan", {{{0.367322, 0.860646, -0.227968},
                 {0.280085, 0.672501, 0.047413},
                 {-0.011820, 0.042940, 0.968881}}}},
    {"tritan", {{{1.255528, -0.076749, -0.178779},
                 {-0.078411, 0.930809, 0.147602},
                 {0.004733, 0.691367, 0.303900}}}},
}};

inline Vector3 Times(const Matrix3& m, const Vector3& v) {
  Vector3 out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return out;
}

// CIELAB (CIE 15:2004) of a colour as `vision` sees it: the simulated linear sRGB, clipped to
// what a display can show, to CIE XYZ by the sRGB matrix of IEC 61966-2-1, then to L*, a*, b*
// relative to the D65 white (0.95047, 1, 1.08883).
inline Vector3 Lab(const Rgb& c, const Vision& vision = kVisions[0]) {
  Vector3 l = Times(vision.matrix, LinearRgb(c));
  for (double& x : l) x = std::clamp(x, 0.0, 1.0);
  constexpr Matrix3 kToXyz = {{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
  constexpr Vector3 kWhite = {0.95047, 1.0, 1.08883};
  const Vector3 xyz = Times(kToXyz, l);
  Vector3 f{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double t = xyz[i] / kWhite[i];
    f[i] = t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

// The CIE 1976 colour difference ΔE*ab: the straight distance in CIELAB.
inline double DeltaE(const Rgb& a, const Rgb& b, const Vision& vision = kVisions[0]) {
  const Vector3 p = Lab(a, vision);
  const Vector3 q = Lab(b, vision);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// CIELCh: lightness, chroma and hue angle (degrees, 0 to 360) of a colour in normal vision.
struct Lch {
  double lightness;
  double chroma;
  double hue;
};
inline Lch LchOf(const Rgb& c) {
  const Vector3 lab = Lab(c);
  double hue = std::atan2(lab[2], lab[1]) * 180 / 3.14159265358979323846;
  if (hue < 0) hue += 360;
  return {lab[0], std::hypot(lab[1], lab[2]), hue};
}

}  // namespace gaikaku::testing
