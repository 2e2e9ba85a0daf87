#pragma once
// The two-line text of a chat view's weighty questions (delete all chats, unfriend): a heading
// and, a blank line below, its explanation in a smaller, paler type.
#include <QString>

#include "ui/cells/RichText.h"
#include "ui/foundation/Palette.h"

namespace chatconfirm {

inline const QString kTitleColor = QStringLiteral(DNMR_HEX_INK_STRONG);
inline const QString kInfoColor = QStringLiteral(DNMR_HEX_INK_MEDIUM);
inline constexpr int kTitleFontSize = 20;
inline constexpr int kInfoFontSize = 14;

RichText twoLineConfirm(const QString& heading, const QString& explanation);

}  // namespace chatconfirm
