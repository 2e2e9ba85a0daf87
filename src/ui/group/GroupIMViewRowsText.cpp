// The steps every group row builder shares (header, bubble colour, forwarded-from line) and the
// rows without a picture: text, file and conference call.
#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewRows.h"

using namespace imrowmodels;

namespace {

const QString kDecodeFailKey = QStringLiteral("msg_message_decode_fail");
const QString kRemovedKey = QStringLiteral("msg_message_has_been_removed");

}  // namespace

IMMessageUIModelPtr GroupIMViewRows::headerRow(const std::shared_ptr<GroupChat>& record, bool ownAware,
                                               const QString& text) {
  const bool own = isOwn(*record);
  QString sender = record->sender;
  QString displayName;
  if (ownAware && own) {
    sender = context_.senderId();
    displayName = sender;
  } else {
    displayName = context_.baseView().getDisplayNameFromAccountName(record->sender);
  }
  auto row = std::make_shared<IMMessageUIModel>(sender, displayName, record->time, text);
  row->msgType = record->messageType.value_or(0);
  row->tag = record;
  row->isOutgoing = own;
  return row;
}

QColor GroupIMViewRows::bubbleColor(const IMMessageUIModelPtr& row, const GroupChat& record) {
  // Anonymous groups show no member's colour.
  if (!context_.showBubbleColor()) return QColor();
  // The user's own colour is the account's preference, not a contact row.
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && record.sender == login)
    return StyleUtil::getBubbleColorByNumber(context_.baseView().getBubbleColorFromAccountName(record.sender));
  if (const std::optional<qint64> number = colours_.colour(record.sender))
    return StyleUtil::getBubbleColorByNumber(*number);
  if (row) awaitingColour_[record.sender].append(row);
  return QColor();
}

void GroupIMViewRows::coloursCame(const QHash<QString, qint64>& colours) {
  // Only rows whose colour changes are touched; the bubble is painted from the item's colour.
  bool recoloured = false;
  for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
    const QList<std::weak_ptr<IMMessageUIModel>> waiting = awaitingColour_.take(it.key());
    const QColor colour = StyleUtil::getBubbleColorByNumber(it.value());
    if (!colour.isValid()) continue;
    for (const std::weak_ptr<IMMessageUIModel>& weakRow : waiting) {
      const IMMessageUIModelPtr row = weakRow.lock();
      if (!row) continue;
      QColor& shown = row->item ? row->item->maskColor : row->maskColor;
      if (shown == colour) continue;
      shown = colour;
      recoloured = true;
    }
  }
  if (recoloured) context_.baseView().reloadMessageTable();
}

void GroupIMViewRows::senderColourChanged(const QString& account, qint64 colour) {
  colours_.changed(account, colour);
  const QString login = LoginManager::instance().loginAccountName();
  if (!context_.showBubbleColor() || account.isEmpty() || account == login) return;
  const QColor shownColour = StyleUtil::getBubbleColorByNumber(colour);
  for (const IMMessageUIModelPtr& row : context_.messages()) {
    const auto* record = row ? dynamic_cast<const GroupChat*>(row->tag.get()) : nullptr;
    if (!record || record->sender != account) continue;
    QColor& shown = row->item ? row->item->maskColor : row->maskColor;
    shown = shownColour;
  }
}

std::optional<RichText> GroupIMViewRows::forwardLine(const GroupChat& record) {
  const QJsonValue from = payloadOf(record).value(QStringLiteral("forward_from"));
  return context_.baseView().createForwardDisplayAttrString(from.isString() ? from.toString() : QString());
}

IMMessageUIModelPtr GroupIMViewRows::createTextInfoUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record || record->text().isNull()) return nullptr;
  BaseMessageViewController& base = context_.baseView();
  QString text = record->getMessageString();
  if (record->notDecoded()) {
    text = foundation::localized(kDecodeFailKey);
  } else if (record->messageType.value_or(0) == foundation::kTypeHidden) {
    text = foundation::localized(kRemovedKey);
  }
  IMMessageUIModelPtr row = headerRow(record, false, text);
  row->textColor = base.getTextColorByMessage(*record);
  // HTML only from bots and official accounts; from anyone else the text stays plain.
  row->isHTMLString = record->getParseMode() == 1 && htmltext::isHtmlAllowed(*record, record->ownContact.get());
  BaseMessageViewController::applyTextRowFont(*row, *record);

  const std::shared_ptr<IMMessageTextItem> item =
      chatrowbuild::textItem(*row, {row->isOutgoing, bubbleColor(row, *record), row->textColor, forwardLine(*record)},
                             context_.itemDelegate(), &base, context_.textItemDelegate());
  return chatrowbuild::withTextItem(base, row, item, record->getLocationInfo());
}

IMMessageUIModelPtr GroupIMViewRows::createFileUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  const QJsonObject payload = payloadOf(*record);
  row->maskColor = bubbleColor(row, *record);
  // Only the stored name inside the media folder is ever opened. The sender's own "ori_path" is a
  // path on the machine that sent it and is not trusted as a local path here.
  row->setFileURL(mediaLocation(nonEmptyText(payload, QStringLiteral("file_path"))));
  chatrowbuild::takeFileFacts(*row, payload);
  row->forwardFrom = forwardLine(*record);
  return row;
}

IMMessageUIModelPtr GroupIMViewRows::createConferenceCallInfoUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  if (conferenceattendance::isLeave(*record)) return createTextInfoUIModel(record);
  IMMessageUIModelPtr row = headerRow(record, false);
  const bool own = row->isOutgoing;
  imrowitems::ConferenceCallItemValues values;
  values.appliesMediaViewMaskAsOutgoing = own;
  values.isSelf = own;
  values.textColor = context_.baseView().getTextColorByMessage(*record);
  if (imrowitems::services().conferenceCallItem) row->item = imrowitems::services().conferenceCallItem(values);
  return row;
}
