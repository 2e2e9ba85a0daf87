// The cell body (files, pictures, stickers), links under a file row, the avatar, reactions,
// ticking rows in select mode and album photo clicks; and the view's cell-delegate operations.
#include <QCursor>
#include <QJsonDocument>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"

namespace {

// The service's definitive answers that a picture is gone for good.
bool definitivelyExpired(qint64 state) {
  return state == 3 || state == 5 || state == 403;
}

// The alert text of a failed request: no network, a time-out, or the unknown error with its code.
QString networkFailureText(qint64 code) {
  if (code == -1009) return foundation::localized(QStringLiteral("msg_no_network"));
  if (code == -599 || code == -999 || code == -1001 || code == -1005)
    return foundation::localized(QStringLiteral("msg_timeout"));
  return QStringLiteral("%1 (%2)").arg(foundation::localized(QStringLiteral("msg_unknown_error"))).arg(code);
}

bool offersFeedbackButton(int kind) {
  switch (kind) {
    case Chat::kTypeText:
    case Chat::kTypeImage:
    case Chat::kTypeVoice:
    case Chat::kTypeVideo:
    case Chat::kTypeGif:
    case Chat::kTypeFile:
    case Chat::kTypeSticker:
    case Chat::kTypeContactCard:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- The cell body ----

void IMViewCellClicks::tableViewDidClickImageByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  // Expired pictures and videos answer nothing.
  if (!row || row->maskType != 0) return;
  switch (row->msgType) {
    case Chat::kTypeFile:
      clickFileBody(cell, row);
      return;
    case Chat::kTypeImage:
      clickImageBody(cell, row);
      return;
    case Chat::kTypeSticker:
      if (!services().tapStickerMessage) {
        DLogInfo("cell click: the sticker is not available");
        return;
      }
      services().tapStickerMessage(vc_, row->tag);
      return;
    default:
      return;
  }
}

void IMViewCellClicks::clickFileBody(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  const imcellclicks::Transfers& t = services().transfers;
  if (cell && cell->isDownloading()) {
    if (ownFromThisDevice(*row))
      t.userCancelUploadChat(row->tag);
    else
      t.userCancelDownloadChat(row->tag);
    return;
  }
  openOrSaveFile(row);
}

void IMViewCellClicks::openOrSaveFile(const IMMessageUIModelPtr& row) {
  const imlater::Later& l = IMViewController::later();
  if (!row->saveAsFileURL().isEmpty()) {
    if (l.openFolderByObject) l.openFolderByObject(vc_, row);
  } else if (l.saveAsFileByObject) {
    l.saveAsFileByObject(vc_, row);
  }
}

void IMViewCellClicks::clickImageBody(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  const imcellclicks::Transfers& t = services().transfers;
  if (!row->fileURL().isEmpty()) {
    t.openFile(row->fileURL().toLocalFile());
    return;
  }
  const ChatPtr shown = std::dynamic_pointer_cast<Chat>(row->tag);
  if (!shown || !shown->chatId()) return;
  if (cell) cell->showProgressIndicator();
  QPointer<IMTableCellView> weakCell(cell);
  QPointer<IMViewController> weakView(&vc_);
  const qint64 chatId = *shown->chatId();
  // The record is read afresh off the GUI thread, then downloaded.
  platform::DispatchQueue::global()->async([this, weakView, weakCell, chatId] {
    const ChatPtr fresh = Chat::read(chatId);
    const auto done = [this, weakView, weakCell, fresh](const QString& path, qint64 state, const QString&) {
      platform::DispatchQueue::main()->async([this, weakView, weakCell, fresh, path, state] {
        if (weakView) photoDownloaded(weakCell, fresh, path, state);
      });
    };
    if (!fresh) return done(QString(), 0, QStringLiteral("no record"));
    services().transfers.downLoadPhoto(fresh, done);
  });
}

void IMViewCellClicks::photoDownloaded(const QPointer<IMTableCellView>& cell, const ChatPtr& chat, const QString& path,
                                       qint64 state) {
  if (cell) cell->hideProgressIndicator();
  if (!path.isEmpty()) {
    if (DNMRMediaFileManager::checkFileExistByPath(path)) services().transfers.openFile(path);
    return;
  }
  if (!definitivelyExpired(state)) {
    // A lost or slow connection or a server error: the message stays as it was, to try again.
    postNormalAlert(networkFailureText(state));
    return;
  }
  postNormalAlert(expiredFileAlertText().plainText());
  if (!chat || !chat->chatId()) return;
  const qint64 chatId = *chat->chatId();
  platform::DispatchQueue::global()->async([chatId] {
    const ChatPtr stored = Chat::readEvenHide(chatId);
    if (!stored) return;
    QJsonObject payload = stored->txtDict().value_or(QJsonObject());
    payload.insert(QStringLiteral("expired"), 1);
    stored->setText(MiscUtil::dictionaryToString(payload));
    stored->updateText();
    MessageHooks::postMessageUpdateNotification(stored, 1);
  });
}

// ---- The links under a file row ----

void IMViewCellClicks::tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) {
  int rowIndex = -1;
  const IMMessageUIModelPtr row = rowOf(cell, &rowIndex);
  if (!row || row->msgType != Chat::kTypeFile || !row->tag) return;
  const imlater::Later& l = IMViewController::later();
  if (row->sender == LoginManager::instance().loginAccountName()) {
    const bool failed = row->tag->checkChatIsExpired() || row->tag->sendStatus.value_or(0) == 404;
    if (failed) {
      if (index == 0) {
        if (l.resendMessageByObject) l.resendMessageByObject(vc_, row);
      } else if (l.deleteMessageByRow) {
        l.deleteMessageByRow(vc_, rowIndex, false);
      }
      return;
    }
    if (index == 1) openOrSaveFile(row);
    return;
  }
  if (index == 0) openOrSaveFile(row);
}

// ---- Avatar and reactions ----

void IMViewCellClicks::tableViewDidClickAvatarImageByCell(IMTableCellView* /*cell*/) {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  if (!IMViewController::headServices().showContactInfo) {
    DLogInfo("cell click: the contact card is not available");
    return;
  }
  IMViewController::headServices().showContactInfo(vc_, peer, imcellclicks::kContactInfoReasonAvatar);
}

std::optional<QVariantMap> IMViewCellClicks::tableViewGetFeedbackInfoByRow(int row) {
  if (row < 0 || row >= vc_.messages.size() || !vc_.messages.at(row)->tag) return std::nullopt;
  const QJsonDocument summary = MiscUtil::receiveJson(vc_.messages.at(row)->tag->feedback_record());
  if (!summary.isObject()) return std::nullopt;
  return summary.object().toVariantMap();
}

void IMViewCellClicks::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row) return;
  const imcellclicks::Services& s = services();
  if (!s.canInfoMessage || !s.showMessageInfo) {
    DLogInfo("cell click: the read panel is not available");
    return;
  }
  if (s.canInfoMessage(vc_, *row)) s.showMessageInfo(vc_, row->tag);
}

bool IMViewCellClicks::needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (peer && peer->isBotAccount()) return false;
  const IMMessageUIModelPtr row = rowOf(cell);
  return row && offersFeedbackButton(row->msgType);
}

void IMViewCellClicks::tableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row || !row->tag) return;
  feedbackTempMessage = row->tag;
  vc_.feedbackMsgGlobalID = row->tag->global_id;
  const std::optional<qint64> globalId = row->tag->global_id;
  const QString me = vc_.senderId;
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, globalId, me] {
    int value = -1;
    QString owner;
    const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(me);
    if (pool && globalId) {
      pool->inDatabase([&](database::Connection& db) {
        for (const FeedbackMessagePtr& reaction : FeedbackMessage::readWithDB(db, *globalId, false)) {
          if (reaction->owner != me) continue;
          value = reaction->feedback_value.value_or(-1);
          owner = reaction->owner;
          break;
        }
      });
    }
    platform::DispatchQueue::main()->async([weakView, value, owner] {
      if (!weakView) return;
      if (!owner.isNull()) weakView->feedbackMsgOwner = owner;
      if (IMViewController::later().showFeedbackSelectView)
        IMViewController::later().showFeedbackSelectView(*weakView, value);
    });
  });
}

void IMViewCellClicks::tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (row && IMViewController::later().quickUnsendByObject) IMViewController::later().quickUnsendByObject(vc_, row);
}

// ---- Ticking rows in select mode ----

bool IMViewCellClicks::isSelected(const std::shared_ptr<MessageProtocol>& record) const {
  return record && vc_.selectObjects.contains(record);
}

void IMViewCellClicks::tableViewDidClickSelectButton(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row || !vc_.messageSelecting()) return;
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row->tag);
  const bool album = row->msgType == Chat::kTypeAlbum;
  QList<std::shared_ptr<MessageProtocol>> photos;
  if (album && chat)
    for (const AlbumMediaPtr& photo : chat->medias) photos.append(photo);
  const bool tick = album ? std::any_of(photos.begin(), photos.end(), [&](const auto& p) { return !isSelected(p); })
                          : !isSelected(row->tag);
  const imlater::Later& l = IMViewController::later();
  if (!tick) {
    if (album)
      for (const auto& photo : photos) vc_.selectObjects.removeAll(photo);
    else
      vc_.selectObjects.removeAll(row->tag);
    if (l.updateConfirmTitle) l.updateConfirmTitle(vc_);
    reloadMessageTable();
    return;
  }
  QList<std::shared_ptr<MessageProtocol>> added;
  const auto refused = [&] {
    if (services().showUnableToForwardToast)
      services().showUnableToForwardToast(vc_);
    else
      DLogInfo("cell click: the retention toast is not available");
  };
  if (album) {
    for (const auto& photo : photos)
      if (!isSelected(photo)) added.append(photo);
  } else if (row->tag && row->tag->checkFileAliveByDays(30)) {
    const bool imageMissing =
        row->msgType == Chat::kTypeImage && !itemValues(*row).imageLoaded.value_or(!row->thumbImage.isNull());
    if (imageMissing) return refused();
    added.append(row->tag);
  } else {
    return refused();
  }
  const bool limited = vc_.messageSelectMode == 3 || vc_.messageSelectMode == 4;
  if (limited && vc_.selectObjects.size() + added.size() > imcellclicks::kMaxSelectForCardOrPost) {
    if (services().showToast)
      services().showToast(vc_, foundation::localized(imcellclicks::kSelectLimitKey));
    else
      DLogInfo("cell click: the toast is not available");
    return;
  }
  vc_.selectObjects.append(added);
  if (l.updateConfirmTitle) l.updateConfirmTitle(vc_);
  reloadMessageTable();
}

void IMViewCellClicks::setupSelectState(IMTableCellView* cell, const IMMessageUIModel& row) {
  if (!cell) return;
  const bool selecting = vc_.messageSelecting();
  bool selected = false;
  if (row.msgType == Chat::kTypeAlbum) {
    cell->enableSmallSelectView(true);
    selected = true;
    if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row.tag))
      for (const AlbumMediaPtr& photo : chat->medias) selected = selected && isSelected(photo);
  } else {
    cell->enableSmallSelectView(false);
    selected = isSelected(row.tag);
  }
  if (!selecting) {
    cell->showSelectMode(false, false, false);
    return;
  }
  const imlater::Later& l = IMViewController::later();
  switch (vc_.messageSelectMode) {
    case 0:
      cell->showSelectMode(true, selected, l.checkModelCanForward && l.checkModelCanForward(vc_, row));
      return;
    case 2:
      cell->showSelectMode(true, selected, row.msgType == Chat::kTypeText);
      return;
    case 3:
    case 4: {
      const qsizetype at = row.tag ? vc_.selectObjects.indexOf(row.tag) : -1;
      const auto& rule = vc_.messageSelectMode == 3 ? l.canAddToKanban : l.canPostMessage;
      const bool can = rule && rule(vc_, row);
      cell->showSelectCountMode(true, selected, can, at >= 0 ? at + 1 : -1);
      return;
    }
    default:
      cell->showSelectMode(true, selected, row.msgType != 302);
      return;
  }
}

// ---- Album photos ----

void IMViewCellClicks::toggleAlbumPhoto(const AlbumMediaPtr& media) {
  if (vc_.selectObjects.contains(media))
    vc_.selectObjects.removeAll(media);
  else
    vc_.selectObjects.append(media);
  if (IMViewController::later().updateConfirmTitle) IMViewController::later().updateConfirmTitle(vc_);
  reloadMessageTable();
}

void IMViewCellClicks::mediaViewLeftClickMedia(const AlbumMediaPtr& media) {
  if (!media) return;
  if (vc_.messageSelecting()) {
    if (media->messageType.value_or(0) == Chat::kTypeImage && !media->checkChatIsExpired() && !media->checkIsSending())
      toggleAlbumPhoto(media);
    return;
  }
  const bool failed = media->checkChatIsExpired();
  if (failed || media->checkIsSending()) {
    // A question, never a deletion at once: the photo may still be on its way.
    delete menu_.data();
    menu_ = new QMenu(&vc_);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<IMViewController> weakView(&vc_);
    const QString first = failed ? imcellclicks::kResendKey : imcellclicks::kCancelUploadKey;
    menu_->addAction(foundation::localized(first), &vc_, [weakView, media, failed] {
      if (!weakView) return;
      if (!failed) {
        services().transfers.userCancelUploadChat(media);
      } else if (IMViewController::later().resendMessageByObject) {
        auto row = std::make_shared<IMMessageUIModel>(media->sender, QString(), media->time);
        row->tag = media;
        IMViewController::later().resendMessageByObject(*weakView, row);
      }
    });
    menu_->addAction(foundation::localized(imcellclicks::kDeleteKey), &vc_, [weakView, media] {
      if (weakView && IMViewController::later().deleteMessageByDatas)
        IMViewController::later().deleteMessageByDatas(*weakView, {media}, false);
    });
    menu_->popup(QCursor::pos());
    return;
  }
  if (media->messageType.value_or(0) == 400) return;
  vc_.onGalleryButton(nullptr);
  platform::NotificationCenter::defaultCenter().post(imcellclicks::kSelectGalleryItemNotification,
                                                     QVariant::fromValue(media));
}

// ---- The view's cell-delegate operations ----

void IMViewController::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickCustomViewByCell(cell);
}
void IMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickImageByCell(cell);
}
void IMViewController::tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) {
  cellClicks_->tableViewDidClickBottomLabelByCell(cell, index);
}
void IMViewController::tableViewDidClickAvatarImageByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickAvatarImageByCell(cell);
}
void IMViewController::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickFeedbackInfoView(cell);
}
std::optional<QVariantMap> IMViewController::tableViewGetFeedbackInfoByRow(int row) {
  return cellClicks_->tableViewGetFeedbackInfoByRow(row);
}
std::optional<bool> IMViewController::needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  return cellClicks_->needShowTableViewDidClickFeedbackButtonByCell(cell);
}
void IMViewController::tableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickFeedbackButtonByCell(cell);
}
void IMViewController::tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickQuickUnsendButtonByCell(cell);
}
void IMViewController::tableViewDidClickSelectButton(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickSelectButton(cell);
}
