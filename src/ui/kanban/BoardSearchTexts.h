#pragma once
// Interface-text keys, image names and colours of the kanban search panel and its rows.
#include <QString>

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

inline const QString kPanelBackground = QStringLiteral("FAFAFA");
inline const QString kHeadingColor = QStringLiteral("8D92A6");
inline const QString kSeparatorColor = QStringLiteral("E6E9F2");
inline const QString kTitleColor = QStringLiteral("03071A");
inline const QString kHeaderLineColor = QStringLiteral("EBEBEB");

}  // namespace kanbansearch
