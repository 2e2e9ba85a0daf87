#pragma once
// What the chat view base hands to the bubble items of album, post, note-album and kanban rows,
// and to the calendar service, which later work builds and registers with
// BaseMessageViewController::setSpecialRowServices. Plain values, made on the GUI thread.
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/NotificationNames.h"
#include "ui/cells/RichText.h"

class AlbumMedia;
class BaseMessageViewController;
class Contact;
class IMMessageItem;
class MessageProtocol;
class QAbstractScrollArea;

namespace chatspecial {

// Asks the main window to open a room's kanban, and a card; the object is
// {kShowKanbanRoomIdKey: room id, kShowKanbanCardIdKey: card id}.
using foundation::kShowCardNotification;
using foundation::kShowKanbanNotification;
inline constexpr char kShowKanbanRoomIdKey[] = "D_SHOW_KANBAN_ROOM_ID";
inline constexpr char kShowKanbanCardIdKey[] = "D_SHOW_KANBAN_CARD_ID";

// Album (kind 9): the album record, the view as delegate, a copy of its items in album order and
// the forwarded-from line of its first item.
struct AlbumItemValues {
  std::shared_ptr<MessageProtocol> chat;
  QPointer<BaseMessageViewController> delegate;
  QList<std::shared_ptr<AlbumMedia>> medias;
  std::optional<RichText> forwardDisplayString;
};

// Post added (700) or shared (701): the payload (a post's "creator_name", "noteID", files, ...),
// the post author's contact (null when none is known), whether the post was added.
struct PostShareItemValues {
  QJsonObject postMessageInfo;
  std::shared_ptr<Contact> contact;
  bool isAddPost = false;
  bool appliesMediaViewMaskAsOutgoing = false;
  QColor maskColor;  // invalid: none
};

// Album posted (710) or photos added (711): the payload as the note event, and the top line
// (null for other kinds).
struct NoteAlbumItemValues {
  QJsonObject noteMessageInfo;
  QString topText;
  QColor textColor;
  QColor maskColor;
  bool appliesMediaViewMaskAsOutgoing = false;
};

// Kanban event rows: the payload ("cardTitle", "cardId", "msg", "expire", "roomId", "kanbanId"),
// the record's kind and time.
struct KanbanItemValues {
  QJsonObject kanbanMessage;
  int type = 0;
  std::optional<double> messageDate;
};

// Card notices and shared cards (900, 901, 906, 907).
struct CardShareItemValues {
  QJsonObject kanbanMessage;
  int type = 0;
  QPointer<QAbstractScrollArea> parentScrollView;
  QColor maskColor;
  std::optional<double> messageDate;
  QColor textColor;
  bool appliesMediaViewMaskAsOutgoing = false;
};

// A card's due date (909); the action is given the payload when the item's button is pressed.
struct AddCalendarItemValues {
  QJsonObject kanbanMessage;
  QColor textColor;
  bool appliesMediaViewMaskAsOutgoing = false;
  std::function<void(const QJsonObject& kanbanMessage)> addCalendarAction;
};

struct Services {
  std::function<std::shared_ptr<IMMessageItem>(const AlbumItemValues&)> albumItem;
  std::function<std::shared_ptr<IMMessageItem>(const PostShareItemValues&)> postShareItem;
  std::function<std::shared_ptr<IMMessageItem>(const NoteAlbumItemValues&)> noteAlbumItem;
  std::function<std::shared_ptr<IMMessageItem>(const KanbanItemValues&)> kanbanItem;
  std::function<std::shared_ptr<IMMessageItem>(const CardShareItemValues&)> cardShareItem;
  std::function<std::shared_ptr<IMMessageItem>(const AddCalendarItemValues&)> addCalendarItem;
  // Creates a calendar event starting and ending at the date (seconds since 1970) under the key,
  // and reports its outcome itself.
  std::function<void(const QString& title, double date, const QString& eventKey)> addToCalendar;
};

}  // namespace chatspecial
