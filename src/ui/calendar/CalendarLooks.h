#pragma once
// Sizes the month calendar's cells share.
namespace calendarlooks {

// Day cells are 40 x 40, picker cells 48 x 48 with 8 between lines and 32 between items.
constexpr int kDaySide = 40;
constexpr int kPickerSide = 48;
constexpr int kPickerLineSpacing = 8;
constexpr int kPickerItemSpacing = 32;
constexpr int kLabelFontSize = 13;
constexpr int kPickerFontSize = 17;
constexpr int kTitleFontSize = 15;

}  // namespace calendarlooks
