// The texts of BoardCardViewTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardCardViewTexts.h"

namespace kanbancardview {

// Gives the card window's text keys, image names and colours their one definition, as plain
// QString constants that other sources read through the extern declarations in the header. Nothing
// is translated or loaded here: a value is only a key, a name or a hex colour. Each string carries
// init_priority 101, the earliest priority open to programs, so it is built before static objects
// of default priority in other sources, which may therefore read it in their own initialisers. The
// header must stay included, because a namespace-level const without an earlier extern declaration
// would be local to this source and the linker would find no definition.
[[gnu::init_priority(101)]] const QString kInList = QStringLiteral("In List");
[[gnu::init_priority(101)]] const QString kUploadFile = QStringLiteral("Upload File");
[[gnu::init_priority(101)]] const QString kExecutor = QStringLiteral("Executor");
[[gnu::init_priority(101)]] const QString kDueDate = QStringLiteral("Due Date");
[[gnu::init_priority(101)]] const QString kShare = QStringLiteral("btn_share");
[[gnu::init_priority(101)]] const QString kCardPattern = QStringLiteral("Card Pattern");
[[gnu::init_priority(101)]] const QString kLabel = QStringLiteral("Label");
[[gnu::init_priority(101)]] const QString kCreate = QStringLiteral("btn_create");
[[gnu::init_priority(101)]] const QString kWriteComment = QStringLiteral("Write a comment…");
[[gnu::init_priority(101)]] const QString kArchivedCards = QStringLiteral("Archived Cards");
[[gnu::init_priority(101)]] const QString kArchive = QStringLiteral("Archive");
[[gnu::init_priority(101)]] const QString kUnarchive = QStringLiteral("Unarchive");
[[gnu::init_priority(101)]] const QString kCard = QStringLiteral("kanban_card_window_title");
[[gnu::init_priority(101)]] const QString kCreateCard = QStringLiteral("Create Card");
[[gnu::init_priority(101)]] const QString kComments = QStringLiteral("Comments");
[[gnu::init_priority(101)]] const QString kActivity = QStringLiteral("Activity");
[[gnu::init_priority(101)]] const QString kWordLimit = QStringLiteral("The word limit has been reached");
// The limit of 10 is written into the text itself and is not filled in at run time, so the
// sentence has to change together with the limit.
[[gnu::init_priority(101)]] const QString kTooManyFiles =
    QStringLiteral("You can add a maximum of 10 files or images to a card.");
[[gnu::init_priority(101)]] const QString kEditTitleFormatKey = QStringLiteral("kanban_window_card_title_format");
[[gnu::init_priority(101)]] const QString kCreateTitleFormatKey = QStringLiteral("kanban_window_title_format");
// The placeholders %@ and %lu are not the numbered %1 form that QString::arg fills, so arg() would
// leave this pattern unchanged.
[[gnu::init_priority(101)]] const QString kPreImageNameFormat = QStringLiteral("JPEG_%@_%lu.jpg");
// Case matters in this pattern: MM is the month and mm the minutes, HH the 24-hour clock. Every
// field has a fixed width, so names made from it sort by time.
[[gnu::init_priority(101)]] const QString kPreImageTimeFormat = QStringLiteral("yyyyMMdd_HHmmss");
[[gnu::init_priority(101)]] const QString kAlertMessageKey = QStringLiteral("msg");
[[gnu::init_priority(101)]] const QString kInListIcon = QStringLiteral("icon_kanban_inlist");
[[gnu::init_priority(101)]] const QString kFileIcon = QStringLiteral("icon_chat_file");
[[gnu::init_priority(101)]] const QString kMemberIcon = QStringLiteral("icon_chat_member");
[[gnu::init_priority(101)]] const QString kCalendarIcon = QStringLiteral("icon_me_kanban_calendar");
[[gnu::init_priority(101)]] const QString kShareIcon = QStringLiteral("ic_kanban_share");
[[gnu::init_priority(101)]] const QString kStyleIcon = QStringLiteral("icon_kanban_changebg");
[[gnu::init_priority(101)]] const QString kTagIcon = QStringLiteral("icon_chatlist_tag");
[[gnu::init_priority(101)]] const QString kArchiveIcon = QStringLiteral("icon_me_kanban_archive_in");
[[gnu::init_priority(101)]] const QString kUnarchiveIcon = QStringLiteral("icon_me_kanban_archive_un");
[[gnu::init_priority(101)]] const QString kArrowDownIcon = QStringLiteral("icon_sign_arrowdown");
[[gnu::init_priority(101)]] const QString kSendIcon = QStringLiteral("chatbar-send");
[[gnu::init_priority(101)]] const QString kSendPressedIcon = QStringLiteral("chatbar-send_2");

}  // namespace kanbancardview

namespace kanbancardview {

// The DNMR_HEX macros have to expand to string literals, since QStringLiteral takes nothing else.
[[gnu::init_priority(101)]] const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
[[gnu::init_priority(101)]] const QString kLabelColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
[[gnu::init_priority(101)]] const QString kIconTint = QStringLiteral(DNMR_HEX_INK_STRONG);
[[gnu::init_priority(101)]] const QString kTopLineColor = QStringLiteral(DNMR_HEX_INK_HOVER);
[[gnu::init_priority(101)]] const QString kPlaceholderColor = QStringLiteral(DNMR_HEX_INK_HINT);
[[gnu::init_priority(101)]] const QString kListNameColor = QStringLiteral(DNMR_HEX_KANBAN_LIST_NAME);
[[gnu::init_priority(101)]] const QString kReplyTopColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);

}  // namespace kanbancardview
