#pragma once
// Interface-text keys, image names and colours of the kanban search panel and its rows.
#include <QString>

#include "ui/foundation/Palette.h"

namespace kanbansearch {

extern const QString kExitSearch;
extern const QString kSearch;  // the chat list's table
extern const QString kFilter;
extern const QString kMeetAll;
extern const QString kMeetAny;
extern const QString kLabel;
extern const QString kExecutor;

extern const QString kCheckboxOnImage;
extern const QString kCheckGradientImage;

extern const QString kPanelBackground;
extern const QString kHeadingColor;
extern const QString kSeparatorColor;
extern const QString kTitleColor;
extern const QString kHeaderLineColor;

}  // namespace kanbansearch
