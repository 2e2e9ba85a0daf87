// The profile's refresh: what it shows for the contact and the kind of account, the tag chips,
// the avatar and the contact-change notice.
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

#include "core/api/RemoteSettingManager.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"

namespace editcontact {

// Holds the text's width between 32 and 120 pixels and adds 36, so a chip is 68 to 156 wide. A
// text of 50.3 is rounded up to 51 and gives 87; without the rounding the cast would cut the
// fraction off. An empty name gives 0.
int tagChipWidth(const QString& name) {
  if (name.isEmpty()) return 0;
  const QFontMetricsF metrics(DefaultStyle::systemFont(13));
  const double text = std::ceil(metrics.horizontalAdvance(name));
  return static_cast<int>(std::clamp(text, 32.0, 120.0)) + 36;
}

}  // namespace editcontact

using namespace editcontact;

namespace {

constexpr int kTagChipHeight = 32;
constexpr int kTagSpacing = 8;

// A line break makes even a short text long, because it needs a second line. A text of exactly
// kLongTextLength characters without a break is still short.
bool isLongText(const QString& text) {
  return text.size() > EditContactViewController::kLongTextLength || text.contains(QLatin1Char('\n'));
}

// The result is shown as rich text, so characters such as < and & are escaped to keep them from
// being read as markup.
QString underlined(const QString& text) {
  return QStringLiteral("<u>%1</u>").arg(text.toHtmlEscaped());
}

// Tag reads of the profiles, off the GUI thread.
const platform::DispatchQueue::Ptr& tagQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ContactProfile.tags"));
  return queue;
}

}  // namespace

// Refreshes the profile in two steps: what the contact already holds is shown at once, and the
// tags follow when they have been read. Code that changes fields of the contact calls this
// afterwards to bring the view up to date.
void EditContactViewController::reloadContactInfo() {
  if (!selectContact_) return;
  Contact& contact = *selectContact_;
  // Marks this refresh so that a late tag result can be recognised. If two refreshes take the
  // numbers 5 and 6, the result of 5 finds 6 in the member and is dropped.
  const quint64 generation = ++refreshGeneration_;
  // Collects what optional parts add to kViewHeight: 20 for a long remark, 20 for a long status
  // and 44 for tags, so 84 at most.
  int extraHeight = 0;
  favoriteButton->setChecked(contact.favorite);
  favoriteButton->setIcon(
      QIcon(QPixmap::fromImage(StyleUtil::getImageByName(contact.favorite ? kFavoriteOnImage : kFavoriteOffImage))));
  editDisplayNameBtn->setHidden(contact.isBotAccount() || !contact.isFriend);

  if (!contact.remark.isEmpty()) {
    // The label may still be set to rich text from the empty case below. Plain text shows the
    // remark literally, whatever characters it holds.
    remarkLabel->setTextFormat(Qt::PlainText);
    remarkLabel->setProperty("fullText", contact.remark);
    remarkLabel->setText(contact.remark);
    const bool twoLines = isLongText(contact.remark);
    remarkLabel->setProperty("twoLines", twoLines);
    if (twoLines) extraHeight = 20;
  } else {
    remarkLabel->setTextFormat(Qt::RichText);
    remarkLabel->setText(underlined(foundation::localized(kAddNoteKey)));
    remarkLabel->setProperty("twoLines", false);
  }

  if (!contact.status_message.isEmpty()) {
    contactStatusLabel->setProperty("fullText", contact.status_message);
    contactStatusLabel->setText(contact.status_message);
    contactStatusLabel->show();
    if (isLongText(contact.status_message)) {
      contactStatusToBottom = 92;
      contactStatusMoreLabel->setTextFormat(Qt::RichText);
      contactStatusMoreLabel->setText(underlined(foundation::localized(kMoreKey)));
      contactStatusMoreLabel->show();
      extraHeight += 20;
    } else {
      contactStatusMoreLabel->hide();
    }
  } else {
    contactStatusLabel->setProperty("fullText", QString());
    contactStatusLabel->clear();
    contactStatusLabel->hide();
    contactStatusMoreLabel->hide();
  }

  // The tags are read off the GUI thread; until they come the previous chips stay.
  const std::optional<qint64> userId = contact.userId;
  // A contact whose user ID is absent or 0 is not looked up; its chips are removed at once in the
  // else branch.
  if (userId && *userId != 0) {
    const int contactType = contact.isBotAccount() ? 0 : 1;
    const QString account = LoginManager::instance().loginAccountName();
    QPointer<EditContactViewController> weakSelf(this);
    // Taken before the 44 for tags is added below, because the later step decides on that from the
    // names it has read and not from the previous ones.
    const int baseExtra = extraHeight;
    ++pendingWork_;
    tagQueue()->async([weakSelf, account, userId, contactType, generation, baseExtra] {
      QStringList names;
      // Without a pool the list stays empty, which the main-queue step treats like a contact that
      // has no tags.
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
        pool->inDatabase([&](database::Connection& db) {
          names = TagContact::loadTagNamesWithUserID(static_cast<int>(*userId), contactType, db);
        });
      }
      platform::DispatchQueue::main()->async([weakSelf, names, generation, baseExtra] {
        if (!weakSelf) return;
        // Counted down before the generation check, so an outdated result still ends its share of
        // the pending work.
        --weakSelf->pendingWork_;
        if (generation != weakSelf->refreshGeneration_) return;
        // With a long remark and at least one tag this gives kViewHeight + 20 + 44.
        weakSelf->viewHeightConstraint = kViewHeight + baseExtra + (names.isEmpty() ? 0 : 44);
        weakSelf->applyTagNames(names);
        weakSelf->updateFriendView();
        weakSelf->layoutContent();
      });
    });
  } else {
    applyTagNames({});
  }
  // Until the read is done, the height goes by the tags known from before, which matches the chips
  // still on show.
  if (!contact.tagNames.isEmpty()) extraHeight += 44;
  viewHeightConstraint = kViewHeight + extraHeight;

  const QString name = contact.searchKey();
  displayNameLabel->setProperty("fullText", name);
  displayNameLabel->setText(name);
  displayNameLabel->setToolTip(foundation::plainToolTip(name));
  accountIdLabel->setText(!contact.customID.isEmpty() ? contact.customID : contact.accountName);
  applyAvatar();
  updateFriendView();
  layoutContent();
}

// Stores the names in the contact and rebuilds the chips from left to right. Tags that find no
// room get no chip but stay in tagNames.
void EditContactViewController::applyTagNames(const QStringList& names) {
  if (selectContact_) selectContact_->tagNames = names;
  // Deleting a label also removes it from tagContentView, so no old chip is left under the new
  // ones.
  qDeleteAll(tagChips_);
  tagChips_.clear();
  if (names.isEmpty()) {
    tagContentView->hide();
    return;
  }
  const int available = width() - 32;
  int running = 0;
  for (const QString& tag : names) {
    const int chip = tagChipWidth(tag);
    const int candidate = chip + kTagSpacing + running;
    // The gap behind a chip counts as well. With a width of 380, 348 is available: chips of 100
    // take 108 each, three end at 324, and a fourth would need 432. The loop stops there, so a
    // shorter tag further on is not moved forward.
    if (candidate > available) break;
    auto* label = new QLabel(tagContentView);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("tagLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DefaultStyle::systemFont(13));
    label->setStyleSheet(QStringLiteral("QLabel { background: #" DNMR_HEX_CHIP_BACKGROUND
                                        "; color: #" DNMR_HEX_MAIN_TEXT "; border-radius: 8px; }"));
    label->setGeometry(running, 0, chip, kTagChipHeight);
    // A chip at the full 156 leaves 140 pixels for its text; a wider name ends in an ellipsis.
    label->setText(label->fontMetrics().elidedText(tag, Qt::ElideRight, chip - 16));
    label->show();
    tagChips_.append(label);
    running = candidate;
  }
  tagContentViewWidth = running;
  tagContentViewHeight = kTagChipHeight;
  tagContentView->show();
}

// Tries the contact's own picture first, then the stock picture for temporary and bot accounts,
// and last the initials. selectContact_ must not be null here; reloadContactInfo has checked it.
void EditContactViewController::applyAvatar() {
  Contact& contact = *selectContact_;
  const editcontactlater::Later later = editcontactlater::later();
  QPointer<EditContactViewController> weakSelf(this);
  const ContactPtr shown = selectContact_;
  QImage cached;
  // For a deleted contact the picture comes from the contact itself and the loader is not asked.
  if (contact.isDelete) {
    cached = contact.avatarImage();
  } else if (later.loadAvatarImage && !contact.photoKey.isEmpty()) {
    cached = later.loadAvatarImage(contact.photoKey, [weakSelf, shown](const QImage& image) {
      // The image can arrive after the profile has turned to another contact; comparing the
      // pointers keeps it from appearing there.
      if (!weakSelf || image.isNull() || weakSelf->selectContact_ != shown) return;
      weakSelf->avatarImageView->setPixmap(QPixmap::fromImage(image));
      weakSelf->nameAvatarContentView->hide();
    });
  } else if (!later.loadAvatarImage) {
    DLogDebug("contact profile: no avatar loader registered");
  }
  if (!cached.isNull()) {
    avatarImageView->setPixmap(QPixmap::fromImage(cached));
    nameAvatarContentView->hide();
    return;
  }
  if (contact.isTempCsdAccount() || contact.isBotAccount()) {
    nameAvatarContentView->hide();
    avatarImageView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(kOfficialAvatarImage)));
    return;
  }
  // The initials also fill the time while a picture is loading; the callback above then sets the
  // pixmap and hides them. The old pixmap is cleared so that it does not remain behind them.
  avatarImageView->clear();
  nameAvatarContentView->show();
  nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(contact.accountName));
  const QString key = contact.searchKey();
  nameAvatarContentView->nameLabel->setText(foundation::personInitials(key));
}

// Picks the buttons by the kind of contact: a bot or official friend gets chat without calls, any
// other friend gets chat and calls, and a stranger gets the add button in place of the row.
void EditContactViewController::updateFriendView() {
  if (!selectContact_) return;
  Contact& contact = *selectContact_;
  officialIconImageView->setPixmap(QPixmap::fromImage(
      StyleUtil::getImageByName(contact.isBrisvaneOfficial() ? kOfficialBrisvaneImage : kOfficialActiveImage)));
  officialIconImageView->setVisible(contact.shouldShowOfficialIcon());
  if (contact.isFriend) {
    addFriendBtn->hide();
    settingButton->show();
    if (contact.isBotAccount() || contact.official.value_or(0) == 1) {
      chatBtn->show();
      stackView->show();
      phoneCallBtn->hide();
      videoCallBtn->hide();
      momentBtn->hide();
      remarkStackView->hide();
      chatBtnConstraint = kChatButtonWidthAlone;
      // Replaces the height worked out in reloadContactInfo, so that method has to set its own
      // value before calling this one, both at once and when the tags arrive.
      viewHeightConstraint = kBotViewHeight;
      favoriteButton->hide();
    } else {
      editDisplayNameBtn->show();
      favoriteButton->show();
      stackView->show();
      chatBtn->show();
      phoneCallBtn->show();
      videoCallBtn->show();
      remarkStackView->show();
      const bool moments = showMomment();
      if (moments) momentBtn->show();
      // The width of the chat button depends on whether the moments button shares the row.
      chatBtnConstraint = moments ? kButtonWidth : kButtonWidthNoMoment;
    }
  } else {
    editDisplayNameBtn->hide();
    favoriteButton->hide();
    stackView->hide();
    settingButton->hide();
    remarkStackView->show();
    addFriendBtn->show();
    addFriendBtn->setAttributedTitle(
        {foundation::localized(kAddKey), palette::white(), DefaultStyle::systemFont(14), std::nullopt});
    addFriendBtn->setLayerCornerRadius(8);
    addFriendBtn->setLayerBackgroundColor(palette::accent());
    addFriendBtn->setColorArray(StyleUtil::getGradientColorArray());
    addFriendBtn->setTitle(foundation::localized(kAddKey));
  }
}

// Brings the name and the remark up to date after a change notice; a notice without kUpdateIDKey
// is ignored. The ID -1 is meant for every contact. A profile showing contact 42 reacts to 42 and
// -1 but not to 7, and one whose contact has no ID reacts to -1 alone.
void EditContactViewController::contactDataReloadNotify(const platform::Notification& notification) {
  if (!notification.userInfo.contains(kUpdateIDKey) || !selectContact_) return;
  const qint64 id = notification.userInfo.value(kUpdateIDKey).toLongLong();
  if (id != -1 && (!selectContact_->contactId() || id != *selectContact_->contactId())) return;
  const QString name = selectContact_->searchKey();
  displayNameLabel->setProperty("fullText", name);
  displayNameLabel->setText(name);
  if (!selectContact_->remark.isEmpty()) {
    remarkLabel->setTextFormat(Qt::PlainText);
    remarkLabel->setProperty("fullText", selectContact_->remark);
    remarkLabel->setText(selectContact_->remark);
  }
  layoutContent();
}

// The feature switch is enough by itself. Only when it is off does the blocklist decide, by the
// country of the logged-in account and not that of the contact.
bool EditContactViewController::showMomment() {
  if (FeatureControl::instance().showMomment()) return true;
  const QJsonValue blocklist =
      api::RemoteSettingManager::instance().getRemoteFunctionConfigByKey(kMomentCountryBlocklistKey);
  const QString country =
      AccountPreferenceManager::instance().getCountryByAccountName(LoginManager::instance().loginAccountName());
  return showMommentForCountryBlocklist(blocklist, country);
}

// Gives true only for a list that has entries and does not name the country. With "XX" and "YY"
// listed, "ZZ" gives true and "XX" false. A missing or empty list gives false, so without a
// configured list the feature stays hidden. Entries that are not text are passed over, and upper
// and lower case must match.
bool EditContactViewController::showMommentForCountryBlocklist(const QJsonValue& blocklist, const QString& country) {
  if (!blocklist.isArray() || blocklist.toArray().isEmpty()) return false;
  for (const QJsonValue& entry : blocklist.toArray()) {
    if (entry.isString() && entry.toString() == country) return false;
  }
  return true;
}

bool EditContactViewController::eventFilter(QObject* watched, QEvent* event) {
  // The type is checked before the cast, because only a mouse event may be read as a QMouseEvent.
  // Acting on the left button's release makes the two watched widgets behave like buttons.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == contactStatusMoreLabel) {
      showContactStatus();
      // Returning true ends the handling here, so the widget itself does not get the release;
      // everything else goes on to the base class.
      return true;
    }
    if (watched == avatarImageView) {
      onAvatarImageView();
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}
