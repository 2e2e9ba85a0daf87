// Special rows of the chat view base, albums and posts: album messages (or their removed
// notice), post notices, post comments and note-album notices; the shared builder steps; the
// registration of what later work supplies.
#include <QFont>
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerSpecialRows.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

namespace chatspecial {

// Turns album, post and note-album records into row models for the chat table. The album, post and
// note-album builders fill a plain values struct and pass it to a function registered in Services,
// whose item goes into a model from baseRowModel; the comment row makes its text item here
// instead. A null result means there is no row to show, for instance because the function is not
// registered or the album's items are still being read. Albums without items and posts by authors
// not read yet are completed later by callbacks, which hold the view weakly because it may be gone
// by then.
IMMessageUIModelPtr baseRowModel(BaseMessageViewController& view, const std::shared_ptr<MessageProtocol>& record,
                                 const QString& text) {
  auto model = std::make_shared<IMMessageUIModel>(record->sender, view.getDisplayNameFromAccountName(record->sender),
                                                  record->time, text);
  model->msgType = record->messageType.value_or(0);
  model->tag = record;
  return model;
}

QColor senderMaskColor(BaseMessageViewController& view, const MessageProtocol& record) {
  return view.senderBubbleColor(record);
}

// An empty own account name matches nobody, so a record whose sender is also empty is not coloured
// as an own row.
QColor rowTextColor(const MessageProtocol& record, const QString& ownAccountName) {
  if (!ownAccountName.isEmpty() && record.sender == ownAccountName) return cells::outgoingTextColor();
  return palette::mainText();
}

// Callers can look up keys without checking first: a missing key in the empty object reads as an
// undefined value, which toString() turns into a null string and toBool() into false.
QJsonObject payloadOf(const MessageProtocol& record) {
  return record.txtDict().value_or(QJsonObject());
}

// The string 42 and the number 42 both give "42", so an id may arrive in either form. Booleans,
// arrays and objects give a null string, just as a missing key does.
QString textValue(const QJsonObject& payload, const QString& key) {
  const QJsonValue value = payload.value(key);
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

}  // namespace chatspecial

using namespace chatspecial;

namespace {

// A post author who is not a contact yet, named as the notice names them (none without a name).
std::shared_ptr<Contact> standInAuthor(const QString& creatorName, const QJsonObject& notice) {
  if (creatorName.isEmpty()) return nullptr;
  auto author = std::make_shared<Contact>();
  author->accountName = creatorName;
  const QString shown = notice.value(QStringLiteral("creator_display_name")).toString();
  // The account name stands in when the notice has no display name, so the card is not left blank;
  // the search key has to follow whichever name was chosen.
  author->displayName = shown.isEmpty() ? creatorName : shown;
  author->setSearchKey(author->displayName);
  return author;
}

// A contact added just now knows no name but its account's: the card keeps the notice's name.
std::shared_ptr<Contact> namedByNotice(const std::shared_ptr<Contact>& author, const QJsonObject& notice) {
  // The author must not be null; both callers check that first. With account name "u1" and display
  // name "u1" or empty, a notice saying "Ann" gives a contact shown as "Ann", while a contact
  // already called "Bob" comes back unchanged.
  const QString shown = notice.value(QStringLiteral("creator_display_name")).toString();
  const bool nameless = author->displayName.isEmpty() || author->displayName == author->accountName;
  if (!nameless || shown.isEmpty()) return author;
  // The new name goes on a copy, because the contact passed in is shared with other holders, who
  // would otherwise see the notice's name too.
  auto named = std::make_shared<Contact>(*author);
  named->displayName = shown;
  named->setSearchKey(shown);
  return named;
}

}  // namespace

namespace {
constexpr double kHeadingFontSize = 13;

// One set serves every chat view and is built on first use. Until something is registered its
// functions are empty and test false, which is why builders check them before calling: calling an
// empty std::function throws.
Services& services() {
  static Services instance;
  return instance;
}

// The pointer leads into the record itself, so it is valid only while the record lives, and
// writing through it changes the record. Records of other types have no item list and give null.
QList<AlbumMediaPtr>* mediasOf(MessageProtocol& record) {
  if (auto* chat = dynamic_cast<Chat*>(&record)) return &chat->medias;
  if (auto* group = dynamic_cast<GroupChat*>(&record)) return &group->medias;
  return nullptr;
}

// Handles the same two record types as mediasOf; a type added to one has to be added to the other,
// or its album would be read with a null id.
QString albumIdOf(const MessageProtocol& record) {
  if (const auto* chat = dynamic_cast<const Chat*>(&record)) return chat->unique_id;
  if (const auto* group = dynamic_cast<const GroupChat*>(&record)) return group->unique_id;
  return QString();
}

QFont headingFont(bool bold) {
  QFont font;
  font.setPixelSize(static_cast<int>(kHeadingFontSize));
  font.setBold(bold);
  return font;
}

// The heading of a comment row: the whole text in the text colour and the 13 pt font, the
// author's name (where the text holds it) in bold.
RichText commentHeading(const QString& text, const QString& boldPart, const QColor& color) {
  RichText heading;
  heading.color = color;
  heading.font = headingFont(false);
  // Searching for an empty string would succeed at position 0, so an empty name is turned into
  // "not found" here. Only the first occurrence is made bold.
  const qsizetype at = boldPart.isEmpty() ? -1 : text.indexOf(boldPart);
  auto run = [&](const QString& piece, bool bold) {
    // Empty pieces add no run, so a name at the very start or end of the text gives two runs
    // instead of three.
    if (piece.isEmpty()) return;
    RichTextRun r;
    r.text = piece;
    r.color = color;
    r.font = headingFont(bold);
    r.bold = bold;
    heading.runs.append(r);
  };
  if (at < 0) {
    run(text, false);
  } else {
    // For "Commented on Ann’s post" and "Ann", the name is found at 13: the first 13 characters
    // are plain, the next 3 bold, and the rest from 16 on plain. Joined together, the runs give
    // the whole text again.
    run(text.left(at), false);
    run(text.mid(at, boldPart.size()), true);
    run(text.mid(at + boldPart.size()), false);
  }
  return heading;
}

}  // namespace

// Replaces the whole set, so a function left empty in the new one is no longer available even if
// it was registered before.
void ChatViewStatics::setSpecialRowServices(Services newServices) {
  services() = std::move(newServices);
}

// The reference leads to the live set, so a later registration shows through it. The kanban and
// calendar code reads the set this way, since services() is local to this source file.
const Services& ChatViewStatics::specialRowServices() {
  return services();
}

IMMessageUIModelPtr BaseMessageViewController::createAlbumMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return nullptr;
  QList<AlbumMediaPtr>* recordMedias = mediasOf(*record);
  if (!recordMedias) return nullptr;
  // Works on its own copy of the list, which keeps the loop and the values handed to the item
  // independent of later changes to the record's list.
  const QList<AlbumMediaPtr> medias = *recordMedias;
  if (medias.isEmpty()) {
    // The page reads bring the items with the album; a record that came without them has them
    // read here, off the GUI thread, and the view is told to build the row again.
    for (const auto& loading : std::as_const(albumsLoading_))
      if (loading.lock() == record) return nullptr;
    // The entry is weak so that the waiting list does not keep a record alive. While it stands,
    // further builds of the same record return null above instead of starting a second read.
    albumsLoading_.append(record);
    const auto pool =
        DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(LoginManager::instance().loginAccountName());
    QPointer<BaseMessageViewController> weakSelf(this);
    const QString albumId = albumIdOf(*record);
    // The task holds the record itself, so the record outlives the read even if the view drops it.
    // The view is held weakly and is touched only back on the main queue.
    platform::DispatchQueue::global()->async([pool, albumId, record, weakSelf] {
      QList<AlbumMediaPtr> loaded;
      if (pool)
        pool->inDatabase([&](database::Connection& db) { loaded = AlbumMedia::loadMediaByAlbumId(albumId, 1, db); });
      platform::DispatchQueue::main()->async([loaded, record, weakSelf] {
        if (!weakSelf) return;
        // Clears this record's entry, along with those of records that are gone, before the result
        // is looked at. After an empty read the next build can therefore try again.
        weakSelf->albumsLoading_.removeIf([&](const std::weak_ptr<MessageProtocol>& w) {
          const auto held = w.lock();
          return !held || held == record;
        });
        QList<AlbumMediaPtr>* target = mediasOf(*record);
        // Items that reached the record during the read are kept and not overwritten; with nothing
        // new to show, no signal is sent either.
        if (loaded.isEmpty() || !target || !target->isEmpty()) return;
        *target = loaded;
        Q_EMIT weakSelf->albumMediasDidLoad(record);
      });
    });
    return nullptr;
  }

  for (const AlbumMediaPtr& media : medias) {
    // Hidden items are passed over, and the first one that is not hidden builds the row for the
    // whole album. With items hidden, hidden, photo, the third one does so and all three are
    // handed on. The loop runs to its end only if every item is hidden.
    if (media->messageType.value_or(-1) == foundation::kTypeHidden) continue;
    if (!services().albumItem) return nullptr;
    AlbumItemValues values;
    values.chat = record;
    values.delegate = this;
    values.medias = medias;
    // The forwarded-from line comes from the first item, even when that one is hidden.
    values.forwardDisplayString =
        createForwardDisplayAttrString(payloadOf(*medias.first()).value(QStringLiteral("forward_from")).toString());
    auto model = baseRowModel(*this, record, QStringLiteral(""));
    model->item = services().albumItem(values);
    return model->item ? model : nullptr;
  }

  // Every photo removed: the album shows as a removed message.
  const AlbumMediaPtr& first = medias.first();
  const bool byAdmin = payloadOf(*first).value(QStringLiteral("isAdminDelete")).toBool();
  const QString reason = foundation::localized(byAdmin ? QStringLiteral("This message has been deleted by the admin.")
                                                       : foundation::textkey::kMessageRemoved);
  // The server's time is preferred for the date in the text, and the record's own time is used
  // when there is none. The notice row itself is given the first item's sender and time.
  const std::optional<double> when = record->server_time ? record->server_time : record->time;
  const QString title = platform::stringWithFormat("%@\n%@", StyleUtil::announceDateString(when), reason);
  return createAnnounceUIModel(title, first->sender, first->time, foundation::kTypeHidden, record, palette::white(),
                               false, palette::mainText(0.2), nullptr);
}

IMMessageUIModelPtr BaseMessageViewController::createPostCommentMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record, bool showBubbleColor) {
  if (!record) return nullptr;
  const QJsonObject payload = payloadOf(*record);
  const QString commentMsg = payload.value(QStringLiteral("comment_msg")).toString();
  const QString creatorName = payload.value(QStringLiteral("creator_name")).toString();
  // An invalid colour means no bubble colour.
  const QColor maskColor = showBubbleColor ? senderMaskColor(*this, *record) : QColor();
  const QString login = LoginManager::instance().loginAccountName();
  const QColor textColor = rowTextColor(*record, login);

  auto model = baseRowModel(*this, record, commentMsg);
  // A group whose members are still being read may have no name for the author yet: the account
  // name stands in rather than a blank.
  const QString named = getDisplayNameFromAccountName(creatorName);
  const QString author = named.isEmpty() ? creatorName : named;
  // The name is put into the translated sentence first and searched for afterwards, so the bold
  // part is right wherever a translation places it.
  const QString heading =
      foundation::shownFormat(foundation::localized(QStringLiteral("Commented on %@’s post")), author);
  auto item = std::make_shared<IMMessageTextItem>(*model);
  item->forwardDisplayString = commentHeading(heading, author, textColor);
  // The item gets a delegate only if the actual view class implements the interface, hence the
  // run-time cast.
  if (auto* textDelegate = dynamic_cast<IMMessageTextItemDelegate*>(this)) item->setDelegate(textDelegate);
  item->maskColor = maskColor;
  item->setArrowImageName(QStringLiteral("icon_sign_view"));
  // Without a login name no row counts as outgoing, not even one with an empty sender.
  item->appliesMediaViewMaskAsOutgoing = !login.isEmpty() && record->sender == login;
  model->item = item;
  return model;
}

IMMessageUIModelPtr BaseMessageViewController::createNoteAlbumMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record) {
  if (!record || !services().noteAlbumItem) return nullptr;
  const int kind = record->messageType.value_or(0);
  NoteAlbumItemValues values;
  values.noteMessageInfo = payloadOf(*record);
  values.textColor = rowTextColor(*record, senderId);
  values.maskColor = senderMaskColor(*this, *record);
  values.appliesMediaViewMaskAsOutgoing = record->sender == senderId;
  if (kind == foundation::kTypeAlbumPosted) values.topText = foundation::localized(QStringLiteral("Post an album"));
  if (kind == foundation::kTypeAlbumItemsAdded)
    values.topText = foundation::localized(QStringLiteral("Add photo to album"));
  auto model = baseRowModel(*this, record, QStringLiteral(""));
  model->item = services().noteAlbumItem(values);
  // The model is given out only with an item; a function that returns null leaves the album
  // without a row.
  return model->item ? model : nullptr;
}

IMMessageUIModelPtr BaseMessageViewController::createPostShareMessageUIModel(
    const std::shared_ptr<MessageProtocol>& record, bool showBubbleColor) {
  if (!record || !services().postShareItem) return nullptr;
  PostShareItemValues values;
  values.postMessageInfo = payloadOf(*record);
  const QString creatorName = values.postMessageInfo.value(QStringLiteral("creator_name")).toString();
  values.isAddPost = record->messageType.value_or(0) == foundation::kTypePostAdded;
  values.appliesMediaViewMaskAsOutgoing = record->sender == senderId;
  if (showBubbleColor) values.maskColor = senderMaskColor(*this, *record);
  auto model = baseRowModel(*this, record, QStringLiteral(""));
  // The name the user speaks as (an anonymous group's own name among them) is the own contact.
  std::optional<std::shared_ptr<Contact>> known;
  // An empty optional means the author has not been looked up, so the own contact, when it
  // matches, spares the lookup below.
  if (creatorName == senderId && loginAccountContactObj) known = loginAccountContactObj;
  if (!known) {
    // An author not stored yet becomes a non-friend contact; the card takes it once it is read.
    QPointer<BaseMessageViewController> weakSelf(this);
    // The model will own the item, and the callback should not own the model: a row dropped in the
    // meantime is simply not updated.
    std::weak_ptr<IMMessageUIModel> weakRow = model;
    // The values are copied into the callback at this point, so everything except the contact has
    // to be filled in before, the bubble colour included.
    known = getContact(creatorName, std::nullopt, [weakSelf, weakRow, values](const std::shared_ptr<Contact>& author) {
      const IMMessageUIModelPtr shown = weakRow.lock();
      if (!weakSelf || !shown || !author || !services().postShareItem) return;
      PostShareItemValues filled = values;
      filled.contact = namedByNotice(author, values.postMessageInfo);
      std::shared_ptr<IMMessageItem> item = services().postShareItem(filled);
      if (!item) return;
      // Replaces the item made with the provisional author; the table is reloaded so that the new
      // one is displayed.
      shown->item = std::move(item);
      weakSelf->reloadMessageTable();
    });
  }
  // The own contact is left as it is, and any other is renamed from the notice if it has no real
  // name.
  if (known && *known && *known != loginAccountContactObj) known = namedByNotice(*known, values.postMessageInfo);
  values.contact = known && *known ? *known : standInAuthor(creatorName, values.postMessageInfo);
  model->item = services().postShareItem(values);
  return model->item ? model : nullptr;
}
