// Searching, the result panel, adding the found account and opening its chat.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "core/contacts/AddContactModel.h"
#include "core/database/DataBaseManager.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

constexpr int kAvatarSide = 64;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QPixmap circle(const QImage& image) {
  return QPixmap::fromImage(circleimage::stretched(image, kAvatarSide));
}

}  // namespace

// What the background queue learnt about a found account.
struct AddContactViewController::Found {
  // The search record is carried along, so fillResult works from this one value and needs no
  // database access on the GUI thread.
  QVariantMap result;
  bool isFriend = false;
  // The friend's own row.
  QString searchKey;
  // This and the other friend fields are filled only if isFriend is true and the row could be
  // read.
  QString contactAccountName;
  QString contactPhotoKey;
  bool fixedPicture = false;  // a bot or a temporary customer-service account
};

// ---- Searching ----

void AddContactViewController::onTextFieldEnter() {
  // Any tab other than the ID tab reads the phone field.
  const bool idTab = tabIndex_ == kTabId;
  const QString text = idTab ? emailTextField_->text() : phoneTextfield_->text();
  const unsigned type = idTab ? 1 : AddContactModel::kKindPhone;
  // An empty field starts no search and leaves the current result on screen.
  if (text.isEmpty()) return;
  QPointer<AddContactViewController> weakSelf(this);
  // A leading @ selects the business search on either tab. No reason is added to its record here.
  if (text.startsWith(QLatin1Char('@'))) {
    model_->searchBusinessAccount(text, [weakSelf](bool found, const QVariantMap& record, const QString& error) {
      if (weakSelf) weakSelf->showResult(record, error, found);
    });
    return;
  }
  // Without a chosen country the dial code is empty.
  const QString dialCode = selectCountry_ ? selectCountry_->phoneExtension : QString();
  model_->searchNormalAccount(
      text, type, dialCode, [weakSelf, text, type](bool found, const QVariantMap& record, const QString& error) {
        if (!weakSelf) return;
        // The reason records how the account was found and is read again by doAdd.
        qint64 code = kReasonPhone;
        if (type != AddContactModel::kKindPhone) {
          // The typed text is lowered before comparing: Alice typed for the account alice gives
          // kReasonId, whereas text that differs from the account name gives kReasonMail.
          code = record.value(AddContactModel::kAccountName).toString() == text.toLower() ? kReasonId : kReasonMail;
        }
        QVariantMap copy = record;
        // An empty record stays empty instead of becoming one that holds nothing but a reason.
        if (!copy.isEmpty()) copy.insert(AddContactModel::kReason, code);
        weakSelf->showResult(copy, error, found);
      });
}

// ---- The result ----

void AddContactViewController::clearResult() {
  // Raising the number invalidates background work and pictures still on their way for the former
  // result; both compare it before they touch the panel.
  ++resultGeneration_;
  statusTextView_->clear();
  statusTextView_->hide();
  infoContentView_->hide();
  notFoundLabel_->hide();
  notFoundImageView_->hide();
}

void AddContactViewController::showResult(const QVariantMap& result, const QString& errorMsg, bool find) {
  showResult(result, errorMsg, find, false);
}

void AddContactViewController::showResult(const QVariantMap& result, const QString& errorMsg, bool find,
                                          bool knownFriend) {
  // This has to come before the generation is read further down; a number taken earlier would be
  // outdated at once and the panel would never fill.
  clearResult();
  if (!find) {
    resultInfo_.clear();
    // With this false the add and chat buttons do nothing, so neither can act on the previous
    // result.
    hasResult_ = false;
    // A text that came with the failure takes precedence over the general message.
    notFoundLabel_->setText(errorMsg.isEmpty() ? L("msg_not_found") : errorMsg);
    notFoundLabel_->show();
    notFoundImageView_->show();
    return;
  }
  resultInfo_ = result;
  hasResult_ = true;
  avatarImageView_->show();

  const QString name = result.value(AddContactModel::kAccountName).toString();
  const QVariant userIdValue = result.value(AddContactModel::kUserId);
  // A missing id has to stay distinct from id 0, and toLongLong would turn both into 0.
  const std::optional<qint64> userId =
      userIdValue.isValid() ? std::optional<qint64>(userIdValue.toLongLong()) : std::nullopt;
  const QString displayName = result.value(AddContactModel::kDisplayName).toString();
  const QString photo = result.value(AddContactModel::kPhoto).toString();
  const QString bio = result.value(AddContactModel::kStatus).toString();
  const QString customId = result.value(AddContactModel::kCustomId).toString();
  const QString me = LoginManager::instance().loginAccountName();
  const quint64 generation = resultGeneration_;
  QPointer<AddContactViewController> weakSelf(this);
  // The stranger's row is written and the kind read off the GUI thread, before the panel fills.
  platform::DispatchQueue::global()->async([=] {
    // The lambda holds copies of the values and merely passes weakSelf on; the window itself is
    // not touched on this queue.
    Found found;
    found.result = result;
    // Without an account name nothing is written or looked up, and isFriend stays false.
    if (!name.isEmpty()) {
      // If there is no queue for the login account the row is not written, but the friend check
      // still takes place.
      if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(me)) {
        queue->inDatabase([&](database::Connection& db) {
          Contact::autoAddContact(name, userId, displayName, photo, bio,
                                  customId.isEmpty() ? QStringLiteral("") : customId, db);
        });
      }
      // A friend just added may not be marked in its row yet.
      found.isFriend = knownFriend || Contact::checkContactExistAndIsFriendByAccountName(name);
      // The row is read for friends alone; for others the panel uses the search record.
      if (found.isFriend) {
        if (const ContactPtr contact = Contact::readByAccountName(name)) {
          found.searchKey = contact->searchKey();
          found.contactAccountName = contact->accountName;
          found.contactPhotoKey = contact->photoKey;
          found.fixedPicture = contact->isTempCsdAccount() || contact->isBotAccount();
        }
      }
    }
    // Widgets may be used on the GUI thread only. If result 4 is still being looked up when result
    // 5 is shown, the answer for 4 arrives here, finds the counter at 5 and is dropped.
    platform::DispatchQueue::main()->async([weakSelf, generation, found] {
      if (weakSelf && weakSelf->resultGeneration_ == generation) weakSelf->fillResult(found);
    });
  });
}

// Three cases, tested in this order: a friend gets the chat button, the user's own account gets
// neither button, and anyone else gets the add button. Being a friend wins if the first two
// coincide.
void AddContactViewController::fillResult(const Found& found) {
  const QVariantMap& result = found.result;
  const QString name = result.value(AddContactModel::kAccountName).toString();
  const QString displayName = result.value(AddContactModel::kDisplayName).toString();
  const QString me = LoginManager::instance().loginAccountName();
  // The former picture would otherwise remain under the new initials.
  avatarImageView_->clear();
  if (found.isFriend) {
    nameLabel_->setText(found.searchKey);
    if (found.fixedPicture) {
      setAvatarPicture(StyleUtil::getImageByName(QStringLiteral("offcial_img")));
    } else {
      // Initials are put up at once and stand until a picture arrives; if none does, they simply
      // stay.
      showInitials(StyleUtil::getAvatarBGColorByAccountName(found.contactAccountName), found.searchKey);
    }
    // A photo key also applies to accounts with the fixed picture, which is then replaced once the
    // photo is loaded.
    if (!found.contactPhotoKey.isEmpty()) loadPicture(found.contactPhotoKey, false);
    chatButton_->show();
    addButton_->hide();
  } else if (name.toLower() == me) {
    nameLabel_->setText(displayName);
    showInitials(StyleUtil::getAvatarBGColorByAccountName(me), displayName);
    // The key is not used when the own picture is requested, so it is left empty.
    loadPicture(QString(), true);
    chatButton_->hide();
    addButton_->hide();
  } else {
    nameLabel_->setText(displayName);
    showInitials(StyleUtil::getAvatarBGColorByAccountName(name), displayName);
    const QString photo = result.value(AddContactModel::kPhoto).toString();
    if (!photo.isEmpty()) loadPicture(photo, false);
    addButton_->show();
    chatButton_->hide();
  }
  const QString customId = result.value(AddContactModel::kCustomId).toString();
  // The custom ID is preferred; the account name stands in where there is none.
  idLabel_->setText(QStringLiteral("ID: %1").arg(customId.isEmpty() ? name : customId));
  nameLabel_->show();
  idLabel_->show();
  const QVariant bio = result.value(AddContactModel::kStatus);
  // clearResult has hidden the status line, so a missing, empty or non-text status leaves it
  // hidden.
  if (bio.typeId() == QMetaType::QString && !bio.toString().isEmpty()) {
    statusTextView_->setText(bio.toString());
    statusTextView_->show();
  }
  // Shown last, so the panel appears with its labels and buttons already set.
  infoContentView_->show();
}

void AddContactViewController::setAvatarPicture(const QImage& image) {
  nameAvatarContentView_->hide();
  // A null image clears the view. It can come only from the fixed picture, because loadPicture
  // drops null images beforehand.
  avatarImageView_->setPixmap(image.isNull() ? QPixmap() : circle(image));
}

void AddContactViewController::showInitials(const QColor& color, const QString& from) {
  nameAvatarContentView_->setViewBackgroundColor(color);
  if (nameAvatarContentView_->nameLabel) nameAvatarContentView_->nameLabel->setText(foundation::personInitials(from));
  nameAvatarContentView_->show();
  // The initials share their place with the avatar view and must lie above it; setAvatarPicture
  // hides them again.
  nameAvatarContentView_->raise();
}

void AddContactViewController::loadPicture(const QString& photoKey, bool own) {
  QPointer<AddContactViewController> weakSelf(this);
  // fillResult calls this only while its result is current, so the number taken here belongs to
  // the result on screen.
  const quint64 generation = resultGeneration_;
  // Answers may come on any queue; only a picture for the result still shown is applied.
  const auto apply = [weakSelf, generation](const QImage& image) {
    // A failed load changes nothing, and the initials or fixed picture remain.
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([weakSelf, generation, image] {
      if (weakSelf && weakSelf->resultGeneration_ == generation) weakSelf->setAvatarPicture(image);
    });
  };
  if (own) {
    filetransfer::AvatarLoader::instance().getLoginAvatarImage(apply);
  } else {
    filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, apply);
  }
}

// ---- Adding and chatting ----

void AddContactViewController::onAddButtonAction() {
  if (hasResult_) doAdd(resultInfo_);
}

void AddContactViewController::doAdd(const QVariantMap& result) {
  // The HUD stays up until the model answers, and every branch of that answer runs into the line
  // that hides it.
  hudShow(true);
  // A record without a reason, as the business search can leave it, gives 0.
  const qint64 reason = result.value(AddContactModel::kReason).toLongLong();
  QPointer<AddContactViewController> weakSelf(this);
  model_->addContactWithResultInfo(result, reason, QString(), QString(), QString(),
                                   [weakSelf, result](bool success, const QString& error) {
                                     if (!weakSelf) return;
                                     AddContactViewController& self = *weakSelf;
                                     // The tab is looked at when the answer arrives, not when
                                     // adding began. On the official tab the recommendations are
                                     // loaded again, which filters out accounts the user now has,
                                     // and the result panel is left alone.
                                     if (self.tabIndex_ == kTabOfficial) {
                                       self.loadRecommendOfficeAccount();
                                     } else if (success || !error.isEmpty()) {
                                       // Success is passed twice: as found, and as known friend,
                                       // so the chat button appears even before the stored row
                                       // says so. A failure with a text shows that text in the
                                       // not-found view and drops the result.
                                       self.showResult(result, error, success, success);
                                     }
                                     // A failure without a text (the hCaptcha page took over) leaves the panel as it
                                     // is.
                                     self.hudShow(false);
                                   });
}

void AddContactViewController::onChatButtonAction() {
  if (!hasResult_) return;
  const QString name = resultInfo_.value(AddContactModel::kAccountName).toString();
  if (!name.isEmpty()) {
    // The task captures the name and not the window, so it can finish after closeSelf below.
    platform::DispatchQueue::global()->async([name] {
      const ContactPtr contact = Contact::readByAccountName(name);
      // If the account has no stored row, no notification is posted and no chat is requested.
      if (!contact) return;
      platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, {},
                                                         {{QStringLiteral("chat"), contact->accountName}});
    });
  }
  // The window closes without waiting for the lookup, and also when the result has no account
  // name.
  closeSelf();
}
