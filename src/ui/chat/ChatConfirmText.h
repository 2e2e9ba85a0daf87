#pragma once
// The two-line text of a chat view's weighty questions (delete all chats, unfriend): a heading
// and, a blank line below, its explanation in a smaller, paler type.
#include <QString>

#include "ui/cells/RichText.h"

namespace chatconfirm {

inline const QString kTitleColor = QStringLiteral("DE000000");
inline const QString kInfoColor = QStringLiteral("8A000000");
inline constexpr int kTitleFontSize = 20;
inline constexpr int kInfoFontSize = 14;

RichText twoLineConfirm(const QString& heading, const QString& explanation);

}  // namespace chatconfirm
