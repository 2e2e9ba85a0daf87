// The steps every group row builder shares (header, bubble colour, forwarded-from line) and the
// rows without a picture: text, file and conference call.
#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/TextKeys.h"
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

const QString& kDecodeFailKey = foundation::textkey::kMessageDecodeFailed;
const QString& kRemovedKey = foundation::textkey::kMessageRemoved;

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

QColor GroupIMViewRows::bubbleColor(const GroupChat& record) {
  // Anonymous groups show no member's colour. Others' come from the chat views' shared look-up:
  // the default look while it is read, and the row is coloured when it comes.
  if (!context_.showBubbleColor()) return QColor();
  return context_.baseView().senderBubbleColor(record);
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
      chatrowbuild::textItem(*row, {row->isOutgoing, bubbleColor(*record), row->textColor, forwardLine(*record)},
                             context_.itemDelegate(), &base, context_.textItemDelegate());
  return chatrowbuild::withTextItem(base, row, item, record->getLocationInfo());
}

IMMessageUIModelPtr GroupIMViewRows::createFileUIModel(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  IMMessageUIModelPtr row = headerRow(record, true);
  const QJsonObject payload = payloadOf(*record);
  row->maskColor = bubbleColor(*record);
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
