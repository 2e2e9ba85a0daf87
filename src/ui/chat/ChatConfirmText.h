#pragma once
// The two-line text of a chat view's weighty questions (delete all chats, unfriend): a heading
// and, a blank line below, its explanation in a smaller, paler type.
#include <QString>

#include "ui/cells/RichText.h"
#include "ui/foundation/Palette.h"

namespace chatconfirm {

extern const QString kTitleColor;
extern const QString kInfoColor;
inline constexpr int kTitleFontSize = 20;
inline constexpr int kInfoFontSize = 14;

RichText twoLineConfirm(const QString& heading, const QString& explanation);

}  // namespace chatconfirm
