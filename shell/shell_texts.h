// The fixed texts of the menu and the end prompt.
#pragma once

#include <array>
#include <string_view>

namespace gaikaku {

inline constexpr std::string_view kMenuTitle = "多角形の外角の和";

// One line per lesson row, in the order of the menu keys "1" to "4".
inline constexpr std::array<std::string_view, 4> kMenuLines = {
    "１．三角形の外角の和を考える。",
    "２．四角形の外角の和を考える。",
    "３．五角形の外角の和を考える。",
    "４．六角形の外角の和を考える。",
};

// Where the menu shows its lines: the first at this column and row, each next two rows down.
inline constexpr int kMenuColumn = 20;
inline constexpr int kMenuFirstRow = 8;

inline constexpr std::string_view kMenuPrompt = "１、２、３，４のキ－を押して下さい。";

inline constexpr std::string_view kEndPrompt = "終了しますか。（ｙ＝１，メニュー＝９）";

}  // namespace gaikaku
