// The bubble by row kind, the quote jump with its go-back bar, the map page, videos; and the
// transfers and sending the clicks use.
#include "ui/group/GroupCellEvents.h"

#include <QJsonDocument>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"

namespace groupcells {

namespace {

Calls defaultCalls() {
  Calls c;
  c.transfers.userCancelUploadChat = [](const std::shared_ptr<MessageProtocol>& r) {
    GroupIMManager::instance().userCancelUploadChat(r);
  };
  c.transfers.userCancelDownloadChat = [](const std::shared_ptr<MessageProtocol>& r) {
    GroupIMManager::instance().userCancelDownloadChat(r);
  };
  c.transfers.downLoadPhoto = [](const std::shared_ptr<MessageProtocol>& r, chatcells::Transfers::PhotoDone done) {
    const auto hub = filetransfer::DataTransferHandler::hubHandler();
    if (!hub) return done(QString(), 0, QStringLiteral("no transfer hub"));
    hub->downLoadPhotoByMessageModel(
        r,
        [](qint64 written, qint64 expected) { DLogDebug("%f / 100", expected > 0 ? 100.0 * written / expected : 0.0); },
        std::move(done));
  };
  c.transfers.downLoadVideo = [](const std::shared_ptr<MessageProtocol>& r,
                                 std::function<void(qint64, qint64)> progress, std::function<void()> failed) {
    const auto hub = filetransfer::DataTransferHandler::hubHandler();
    if (!hub) return failed();
    hub->downLoadVideoByMessageModel(r, std::move(progress), false, std::move(failed));
  };
  chatcells::fillCommonTransfers(c.transfers);
  c.sendMessageFeedbackInfo = [](const QString& text, qint64 groupId, const QJsonObject& info) {
    GroupIMManager::instance().sendMessageFeedbackInfo(text, groupId, info);
  };
  c.userResendAlbumMedia = [](const AlbumMediaPtr& media, const GroupInfoPtr& group) {
    GroupIMManager::instance().userResendAlbumMedia(media, group);
  };
  return c;
}

Calls& store() {
  static Calls calls = defaultCalls();
  return calls;
}

template <typename F>
void take(F& field, F& given) {
  if (given) field = std::move(given);
}

}  // namespace

void setCallsForTesting(Calls given) {
  Calls c = defaultCalls();
  take(c.transfers.userCancelUploadChat, given.transfers.userCancelUploadChat);
  take(c.transfers.userCancelDownloadChat, given.transfers.userCancelDownloadChat);
  take(c.transfers.downLoadPhoto, given.transfers.downLoadPhoto);
  take(c.transfers.downLoadVideo, given.transfers.downLoadVideo);
  take(c.transfers.freeDiskSpace, given.transfers.freeDiskSpace);
  take(c.transfers.openFile, given.transfers.openFile);
  take(c.sendMessageFeedbackInfo, given.sendMessageFeedbackInfo);
  take(c.userResendAlbumMedia, given.userResendAlbumMedia);
  store() = std::move(c);
}

const Calls& calls() {
  return store();
}

}  // namespace groupcells

namespace {

void unavailable(const char* what) {
  DLogInfo("group cell click: %s is not available", what);
}

// An id given as a number or as a numeric text; none for zero or anything else.
std::optional<qint64> idOf(const QJsonValue& value) {
  bool ok = false;
  const qint64 id = value.isString() ? value.toString().toLongLong(&ok) : value.toVariant().toLongLong(&ok);
  if (!ok || id == 0) return std::nullopt;
  return id;
}

QString idText(const QJsonValue& value) {
  const std::optional<qint64> id = idOf(value);
  return id ? QString::number(*id) : QString();
}

}  // namespace

GroupCellEvents::GroupCellEvents(GroupIMViewController& view) : vc_(view) {}

IMMessageUIModelPtr GroupCellEvents::rowOf(IMTableCellView* cell, int* rowIndex) const {
  if (!cell || !vc_.tableView()) return nullptr;
  const int row = vc_.tableView()->rowForView(cell);
  if (rowIndex) *rowIndex = row;
  if (row < 0 || row >= vc_.rows.size()) return nullptr;
  return vc_.rows.at(row);
}

bool GroupCellEvents::isOwn(const IMMessageUIModel& row) const {
  return row.sender == vc_.senderId();
}

bool GroupCellEvents::ownFromThisDevice(const IMMessageUIModel& row) const {
  return isOwn(row) && row.tag && row.tag->fromDevice.value_or(0) == 1;
}

void GroupCellEvents::openPostDetail(const QString& noteID) {
  if (noteID.isEmpty()) return;
  if (!GroupIMViewController::later().openPostDetailVC) return unavailable("the post detail");
  GroupIMViewController::later().openPostDetailVC(vc_, noteID);
}

// ---- The bubble ----

void GroupCellEvents::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row) return;
  const GroupChatPtr record = std::dynamic_pointer_cast<GroupChat>(row->tag);
  IMMessageItem* item = row->item.get();
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  switch (row->msgType) {
    case 34:
      if (auto* card = dynamic_cast<IMMessageContactItem*>(item); card && card->contact())
        vc_.showContactInfo(card->contact(), groupcells::kContactInfoReasonCard, nullptr);
      return;
    case 3:
      if (auto* voice = dynamic_cast<IMMessageVoiceRecordItem*>(item); voice && !voice->fileUrl().isEmpty() && record)
        vc_.playVoiceURL(voice->fileUrl(), record->chatId().value_or(0));
      return;
    case 6:
      clickVideo(cell, row);
      return;
    case 0: {
      auto* text = dynamic_cast<IMMessageTextItem*>(item);
      if (!text) return;
      if (const std::optional<QJsonObject> quote = text->quoteInfo()) {
        QJsonValue id = quote->value(QStringLiteral("global_id"));
        if (id.isUndefined() || id.isNull()) id = quote->value(QStringLiteral("qoute_global_id"));
        if (const std::optional<qint64> globalId = idOf(id)) jumpToQuotedMessage(record, *globalId, true);
        return;
      }
      if (!text->locationInfo.isEmpty()) openLocation(text->locationInfo);
      return;
    }
    case 2:
      vc_.headMenu().onGalleryButton();
      platform::NotificationCenter::defaultCenter().post(chatcells::kSelectGalleryItemNotification,
                                                         QVariant::fromValue(record));
      return;
    case 102:
      if (!row->fileURL().isEmpty()) groupcells::calls().transfers.openFile(row->fileURL().toLocalFile());
      return;
    case 700:
    case 701:
      if (auto* post = dynamic_cast<IMMessagePostShareItem*>(item);
          post && post->postMessageInfo && post->postMessageInfo->noteID)
        openPostDetail(QString::number(*post->postMessageInfo->noteID));
      return;
    case 4:
    case 710:
    case 711:
    case 714:
    case 715: {
      auto* notice = dynamic_cast<IMMessageBoardAnnounceItem*>(item);
      if (!notice || !notice->noteMessageInfo) return;
      if (!later.noteIDOfNoteMessageInfo) return unavailable("the note of a notice");
      openPostDetail(later.noteIDOfNoteMessageInfo(*notice->noteMessageInfo));
      return;
    }
    case 702: {
      const std::optional<QJsonObject> payload = record ? record->txtDict() : std::nullopt;
      if (payload) openPostDetail(idText(payload->value(QStringLiteral("note_id"))));
      return;
    }
    case 130:
      DLogInfo("%s - Conference Call", __func__);
      if (!later.loadConferenceCallRoom) return unavailable("the conference room");
      if (vc_.roomInfo_ && vc_.roomInfo_->groupId)
        later.loadConferenceCallRoom(vc_, QString::number(*vc_.roomInfo_->groupId));
      return;
    case 900:
    case 901:
    case 902:
    case 903:
    case 904:
    case 909: {
      if (!record || !vc_.roomInfo_ || !vc_.roomInfo_->groupId) return;
      const QJsonDocument kanban = MiscUtil::receiveJson(record->text());
      if (!kanban.isObject() || kanban.object().isEmpty()) return;
      vc_.openKanbnByCard(kanban.object().value(QStringLiteral("cardId")).toVariant(),
                          QString::number(*vc_.roomInfo_->groupId));
      return;
    }
    case 907:
      vc_.headMenu().openKanbn();
      return;
    case 906: {
      auto* share = dynamic_cast<IMMessageCardShareItem*>(item);
      if (!share || !share->kanbanMessage) return;
      const QJsonObject& card = share->kanbanMessage->payload;
      const QVariant roomId = card.value(QStringLiteral("roomId")).toVariant();
      if (roomId.isNull() || !roomId.isValid()) return;
      vc_.goShareCardVC(card.value(QStringLiteral("cardId")).toVariant(), roomId,
                        card.value(QStringLiteral("kanbanId")).toVariant());
      return;
    }
    case 33: {
      auto* sticker = dynamic_cast<IMMessageStickerItem*>(item);
      if (sticker && sticker->quoteGlobalId && *sticker->quoteGlobalId != 0) {
        jumpToQuotedMessage(record, *sticker->quoteGlobalId, false);
        return;
      }
      if (!later.tapStickerMessage) return unavailable("the sticker");
      later.tapStickerMessage(vc_, record);
      return;
    }
    default:
      return;
  }
}

void GroupCellEvents::openLocation(const QJsonObject& location) {
  const double latitude = location.value(QStringLiteral("latitude")).toVariant().toDouble();
  const double longitude = location.value(QStringLiteral("longitude")).toVariant().toDouble();
  // Built from the two numbers only; coordinates off the earth give no page.
  const QUrl page = links::mapPageUrl(latitude, longitude);
  if (page.isValid()) links::openLink(page);
}

// ---- Quote jumps ----

void GroupCellEvents::showGoBackBar(const GroupChatPtr& from) {
  QPointer<GroupIMViewController> view(&vc_);
  chatgoback::showGoBackReplyView(
      vc_,
      [](const BaseMessageViewController& base) {
        const auto& group = static_cast<const GroupIMViewController&>(base);
        const int postWidth = GroupIMViewController::later().postListWidth
                                  ? static_cast<int>(GroupIMViewController::later().postListWidth(
                                        const_cast<GroupIMViewController&>(group)))
                                  : 0;
        // Above the whole input area, so that its buttons stay reachable.
        const QWidget* input =
            group.toolbarTopLineView ? static_cast<const QWidget*>(group.toolbarTopLineView) : group.textContentView;
        return chatgoback::placeAbove(base, input, base.width() - postWidth);
      },
      [view, from] {
        if (!view) return;
        view->scrollToChat(from, false);
        chatgoback::hideGoBackReplyView(*view);
      },
      vc_.toolbarTopLineView ? static_cast<QWidget*>(vc_.toolbarTopLineView) : vc_.textContentView);
}

void GroupCellEvents::jumpToQuotedMessage(const GroupChatPtr& from, qint64 globalId, bool fromText) {
  QPointer<GroupIMViewController> weakView(&vc_);
  const quint64 generation = ++jumpGeneration_;
  const QString account = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([weakView, generation, from, globalId, fromText, account] {
    const chatcells::Quoted found = chatcells::readQuoted(globalId, fromText, true, account);
    platform::DispatchQueue::main()->async([weakView, generation, from, quoted = found.record, photo = found.photo] {
      if (!weakView || !quoted) return;
      GroupCellEvents& self = weakView->cellEvents();
      if (generation != self.jumpGeneration_) return;
      // A message shows the bar only without the quote or edit bar; a photo shows it anyway.
      const IMSelectMessageView* quoteBar = weakView->selectMessageView();
      if (photo || !quoteBar || quoteBar->isHidden()) self.showGoBackBar(from);
      weakView->scrollToChat(quoted, true);
    });
  });
}

// ---- Videos ----

void GroupCellEvents::clickVideo(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  auto* video = dynamic_cast<IMMessageVideoItem*>(row->item.get());
  const bool downloading = video ? video->isDownloading() : (cell && cell->isDownloading());
  const QUrl file = video && !video->fileURL.isEmpty() ? video->fileURL : row->fileURL();
  if (!chatcells::clickVideo(groupcells::calls().transfers, row->tag, file, downloading, ownFromThisDevice(*row), &vc_))
    return;
  // Every row, so the cell shows the transfer.
  std::vector<int> all(static_cast<size_t>(vc_.rows.size()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  vc_.tableView()->reloadDataForRowIndexes(all);
}
