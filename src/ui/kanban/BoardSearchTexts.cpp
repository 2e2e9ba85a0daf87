// The texts of BoardSearchTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardSearchTexts.h"

namespace kanbansearch {

// Lower init_priority numbers are constructed first, and 101 is the lowest open to programs.
// Static objects of default priority in other files can therefore use these strings while they are
// being constructed.
[[gnu::init_priority(101)]] const QString kExitSearch = QStringLiteral("Exit Search");
[[gnu::init_priority(101)]] const QString kFilter = QStringLiteral("Filter");
[[gnu::init_priority(101)]] const QString kMeetAll = QStringLiteral("Meet all conditions");
[[gnu::init_priority(101)]] const QString kMeetAny = QStringLiteral("Meet any/one of the conditions");
// This and kExecutor are keys that makeHeading passes to foundation::localized, so a changed text
// also changes the lookup.
[[gnu::init_priority(101)]] const QString kLabel = QStringLiteral("Label");
[[gnu::init_priority(101)]] const QString kExecutor = QStringLiteral("Executor");
[[gnu::init_priority(101)]] const QString kCheckboxOnImage = QStringLiteral("button_control_checkbox_on");
[[gnu::init_priority(101)]] const QString kCheckGradientImage = QStringLiteral("icon_navigation_check_gradient");

}  // namespace kanbansearch

namespace kanbansearch {

// QStringLiteral puts a prefix on its argument at compile time, so the colour macros must expand
// to plain string literals; a variable would not compile.
[[gnu::init_priority(101)]] const QString kPanelBackground = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
[[gnu::init_priority(101)]] const QString kHeadingColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
[[gnu::init_priority(101)]] const QString kSeparatorColor = QStringLiteral(DNMR_HEX_SELECTED_BACKGROUND);
[[gnu::init_priority(101)]] const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
[[gnu::init_priority(101)]] const QString kHeaderLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);

}  // namespace kanbansearch

namespace kanbansearch {

[[gnu::init_priority(101)]] const QString kSearch = QStringLiteral("btn_search");

}  // namespace kanbansearch
