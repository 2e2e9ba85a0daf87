// The texts of BoardCellTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/kanban/BoardCellTexts.h"

namespace kanbancolumn {

// Priority 101 is the lowest number open to programs and lower numbers are constructed first, so
// these strings exist before file-scope objects of ordinary priority in other files read them. A
// constant added without the attribute could still be unconstructed at that point.
[[gnu::init_priority(101)]] const QString kCreateCard = QStringLiteral("Create Card");
[[gnu::init_priority(101)]] const QString kCardName = QStringLiteral("Card name");
// BoardCell::onBoardMenuItemSelect recognises this entry, kArchiveAllCards and kDeleteList by
// their translated text, so the three translations must differ.
[[gnu::init_priority(101)]] const QString kRenameList = QStringLiteral("Rename list");
[[gnu::init_priority(101)]] const QString kSortingOfCards = QStringLiteral("Sorting of Cards");
[[gnu::init_priority(101)]] const QString kMoveAllCards = QStringLiteral("Move all Cards in List");
[[gnu::init_priority(101)]] const QString kArchiveAllCards = QStringLiteral("Archive all cards");
[[gnu::init_priority(101)]] const QString kDeleteList = QStringLiteral("Delete list");
// The same holds for the four sort entries, which onBoardSortingSelect tells apart by translated
// text.
[[gnu::init_priority(101)]] const QString kCreatedNewToOld = QStringLiteral("Created Time: New to Old");
[[gnu::init_priority(101)]] const QString kCreatedOldToNew = QStringLiteral("Created Time: Old to New");
[[gnu::init_priority(101)]] const QString kExpiryNewToOld = QStringLiteral("Expiry Time: New to Old");
[[gnu::init_priority(101)]] const QString kExpiryOldToNew = QStringLiteral("Expiry Time: Old to New");
[[gnu::init_priority(101)]] const QString kArchive = QStringLiteral("Archive");
[[gnu::init_priority(101)]] const QString kCopyCard = QStringLiteral("Copy Card");
[[gnu::init_priority(101)]] const QString kMoveCardTo = QStringLiteral("Move the card to");
[[gnu::init_priority(101)]] const QString kCreateList = QStringLiteral("Create List");
[[gnu::init_priority(101)]] const QString kListName = QStringLiteral("List name");
[[gnu::init_priority(101)]] const QString kMoreIcon = QStringLiteral("icon_kanban_more");
[[gnu::init_priority(101)]] const QString kCardIcon = QStringLiteral("icon_sign_card");
// An image name: BoardCreateCell hands it, like kCloseIcon, to StyleUtil::getPixmapByName and not
// to foundation::localized.
[[gnu::init_priority(101)]] const QString kCreateCardIcon = QStringLiteral("icon_kanban_createcard");
[[gnu::init_priority(101)]] const QString kCloseIcon = QStringLiteral("icon_navigation_close");
[[gnu::init_priority(101)]] const QString kExpandIcon = QStringLiteral("icon_basis_expand");
[[gnu::init_priority(101)]] const QString kCardDragType = QStringLiteral("BoardCellData");

}  // namespace kanbancolumn

namespace kanbancolumn {

// A text key in spite of its form: BoardCell::makeCardMenu passes it to foundation::localized for
// the entry's title.
[[gnu::init_priority(101)]] const QString kShare = QStringLiteral("btn_share");

}  // namespace kanbancolumn
