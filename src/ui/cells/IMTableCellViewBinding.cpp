// Binding a message to the cell: separator, hosted content, notices, time, avatar and name, and
// the steps of the status line, the cell-drawn rows, the reaction bar and the edit mark.
#include <QDateTime>
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/LocalTime.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {

// One hook for the whole program, built on first use and empty until something assigns it, so both
// callers test it before asking for a picture.
IMTableCellView::AvatarImageProvider& avatarProvider() {
  static IMTableCellView::AvatarImageProvider provider;
  return provider;
}

// Decides whether the provider is worth asking. An empty key, "0", or a key containing either
// marker is refused, and the row then keeps its placeholder without starting a fetch.
bool usablePhotoKey(const QString& photoKey) {
  return !photoKey.isEmpty() && photoKey != QStringLiteral("0") &&
         !photoKey.contains(QLatin1String(Contact::kNeedCheckPhoto)) &&
         !photoKey.contains(QStringLiteral("user_alive_photo_key"));
}

// Compares run by run and in order, so the same words split into different runs count as
// different. Sizes are checked first, which keeps the index into b.runs in range.
bool sameRichText(const RichText& a, const RichText& b) {
  if (a.runs.size() != b.runs.size() || a.color != b.color || a.font != b.font) return false;
  for (int i = 0; i < a.runs.size(); ++i) {
    const RichTextRun& x = a.runs[i];
    const RichTextRun& y = b.runs[i];
    // Pictures are compared by cache key, not by pixels. That is cheap, but two separately loaded
    // copies of one picture count as different.
    if (x.text != y.text || x.color != y.color || x.font != y.font || x.link != y.link ||
        x.attachmentBounds != y.attachmentBounds || x.attachment.cacheKey() != y.attachment.cacheKey() ||
        x.bold != y.bold || x.underline != y.underline || x.paragraphBreak != y.paragraphBreak)
      return false;
  }
  return true;
}

// The three flags come first, so the longer run-by-run text comparison happens only when they all
// agree.
bool sameStatusLine(const StatusLine& a, const StatusLine& b) {
  return a.inprogressHidden == b.inprogressHidden && a.failHidden == b.failHidden &&
         a.burnTipHidden == b.burnTipHidden && sameRichText(a.readStatus, b.readStatus);
}

}  // namespace cells

namespace {

// Row kinds the system names only by number: the group rows drawn with the official look.
constexpr int kOfficialKind5 = 5;
constexpr int kOfficialKind101 = 101;

// Three steps rely on this list: setData centres the content of these kinds, setupDateLabeUI
// blanks their time, and setupAvatarImageAndSenderLabel clears their name and picture. Adding a
// kind changes all three.
bool isNoticeKind(int kind) {
  return kind == foundation::kTypeAnnouncement || kind == foundation::kTypeHideoutWelcomeTip ||
         kind == foundation::kTypeHidden || kind == foundation::kTypeKanbanDueSoon ||
         kind == foundation::kTypeKanbanOverdue;
}

// The server's time of a one-to-one or group record, else the model's date.
std::optional<double> shownDate(const IMMessageUIModel& model) {
  // A null tag fails both casts, so the tag is dereferenced only when it exists. A record without
  // a server time falls through to model.date, which may be empty too, and callers must handle
  // that.
  const bool message = std::dynamic_pointer_cast<Chat>(model.tag) || std::dynamic_pointer_cast<GroupChat>(model.tag);
  if (message && model.tag->server_time) return model.tag->server_time;
  return model.date;
}

}  // namespace

// Rebinds the cell to one row. A null model is ignored and the cell keeps what it showed. model_
// is assigned here only after the steps have run, so a step must read the model it is handed and
// not rely on the member.
void IMTableCellView::setData(const IMMessageUIModelPtr& modelPtr, qint64 row, const CellRoomInfo& roomInfo) {
  if (!modelPtr) return;
  const IMMessageUIModel& model = *modelPtr;
  // A reused cell observes the refresh tick again while it shows a row.
  startObservingRefreshTick();
  setupTopLabel(model, row);
  reloadMediaView(model);
  bool leaveNotice = false;
  // A message that is not decoded skips the work for its kind but still gets its time, status,
  // avatar, reactions and edit mark below.
  if (!model.notDecoded()) {
    if (model.msgType == foundation::kTypeConference && messageIsConferenceCallAttendanceLeave(model)) {
      // A leave notice is written whole into announceLabel, with its date on the first line and
      // the sentence on the second. The flag then skips the time, status and avatar steps, while
      // the reaction and edit steps still run.
      leaveNotice = true;
      if (announceLabel) {
        const QString leave = platform::stringWithFormat(
            foundation::localized(QStringLiteral("%@ leave conference call.")), model.senderDisplayName);
        announceLabel->setText(platform::stringWithFormat("%@\n%@", StyleUtil::announceDateString(model.date), leave));
      }
    } else {
      // Without a record this is false, and the next line then never touches the null tag. Expiry
      // is asked only of messages sent by the logged-in account.
      const bool own = model.tag && model.tag->sender == LoginManager::instance().loginAccountName();
      const bool expired = own && model.tag->checkChatIsExpired();
      switch (model.msgType) {
        case foundation::kTypeOfficialText5:
        case foundation::kTypeOfficialText101:
        case foundation::kTypeAnnouncementFile:
          statusLine_.failHidden = !expired;
          setupTextViewUIByData(model);
          break;
        case foundation::kTypeGif:
          setupGIFImageViewUI(model);
          break;
        case foundation::kTypeTaggedPhoto:
        case foundation::kTypeTaggedVoice:
        case foundation::kTypeTaggedGif:
        case foundation::kTypeTaggedText:
        case foundation::kTypeUnsupported:
          setupPhotoAndVoiceHideTextViewUIByData(model);
          break;
        case foundation::kTypeFile:
          setupFileInfoViewUI(model);
          break;
        default:
          if (isNoticeKind(model.msgType)) {
            // The two side constraints are released before the centring one is switched on, so the
            // content is not pulled to a side and to the middle at once.
            if (avatarImageViewLeadingConstraint) avatarImageViewLeadingConstraint->active = false;
            if (customViewTraillingConstraint) customViewTraillingConstraint->active = false;
            if (customViewCenterXConstraint) customViewCenterXConstraint->active = true;
          }
          break;
      }
    }
  }
  if (!leaveNotice) {
    setupDateLabeUI(model);
    cells::setupSendStatusLabel(statusLine_, model, this, inprogressImageView.has_value());
    setupAvatarImageAndSenderLabel(model, roomInfo);
  }
  reloadFeedbackInfoWithRow(static_cast<int>(row));
  setupEditLabel(model);
  model_ = modelPtr;
  // Comes last so that one layout pass applies the constraint values changed by the steps above,
  // and the repaint then uses the new geometry.
  layoutIfNeeded();
  setNeedsDisplay();
}

// Builds up to two lines and adds up their height as it goes: 24 for the date, 22 for the unread
// mark, 46 for both, 0 for neither.
void IMTableCellView::setupTopLabel(const IMMessageUIModel& model, qint64 row) {
  RichText text;
  text.font = cells::systemFont(12);
  text.color = palette::white();
  double height = 0;
  // The first row gets a date even if its model does not ask for one.
  if (row == 0 || model.showDateLabel) {
    const bool message = std::dynamic_pointer_cast<Chat>(model.tag) || std::dynamic_pointer_cast<GroupChat>(model.tag);
    const std::optional<double> date = message && model.tag->server_time ? model.tag->server_time : model.date;
    RichTextRun run;
    run.text = StyleUtil::normalrizeDateString(date);
    text.runs.append(run);
    height = 24;
  }
  if (model.showUnreadLabel) {
    RichTextRun run;
    // The line break is added only below a date. On its own the mark would otherwise begin with an
    // empty line inside a label only 22 high.
    run.text = (height > 0 ? QStringLiteral("\n") : QString()) + foundation::localized(QStringLiteral("msg_unread"));
    text.runs.append(run);
    height += 22;
  }
  if (topLabel) {
    topLabel->setText(text.plainText());
    topLabel->attributed = text;
    topLabel->alignment = Qt::AlignCenter;
  }
  if (topLabelHeightConstraint) *topLabelHeightConstraint = height;
  // The gap below goes away together with the label, so a row without a date or unread mark loses
  // no space at the top.
  if (topLabelBottomToNameLabelTopConstraint) *topLabelBottomToNameLabelTopConstraint = height != 0 ? 15 : 0;
  layoutDirty_ = true;
}

// The record decides, not the message text, and a model without a record is never a leave notice.
bool IMTableCellView::messageIsConferenceCallAttendanceLeave(const IMMessageUIModel& model) const {
  return model.tag && conferenceattendance::isLeave(*model.tag);
}

// Each path writes the label, if only with an empty string, because a reused cell would otherwise
// keep the time of its previous row.
void IMTableCellView::setupDateLabeUI(const IMMessageUIModel& model) {
  if (!messageDateLabel) return;
  if (isNoticeKind(model.msgType)) {
    messageDateLabel->setText(QStringLiteral(""));
    return;
  }
  const std::optional<double> date = shownDate(model);
  if (!date) {
    messageDateLabel->setText(QStringLiteral(""));
    return;
  }
  // Multiplied before the cast, so the fraction survives down to the millisecond: 90.25 becomes
  // 90250, not 90000.
  const QDateTime when = foundation::localDateTime(static_cast<qint64>(*date * 1000));
  messageDateLabel->setText(when.toString(QStringLiteral("HH:mm")));
}

// Shows a picture once it is available. A null image brings the initials back and leaves the image
// view as it is; a real one hides the initials, which would otherwise stay on view with it.
void IMTableCellView::applyAvatarImage(const QImage& image) {
  if (!avatarImageView) return;
  if (image.isNull()) {
    nameAvatarContentView.hidden = false;
  } else {
    nameAvatarContentView.hidden = true;
    avatarImageView->setNamedImage(QString(), image);
  }
  setNeedsDisplay();
}

// The cases are tried in order and the first match wins. Notices come before own rows, so an
// outgoing notice still keeps the height of the name line, and own rows come before the group
// cases, so they never look up a sender's picture.
void IMTableCellView::setupAvatarImageAndSenderLabel(const IMMessageUIModel& model, const CellRoomInfo& roomInfo) {
  const QString official = QStringLiteral("offcial_img");
  auto showName = [this](const QString& text) {
    if (!nameLabel) return;
    nameLabel->setText(text);
    nameLabel->hidden = false;
  };
  // Gives the name line its normal 16 plus a gap of 4, 20 in all. A reused cell may arrive with
  // the height at 0, so each case that shows a name has to call this.
  auto restoreNameLine = [this] {
    if (nameLabelHeightConstraint) *nameLabelHeightConstraint = 16;
    if (bubbleToNameLabelTopConstraint) *bubbleToNameLabelTopConstraint = 4;
  };
  // Set ahead of the cases because they return early after changing constraints.
  layoutDirty_ = true;
  // 1. Notice rows.
  if (isNoticeKind(model.msgType)) {
    if (nameLabel) nameLabel->setText(QStringLiteral(""));
    if (avatarImageView) avatarImageView->clearImage();
    nameAvatarContentView.hidden = true;
    // The name line of a new cell, whatever row a reused one showed, so a notice keeps its place.
    restoreNameLine();
    return;
  }
  // 2. Own rows carry no name.
  if (model.isOutgoing) {
    if (nameLabel) {
      nameLabel->setText(QStringLiteral(""));
      nameLabel->hidden = true;
    }
    // The line collapses but the gap stays, so the bubble sits 4 below the top of the name line
    // instead of 20.
    if (nameLabelHeightConstraint) *nameLabelHeightConstraint = 0;
    if (bubbleToNameLabelTopConstraint) *bubbleToNameLabelTopConstraint = 4;
    return;
  }
  // Null for a missing record as well as for another record type, so cases 3 and 4 are both passed
  // over then.
  const auto group = std::dynamic_pointer_cast<GroupChat>(model.tag);
  // 3. The official look.
  if (group &&
      (model.msgType == kOfficialKind5 || model.msgType == kOfficialKind101 ||
       model.msgType == foundation::kTypeAnnouncementPhoto || model.msgType == foundation::kTypeAnnouncementFile)) {
    if (avatarImageView) avatarImageView->setNamedImage(official, cells::cellImageNamed(official));
    nameAvatarContentView.hidden = true;
    showName(model.senderDisplayName);
    restoreNameLine();
    return;
  }
  // 4. Group and broadcast members.
  if (group) {
    showName(model.senderDisplayName);
    restoreNameLine();
    // Only the delegate can name the member's photo key. Without a delegate, or without a key, the
    // initials prepared below remain.
    std::optional<QString> photoKey;
    if (auto* d = delegate()) photoKey = d->getPhotoKey(model.sender, this);
    if (avatarImageView) avatarImageView->clearImage();
    // The placeholder must be complete before the request further down. The provider may answer at
    // once, and applyAvatarImage then hides the initials; preparing them afterwards would show
    // them again.
    nameAvatarContentView.color = StyleUtil::getAvatarBGColorByAccountName(model.sender);
    nameAvatarContentView.text = foundation::personInitials(model.senderDisplayName);
    nameAvatarContentView.hidden = false;
    if (photoKey && !photoKey->isEmpty()) {
      // Set before the request, because a late answer is accepted only while this still equals the
      // expected key. For members the photo key is both what is fetched and what identifies the
      // row.
      key = *photoKey;
      requestLateAvatar(*photoKey, *photoKey);
    }
    return;
  }
  // 5. One-to-one rows: the peer of the room.
  if (std::dynamic_pointer_cast<Chat>(model.tag)) {
    // The peer comes from the room, not from the sender of the record. Without a contact the name
    // and avatar stay untouched.
    const ContactPtr contact = roomInfo.chatRoom ? roomInfo.chatRoom->ownContact : nullptr;
    if (!contact) return;
    const QString idText = contact->contactId() ? QString::number(*contact->contactId()) : QStringLiteral("");
    QImage known;
    // A deleted contact shows the picture it holds itself, and the provider is not asked.
    if (contact->isDelete) {
      known = contact->avatarImage();
    } else if (auto& provider = cells::avatarProvider(); provider && cells::usablePhotoKey(contact->photoKey)) {
      // One-to-one rows are identified by contact id, not by photo key. It is stored before the
      // provider is called, so that the callback has something to compare with.
      key = idText;
      // The provider may answer after the cell is destroyed. The callback holds only this weak
      // handle and does nothing once it has expired.
      std::weak_ptr<IMTableCellView*> weak = self_;
      known = provider(contact->photoKey, [weak, idText](const QImage& image) {
        auto alive = weak.lock();
        // Dropped when the cell shows another peer by now; no picture leaves the placeholder.
        if (!alive || (*alive)->key != idText || image.isNull()) return;
        (*alive)->applyAvatarImage(image);
      });
    }
    if (!known.isNull()) {
      if (avatarImageView) avatarImageView->setNamedImage(QString(), known);
      nameAvatarContentView.hidden = true;
    } else {
      // Also needed when the provider was not asked: it replaces the previous peer's id, so a late
      // picture for that peer fails the comparison and is dropped.
      key = idText;
      if (contact->isBotAccount()) {
        if (avatarImageView) avatarImageView->setNamedImage(official, cells::cellImageNamed(official));
        nameAvatarContentView.hidden = true;
      } else {
        if (avatarImageView) avatarImageView->clearImage();
        nameAvatarContentView.hidden = false;
        nameAvatarContentView.color = StyleUtil::getAvatarBGColorByAccountName(contact->accountName);
        nameAvatarContentView.text = foundation::personInitials(contact->searchKey());
      }
    }
    if (nameLabel) nameLabel->setText(contact->searchKey());
    // In a one-to-one room the name appears only with the alert icon. The leading constant of 25
    // instead of 5 leaves 20 more for the icon in front of the name.
    if (contact->illegalAlert == 1) {
      if (alertIconImageView) {
        alertIconImageView->setNamedImage(QStringLiteral("icon_sign_alert"),
                                          cells::cellImageNamed(QStringLiteral("icon_sign_alert")));
        alertIconImageView->hidden = false;
      }
      if (nameLabelLeadingConstraint) *nameLabelLeadingConstraint = 25;
      if (nameLabel) nameLabel->hidden = false;
      restoreNameLine();
    } else {
      // Undoes each change of the alert branch, since the reused cell may have shown a flagged
      // contact before.
      if (nameLabelHeightConstraint) *nameLabelHeightConstraint = 0;
      if (nameLabel) nameLabel->hidden = true;
      if (bubbleToNameLabelTopConstraint) *bubbleToNameLabelTopConstraint = 4;
      if (alertIconImageView) alertIconImageView->hidden = true;
      if (nameLabelLeadingConstraint) *nameLabelLeadingConstraint = 5;
    }
  }
  // 6. Any other record: nothing changes.
}

// Asks for a picture that may come now, later or not at all. A late one is applied only if the
// cell still carries expectedKey, so the caller must set the key first. A late null image is
// passed on and brings the initials back.
void IMTableCellView::requestLateAvatar(const QString& photoKey, const QString& expectedKey) {
  auto& provider = cells::avatarProvider();
  if (!provider || !cells::usablePhotoKey(photoKey)) return;
  std::weak_ptr<IMTableCellView*> weak = self_;
  const QImage now = provider(photoKey, [weak, expectedKey](const QImage& image) {
    auto alive = weak.lock();
    if (!alive || (*alive)->key != expectedKey) return;
    (*alive)->applyAvatarImage(image);
  });
  // An immediate answer needs no key check, since the cell has not been rebound in between.
  if (!now.isNull()) applyAvatarImage(now);
}
