#pragma once
// The contact list's right-click menu: which rows get one and which items each kind of row shows.
// A contact: open in a window, its room settings, the favourite item (friends only), edit, and
// unless it is the product's official account unfriend and block. A group the account has a
// relation to: open in a window, its settings, the favourite item and leave. Headers, rows
// beyond the data and groups with relation 0 get none.
//
// Each item keeps its row's object and runs the list's action (ContactListActions) only while the
// list is there. Main thread only.
#include <QList>
#include <QString>
#include <optional>

#include "core/foundation/TextKeys.h"
#include "ui/contacts/ContactListData.h"

class ContactListViewController;
class QMenu;
class QWidget;

namespace contactlistmenu {

// Item texts (keys of the language tables).
extern const QString kOpenInWindowKey;
extern const QString kChatroomSettingsKey;
extern const QString kGroupSettingsKey;
inline const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
inline const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
extern const QString kEditContactKey;
extern const QString kUnfriendKey;
extern const QString kBlockKey;
extern const QString kLeaveKey;

// The object of table row `row` when that row gets a menu; nullopt for -1, a header, a row
// beyond the data, a null record or a group whose relation is 0.
std::optional<contactlist::Item> menuObjectAtRow(const QList<contactlist::Row>& rows, int row);

// The menu of one row object (owned by the caller), or nullptr when it gets none.
QMenu* createMenu(ContactListViewController& list, const contactlist::Item& item, QWidget* parent = nullptr);

}  // namespace contactlistmenu
