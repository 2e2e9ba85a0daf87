#pragma once
// Interface-text keys, image names and colours of the kanban search panel and its rows.
#include <QString>

#include "ui/foundation/Palette.h"

namespace kanbansearch {

inline const QString kExitSearch = QStringLiteral("Exit Search");
inline const QString kSearch = QStringLiteral("btn_search");  // the chat list's table
inline const QString kFilter = QStringLiteral("Filter");
inline const QString kMeetAll = QStringLiteral("Meet all conditions");
inline const QString kMeetAny = QStringLiteral("Meet any/one of the conditions");
inline const QString kLabel = QStringLiteral("Label");
inline const QString kExecutor = QStringLiteral("Executor");

inline const QString kCheckboxOnImage = QStringLiteral("button_control_checkbox_on");
inline const QString kCheckGradientImage = QStringLiteral("icon_navigation_check_gradient");

inline const QString kPanelBackground = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
inline const QString kHeadingColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
inline const QString kSeparatorColor = QStringLiteral(DNMR_HEX_SELECTED_BACKGROUND);
inline const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
inline const QString kHeaderLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);

}  // namespace kanbansearch
