#pragma once
// Interface-text keys and image names of the kanban list column and the list creation cell.
#include <QString>

namespace kanbancolumn {

extern const QString kCreateCard;
extern const QString kCardName;
extern const QString kRenameList;
extern const QString kSortingOfCards;
extern const QString kMoveAllCards;
extern const QString kArchiveAllCards;
extern const QString kDeleteList;
extern const QString kCreatedNewToOld;
extern const QString kCreatedOldToNew;
extern const QString kExpiryNewToOld;
extern const QString kExpiryOldToNew;
extern const QString kArchive;
extern const QString kCopyCard;
extern const QString kMoveCardTo;
extern const QString kShare;  // the post feed's table
extern const QString kCreateList;
extern const QString kListName;

extern const QString kMoreIcon;
extern const QString kCardIcon;
extern const QString kCreateCardIcon;
extern const QString kCloseIcon;
extern const QString kExpandIcon;

// The drag type of a card row.
extern const QString kCardDragType;

}  // namespace kanbancolumn
