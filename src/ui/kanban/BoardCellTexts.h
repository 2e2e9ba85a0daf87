#pragma once
// Interface-text keys and image names of the kanban list column and the list creation cell.
#include <QString>

namespace kanbancolumn {

inline const QString kCreateCard = QStringLiteral("Create Card");
inline const QString kCardName = QStringLiteral("Card name");
inline const QString kRenameList = QStringLiteral("Rename list");
inline const QString kSortingOfCards = QStringLiteral("Sorting of Cards");
inline const QString kMoveAllCards = QStringLiteral("Move all Cards in List");
inline const QString kArchiveAllCards = QStringLiteral("Archive all cards");
inline const QString kDeleteList = QStringLiteral("Delete list");
inline const QString kCreatedNewToOld = QStringLiteral("Created Time: New to Old");
inline const QString kCreatedOldToNew = QStringLiteral("Created Time: Old to New");
inline const QString kExpiryNewToOld = QStringLiteral("Expiry Time: New to Old");
inline const QString kExpiryOldToNew = QStringLiteral("Expiry Time: Old to New");
inline const QString kArchive = QStringLiteral("Archive");
inline const QString kCopyCard = QStringLiteral("Copy Card");
inline const QString kMoveCardTo = QStringLiteral("Move the card to");
inline const QString kShare = QStringLiteral("btn_share");  // the post feed's table
inline const QString kCreateList = QStringLiteral("Create List");
inline const QString kListName = QStringLiteral("List name");

inline const QString kMoreIcon = QStringLiteral("icon_kanban_more");
inline const QString kCardIcon = QStringLiteral("icon_sign_card");
inline const QString kCreateCardIcon = QStringLiteral("icon_kanban_createcard");
inline const QString kCloseIcon = QStringLiteral("icon_navigation_close");
inline const QString kExpandIcon = QStringLiteral("icon_basis_expand");

// The drag type of a card row.
inline const QString kCardDragType = QStringLiteral("BoardCellData");

}  // namespace kanbancolumn
