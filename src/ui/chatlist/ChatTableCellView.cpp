/*
 * Turns one room, group or broadcast list into the texts, picture names and hidden flags that
 * painting reads afterwards. Since one object is refilled for row after row, prepareForReuse has
 * to run before a filling: the fillings leave some fields alone and rely on the cleared values.
 * setData picks the filling by record kind; for a room that means marks, avatar, name, preview
 * with its time, then badges. A picture can arrive later, so key_, which tells the chat shown, is
 * set before one is requested. The image cache and the avatar provider are shared by all rows.
 */
#include "ui/chatlist/ChatTableCellView.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include "core/chatlist/ChatListRow.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Deployment.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatTableCellViewSupport.h"
#include "ui/foundation/RowAvatarLoading.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

namespace chatlistrow {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QColor color(const char* hex) {
  return StyleUtil::colorWithHex(QString::fromLatin1(hex));
}

// Replaces one form of line break, the first of the three found in the text. The two-character
// form is tried first, so "a\r\nb" gives "a b" with one space; trying "\n" first would leave the
// "\r" in the line.
QString flattened(const QString& text) {
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
    const QString form = QString::fromLatin1(lineBreak);
    if (text.contains(form)) {
      QString result = text;
      return result.replace(form, QStringLiteral(" "));
    }
  }
  return text;
}

QString newlinesAsSpaces(const QString& text) {
  QString result = text;
  return result.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString leadingCharacters(const QString& text, int n) {
  return MiscUtil::leadingCharacters(text, n);
}

// The server's time wins over the message's own time, which is used only while no server time is
// set.
std::optional<double> messageInstant(const MessageProtocol& message) {
  return message.server_time ? message.server_time : message.time;
}

// A message without a readable payload gives an empty object, so lookups in it need no check of
// their own.
QJsonObject payloadObject(const MessageProtocol& message) {
  return message.txtDict().value_or(QJsonObject());
}

// A missing key and a value that is not a string both give an empty text: a number 5 is not turned
// into "5".
QString payloadText(const MessageProtocol& message, const QString& key) {
  const QJsonValue value = payloadObject(message).value(key);
  return value.isString() ? value.toString() : QString();
}

// Each name is looked up once and kept for the life of the process. A null image is kept as well,
// so a picture that could not be found is not searched for again on each repaint. The table has no
// lock, which holds because rows are filled on the GUI thread only.
QImage namedImage(const QString& name) {
  static QHash<QString, QImage> cache;
  const auto found = cache.constFind(name);
  if (found != cache.constEnd()) return *found;
  const QImage image = StyleUtil::getImageByName(name);
  cache.insert(name, image);
  return image;
}

// Tells whether a photo key is worth a request. Empty, "0" and keys containing one of the two
// markers are not, and the row falls back to a fixed picture or initials.
bool usablePhotoKey(const QString& photoKey) {
  return !photoKey.isEmpty() && photoKey != QLatin1String("0") &&
         !photoKey.contains(QLatin1String(Contact::kNeedCheckPhoto)) &&
         !photoKey.contains(QLatin1String("user_alive_photo_key"));
}

}  // namespace chatlistrow

using namespace chatlistrow;

namespace {

// One provider for all rows, created empty on first use, so registering it does not depend on the
// order in which statics are initialised.
ChatTableCellView::AvatarImageProvider& avatarProvider() {
  static ChatTableCellView::AvatarImageProvider provider;
  return provider;
}

// An absent id gives an empty text, which stays distinct from the "0" of an id that is zero.
QString idText(const std::optional<qint64>& id) {
  return id ? QString::number(*id) : QString();
}

}  // namespace

ChatTableCellView::Features ChatTableCellView::Features::from(const FeatureControl& control) {
  return Features{control.disableDraftSync(), control.showNeedDecodeMsg()};
}

// The feature switches are copied once here; setFeatures replaces the copy. The preview colour is
// set in the body because its member has no default, and a default QColor is invalid.
ChatTableCellView::ChatTableCellView()
    : RowAvatarState(false),
      features_(Features::from(FeatureControl::instance())),
      self_(std::make_shared<ChatTableCellView*>(this)) {
  // As the row comes out of its nib: block icon, identity badge, official mark and check box hidden.
  lastMessageColor_ = color(kPreviewColor);
  identityBadgeImageName_ = QString::fromLatin1(kGroupBadgeImage);
  showOfficialIconImageView(false, false);
}

ChatTableCellView::~ChatTableCellView() = default;

void ChatTableCellView::setAvatarImageProvider(AvatarImageProvider provider) {
  avatarProvider() = std::move(provider);
}

// With no official account configured nothing matches; without the empty check, a contact with an
// empty account name would count as official.
bool ChatTableCellView::isProductOfficialAccount(const Contact& contact) {
  const QString official = platform::Deployment::stringForKey(QString::fromLatin1(kOfficialAccountSetting));
  return !official.isEmpty() && contact.accountName.compare(official, Qt::CaseInsensitive) == 0;
}

// --- State ---

void ChatTableCellView::prepareForReuse() {
  // Drafts change this colour and setPlainPreview does not restore it, so without this line the
  // next row would be drawn in the draft colour.
  lastMessageColor_ = color(kPreviewColor);
  lastMessageRanges_.clear();
  lastMessageImageName_.clear();
  avatarImage_ = QImage();
  avatarImageName_.clear();
  timeText_ = QStringLiteral("");
  lastMessageText_ = QStringLiteral("");
  // Hides the badge but keeps its text, which is not shown while hidden.
  setBadge(badgeText_, true);
  // Lets the next contact ask for its avatar; left true, setContactAvatar would skip the request
  // and the fixed picture.
  avatarImageSetup_ = false;
  muteHidden_ = true;
  blockHidden_ = true;
  showOfficialIconImageView(false, false);
  initialsText_ = QStringLiteral("");
  key_ = QStringLiteral("");
  identityBadgeHidden_ = true;
  // One row object paints every row of a list, so the name of the row painted before must not
  // stand on a row that writes none (a room without contact, a group without name).
  nameText_ = QStringLiteral("");
  toolTip_ = QStringLiteral("");
}

// Mark and name indent change together: the name starts at 32 with the mark and at 12 without it,
// so the two cannot overlap or leave a gap.
void ChatTableCellView::showOfficialIconImageView(bool show, bool isBrisvaneOfficial) {
  officialIconImageName_ = QString::fromLatin1(isBrisvaneOfficial ? kOfficialProductImage : kOfficialImage);
  officialIconHidden_ = !show;
  nameLeading_ = show ? kNameLeadingWithOfficialIcon : kNameLeadingWithoutOfficialIcon;
}

// Entering select mode always starts with an unchecked box, so setSelected has to be called after
// this, not before.
void ChatTableCellView::setSelectMode(bool selectMode) {
  selectMode_ = selectMode;
  if (selectMode) {
    avatarLeading_ = kAvatarLeadingInSelectMode;
    checkBoxHidden_ = false;
    checkBoxImageName_ = QString::fromLatin1(kCheckBoxOffImage);
  } else {
    avatarLeading_ = kAvatarLeading;
    checkBoxHidden_ = true;
  }
}

// Changes the check box picture only; whether the box is visible is decided by setSelectMode.
void ChatTableCellView::setSelected(bool selected) {
  selected_ = selected;
  checkBoxImageName_ = QString::fromLatin1(selected ? kCheckBoxOnImage : kCheckBoxOffImage);
}

// --- Shared steps ---

void ChatTableCellView::setPlainPreview(const QString& text) {
  // Ranges are offsets into the text and the image belongs to the previous preview, so both go
  // with it. The colour is left as it is.
  lastMessageText_ = text;
  lastMessageRanges_.clear();
  lastMessageImageName_.clear();
}

void ChatTableCellView::setMessageTime(const MessageProtocol& message) {
  timeText_ = StyleUtil::chatCellDateString(messageInstant(message));
}

void ChatTableCellView::setBadge(const QString& text, bool hidden) {
  badgeText_ = text;
  // The gradient behind the text follows its hidden state.
  badgeHidden_ = hidden;
}

// A count of 0 hides the badge, though "0" is still stored as its text; 7 shows "7".
void ChatTableCellView::setUnreadBadge(qint64 count) {
  setBadge(QString::number(count), count == 0);
}

void ChatTableCellView::setIdentityBadge(const QString& imageName) {
  identityBadgeImageName_ = imageName;
  identityBadgeHidden_ = false;
}

// Returns true when the draft has taken over preview, colour and time, and the caller must then
// write no message over them. An empty draft, or the switch that disables drafts, changes nothing
// and returns false.
bool ChatTableCellView::showDraft(const QString& draftText, std::optional<double> draftTime) {
  if (draftText.isEmpty() || features_.disableDraftSync) return false;
  setPlainPreview(platform::stringWithFormat("%@: %@", text(kDraftKey), draftText));
  lastMessageColor_ = color(kDraftColor);
  timeText_ = StyleUtil::chatCellDateString(draftTime);
  return true;
}

// An unusable key is still passed on together with its verdict, so the decision is made in one
// place. A null result means that no picture is at hand now.
QImage ChatTableCellView::requestAvatar(const QString& photoKey, const QString& expectedKey) {
  return rowavatar::request(avatarProvider(), usablePhotoKey(photoKey), photoKey, std::weak_ptr(self_), expectedKey,
                            &ChatTableCellView::lateAvatarArrived);
}

void ChatTableCellView::lateAvatarArrived(const QString& expectedKey, const QImage& image) {
  // The row may show another chat by now: a picture for the chat it showed is dropped.
  rowavatar::arrive(image, key_, expectedKey, avatarArrivedHandler_, [&] { showLoadedPicture(image); });
}

// --- Dispatch ---

void ChatTableCellView::setData(const chatlist::ChatListRow& row, bool selected) {
  if (const ChatRoomPtr room = chatlist::rowRoom(row)) {
    setDataUseChatRoom(room, selected);
  } else if (const GroupInfoPtr group = chatlist::rowGroup(row)) {
    setDataUseGroup(group, selected);
  } else if (const TagPtr tag = chatlist::rowTag(row)) {
    setDataUseTag(tag, selected);
  }
}

// --- One-to-one row ---

void ChatTableCellView::setDataUseChatRoom(const ChatRoomPtr& room, bool) {
  if (!room) return;
  const ContactPtr contact = room->ownContact;
  // Set before setContactAvatar, which hands key_ on as the chat a late picture must match.
  key_ = contact ? idText(contact->contactId()) : QString();

  if (contact && contact->favorite) {
    setIdentityBadge(QString::fromLatin1(kFavoriteMarkImage));
  } else {
    identityBadgeHidden_ = true;
  }

  if (contact) {
    const bool productOfficial = isProductOfficialAccount(*contact);
    // Any one of the three is enough for the mark; an official value other than 1 does not count.
    // The product's own account also gets a different image.
    const bool official = (contact->official && *contact->official == 1) || contact->isBotAccount() || productOfficial;
    showOfficialIconImageView(official, productOfficial);
  } else {
    showOfficialIconImageView(false, false);
  }

  setContactAvatar(contact);

  if (contact) {
    // The remark, else the display name, else the account name: what the search matches.
    const QString shownName = chatlist::rowShownName(room);
    nameText_ = contact->isDelete ? foundation::shownFormat("%@ (%@)", shownName, text(kDeletedAccountKey)) : shownName;
    toolTip_ = nameText_;
  }

  // Order of precedence: draft, announcement, last message, nothing. Each branch writes both
  // preview and time, so neither is left over from another source.
  if (!showDraft(room->getInputTextString(), room->draftServerTime)) {
    if (room->lastAnnounce) {
      setAnnouncePreview(*room->lastAnnounce);
    } else if (room->lastMessage) {
      const Chat& message = *room->lastMessage;
      if (message.notDecoded() && features_.showNeedDecodeMsg) {
        setPlainPreview(text(kDecodeFailKey));
      } else {
        setChatPreview(message, contact);
      }
      setMessageTime(message);
    } else {
      timeText_ = QStringLiteral("");
      setPlainPreview(QStringLiteral(""));
    }
  }

  setUnreadBadge(room->badge);

  // Only one of the two icons is shown, and blocking wins: a contact both blocked and muted shows
  // the block icon alone.
  if (contact && contact->isBlock) {
    blockHidden_ = false;
    muteHidden_ = true;
  } else {
    blockHidden_ = true;
    muteHidden_ = !(contact && contact->mute);
  }
}

// Avatar: a picture at hand, else the fixed picture or initials of the account's kind, with a
// load whose late picture is applied only while this row still shows the contact.
void ChatTableCellView::setContactAvatar(const ContactPtr& contact) {
  const QString photoKey = contact ? contact->photoKey : QString();
  QImage picture;
  if (contact && contact->isDelete) {
    // The record answers a deleted account's picture; nothing is loaded for it.
    picture = contact->avatarImage();
    showPicture(picture, QString::fromLatin1(Contact::kDeletedAvatarImageName));
    initialsHidden_ = true;
  } else if (!avatarImageSetup_) {
    // Asked for before any fallback, so a picture already in memory is shown without initials
    // flashing first.
    picture = requestAvatar(photoKey, key_);
    if (!picture.isNull()) {
      showPicture(picture, QString());
      initialsHidden_ = true;
    } else if (contact && (contact->isTempCsdAccount() || contact->isBotAccount())) {
      initialsHidden_ = true;
      showPicture(namedImage(QString::fromLatin1(kOfficialAvatarImage)), QString::fromLatin1(kOfficialAvatarImage));
      // Marks the fixed picture as final: filling the row again without prepareForReuse keeps it
      // and asks for no picture.
      avatarImageSetup_ = true;
    } else if (!contact || !contact->isSBAccount()) {
      // The null picture removes an earlier one, so the initials do not share the place with it.
      // The letters come from the search key and the background from the account name; without a
      // contact both are worked out from an empty text.
      showPicture(QImage(), QString());
      const QString searchKey = contact ? contact->searchKey() : QString();
      showInitials(foundation::personInitials(searchKey),
                   StyleUtil::getAvatarBGColorByAccountName(contact ? contact->accountName : QString()));
    } else {
      initialsHidden_ = true;
      showPicture(namedImage(QString::fromLatin1(kPersonalHideoutImage)), QString::fromLatin1(kPersonalHideoutImage));
      avatarImageSetup_ = true;
    }
  }
}

void ChatTableCellView::setAnnouncePreview(const Announce& announce) {
  // An announcement without a type counts as 0 and, unless that is one of the two kinds below, is
  // shown as subject and content.
  const int kind = announce.messageType.value_or(0);
  if (kind == foundation::kTypeAnnouncementPhoto) {
    setPlainPreview(text(kPhotoKey));
  } else if (kind == foundation::kTypeAnnouncementFile) {
    setPlainPreview(text(announce.status == Announce::kStatusFileMissing ? kLoadingKey : kUnknownAnnounceFileKey));
  } else {
    // Subject "Trip" and content "Monday" give "[Trip]" and "Monday" on two lines.
    setPlainPreview(foundation::shownFormat("[%@]\n%@", announce.subject, announce.content));
  }
  timeText_ = StyleUtil::chatCellDateString(announce.time);
}

// --- Broadcast-list row ---

void ChatTableCellView::setDataUseTag(const TagPtr& tag, bool) {
  if (!tag) return;
  // Only these marks are set here. The key, avatar, block icon and official mark are not touched,
  // so they depend on prepareForReuse having cleared them.
  identityBadgeHidden_ = true;
  muteHidden_ = true;
  initialsHidden_ = true;

  // A list with expired messages shows "!" in place of a count; otherwise the old text stays,
  // hidden.
  setBadge(tag->haveExpiredMessages ? QStringLiteral("!") : badgeText_, !tag->haveExpiredMessages);

  // A list "Friends" with 3 members reads "Friends (3)".
  nameText_ = foundation::shownFormat("%@ (%d)", tag->groupName(), tag->getMemberCount());
  toolTip_ = nameText_;

  if (!tag->lastMessage) {
    timeText_ = QStringLiteral("");
    setPlainPreview(QStringLiteral(""));
    return;
  }
  const GroupChat& message = *tag->lastMessage;
  // Set before the undecoded check returns, so a message that cannot be read still shows when it
  // came.
  setMessageTime(message);
  if (message.notDecoded() && features_.showNeedDecodeMsg) {
    setPlainPreview(text(kDecodeFailKey));
    return;
  }
  switch (message.messageType.value_or(0)) {
    case GroupChat::kTypeImage:
    case GroupChat::kTypeAlbum:
      setPlainPreview(text(kPhotoKey));
      break;
    case GroupChat::kTypeVoice:
      setPlainPreview(text(kVoiceKey));
      break;
    case GroupChat::kTypeVideo:
      setPlainPreview(text(kVideoKey));
      break;
    case GroupChat::kTypeFile:
      setPlainPreview(text(kFileKey));
      break;
    case GroupChat::kTypeSticker:
      setPlainPreview(text(kStickerKey));
      break;
    case GroupChat::kTypeGif:
      setPlainPreview(text(kGifKey));
      break;
    case GroupChat::kTypeContactCard:
      setPlainPreview(text(kContactKey));
      break;
    default:
      // Text and kinds without a label of their own, including a missing type, end here. Newlines
      // become spaces to keep the preview on one line: "hi\nall" is shown as "hi all" after the
      // self label and " : ".
      setPlainPreview(
          platform::stringWithFormat("%@ : %@", text(kSelfLabelKey), newlinesAsSpaces(message.getMessageString())));
      break;
  }
}
