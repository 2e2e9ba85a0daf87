// Special rows of the chat view base, kanban: event rows, card shares, due dates with their
// add-to-calendar button, comments; and what a click on such a row opens.
#include <QAbstractScrollArea>
#include <QDateTime>
#include <QFont>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerSpecialRows.h"

using namespace chatspecial;

namespace {

// Builds the kanban rows of the chat and carries out what they trigger. The row builders for
// events, card shares and due dates fill a values struct and let a registered function make the
// item, returning null when that function is missing or makes none; comment rows build a text item
// directly. Opening a card goes through the notification center, with room and card id in one map.
// A shared card first has its permission asked for, and the answer decides between an alert and
// the card. The due-date button leads through addKanbanToCalendar to addToCalendar.
constexpr qsizetype kCardTitleWholeBelow = 16;
constexpr qsizetype kCardTitleKept = 14;
constexpr int kHeadingFontSize = 13;

// Only an invalid or null variant or an empty string counts as missing; a numeric 0 passes as an
// id.
bool missingId(const QVariant& id) {
  return !id.isValid() || id.isNull() || (id.typeId() == QMetaType::QString && id.toString().isEmpty());
}

// Both notifications use this map, so their receivers find the ids under the same keys.
QVariantMap kanbanTarget(const QVariant& cardId, const QVariant& roomId) {
  return {{QString::fromLatin1(kShowKanbanRoomIdKey), roomId}, {QString::fromLatin1(kShowKanbanCardIdKey), cardId}};
}

}  // namespace

// Titles of up to 15 characters stay whole. One of 16 is cut to its first 14 plus three dots, 17
// in all, so a shortened title can be longer than the text it replaces.
QString ChatViewStatics::shortCardTitle(const QString& title) {
  if (title.size() < kCardTitleWholeBelow) return title;
  return platform::stringWithFormat("%@...", title.left(kCardTitleKept));
}

IMMessageUIModelPtr BaseMessageViewController::createKanbanMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record) {
  // Tested before any other work, because without the registered function there is no item to put
  // in the row.
  if (!record || !specialRowServices().kanbanItem) return nullptr;
  KanbanItemValues values;
  values.kanbanMessage = payloadOf(*record);
  values.type = record->messageType.value_or(0);
  values.messageDate = record->time;
  auto model = baseRowModel(*this, record, QStringLiteral(""));
  model->item = specialRowServices().kanbanItem(values);
  return model->item ? model : nullptr;
}

IMMessageUIModelPtr BaseMessageViewController::createCardShareMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record) {
  if (!record || !specialRowServices().cardShareItem) return nullptr;
  CardShareItemValues values;
  values.type = record->messageType.value_or(0);
  // The card's own scrolling hands over to the message table at its ends.
  values.parentScrollView = getMainScrollView();
  values.kanbanMessage = payloadOf(*record);
  values.maskColor = senderMaskColor(*this, *record);
  values.messageDate = record->time;
  // Own rows are recognised by senderId here, the name the user speaks as in this chat, while the
  // comment rows compare with the login account.
  values.textColor = rowTextColor(*record, senderId);
  values.appliesMediaViewMaskAsOutgoing = record->sender == senderId;
  auto model = baseRowModel(*this, record, QStringLiteral(""));
  model->item = specialRowServices().cardShareItem(values);
  return model->item ? model : nullptr;
}

IMMessageUIModelPtr BaseMessageViewController::createKanbanAddCalendarMessage(
    const std::shared_ptr<MessageProtocol>& record) {
  if (!record || !specialRowServices().addCalendarItem) return nullptr;
  AddCalendarItemValues values;
  values.kanbanMessage = payloadOf(*record);
  values.textColor = rowTextColor(*record, senderId);
  values.appliesMediaViewMaskAsOutgoing = record->sender == senderId;
  // The action is stored with the item and may be called after the view is gone; the weak pointer
  // then makes the press do nothing.
  QPointer<BaseMessageViewController> weakSelf(this);
  values.addCalendarAction = [weakSelf](const QJsonObject& kanbanMessage) {
    if (weakSelf) weakSelf->addKanbanToCalendar(kanbanMessage);
  };
  auto model = baseRowModel(*this, record, QStringLiteral(""));
  model->item = specialRowServices().addCalendarItem(values);
  return model->item ? model : nullptr;
}

void BaseMessageViewController::addKanbanToCalendar(const QJsonObject& kanbanMessage) {
  // Whole seconds of the expiry; a card without one lands on 1970.
  const double date = static_cast<double>(kanbanMessage.value(QStringLiteral("expire")).toInteger() / 1000);
  QString title = kanbanMessage.value(QStringLiteral("cardTitle")).toString();
  // Covers a missing title as well as an empty one, since both read as an empty string.
  if (title.isEmpty()) title = foundation::localized(QStringLiteral("No Title"));
  const QJsonValue cardId = kanbanMessage.value(QStringLiteral("cardId"));
  QString eventKey;
  if (cardId.isUndefined() || cardId.isNull() || cardId.isDouble())
    eventKey = QString::number(cardId.toInteger());
  else
    eventKey = platform::stringWithFormat("%@_%@", title, QDateTime::currentMSecsSinceEpoch());
  addToCalendar(title, date, eventKey);
}

IMMessageUIModelPtr BaseMessageViewController::createKanbanCommetnMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  const QString login = LoginManager::instance().loginAccountName();
  const QColor textColor = rowTextColor(*record, login);
  // The comment itself is the row's text; the card's title appears only in the heading above it.
  auto model = baseRowModel(*this, record, payload.value(QStringLiteral("msg")).toString());

  // A card without a title shows an empty one rather than a null text.
  const QString title = shortCardTitle(payload.value(QStringLiteral("cardTitle")).toString(QStringLiteral("")));
  RichText heading;
  heading.color = textColor;
  QFont font;
  font.setPixelSize(kHeadingFontSize);
  heading.font = font;
  RichTextRun run;
  // The shortened title is set into the translated sentence, and the whole heading is a single run
  // in one font, unlike the post comment's heading with its bold name.
  run.text = platform::stringWithFormat(foundation::localized(QStringLiteral("kanban_log_19")), title);
  run.color = textColor;
  run.font = font;
  heading.runs.append(run);

  auto item = std::make_shared<IMMessageTextItem>(*model);
  item->forwardDisplayString = heading;
  // The item keeps the whole payload, so the card's ids stay available from the row.
  item->kanbanMessage = payload;
  if (auto* textDelegate = dynamic_cast<IMMessageTextItemDelegate*>(this)) item->setDelegate(textDelegate);
  item->maskColor = senderMaskColor(*this, *record);
  item->setArrowImageName(QStringLiteral("icon_sign_view"));
  item->appliesMediaViewMaskAsOutgoing = !login.isEmpty() && record->sender == login;
  model->item = item;
  return model;
}

// Both ids are needed, and without either nothing is posted. The kanban is asked for first and the
// card second, with the same target.
void BaseMessageViewController::openKanbnByCard(const QVariant& cardId, const QVariant& roomId) {
  if (missingId(cardId) || missingId(roomId)) return;
  const QVariantMap target = kanbanTarget(cardId, roomId);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(kShowKanbanNotification, target);
  center.post(kShowCardNotification, target);
}

void BaseMessageViewController::goShareCardVC(const QVariant& cardId, const QVariant& roomId,
                                              const QVariant& kanbanId) {
  // The room id is not needed for the permission request, so it is checked only later, in
  // goCardDetailVC.
  if (missingId(cardId) || missingId(kanbanId)) return;
  QPointer<BaseMessageViewController> weakSelf(this);
  model().board_getCardPermission(kanbanId, cardId, [weakSelf, cardId, roomId](int permission) {
    // The answer may arrive after the view has closed; then neither an alert nor a card is opened.
    if (!weakSelf) return;
    switch (permission) {
      case 0:
        weakSelf->showAlert(foundation::localized(QStringLiteral("You don't have view permission.")));
        return;
      case 4:
        weakSelf->showAlert(foundation::localized(QStringLiteral("The card has been deleted")));
        return;
      // Any of these three values opens the card; the differences between them play no part here.
      case 1:
      case 2:
      case 3:
        weakSelf->goCardDetailVC(cardId, roomId);
        return;
      default:
        DLogWarn("unknown card permission %d", permission);
        return;
    }
  });
}

// Posts the card notification alone, without asking for the kanban as openKanbnByCard does.
void BaseMessageViewController::goCardDetailVC(const QVariant& cardId, const QVariant& roomId) {
  if (missingId(cardId) || missingId(roomId)) return;
  platform::NotificationCenter::defaultCenter().post(kShowCardNotification, kanbanTarget(cardId, roomId));
}
