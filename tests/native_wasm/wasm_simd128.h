// WebAssembly's vector instructions for a native build of the page's code (its tests): SIMDe's
// portable implementation under the names the page's compiler gives them.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/wasm/simd128.h>

#include <cstdint>

// The unsigned splat, which SIMDe 0.7 lacks: the same bits as the signed one.
#if !defined(wasm_u8x16_splat)
inline v128_t wasm_u8x16_splat(std::uint8_t value) {
  return simde_wasm_i8x16_splat(static_cast<std::int8_t>(value));
}
#endif
