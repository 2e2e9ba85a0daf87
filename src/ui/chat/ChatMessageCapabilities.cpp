// The capability table of the message menu and the content rules every chat kind shares.
#include "ui/chat/ChatMessageCapabilities.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageRules.h"

namespace chatmenu {
namespace {

using conversation::Kind;

// Kinds of conversation as a set, one bit a kind.
constexpr unsigned bitOf(Kind kind) {
  return 1u << static_cast<unsigned>(kind);
}
constexpr unsigned kGroups = bitOf(Kind::Group) | bitOf(Kind::AnonymousGroup);
constexpr unsigned kChats = bitOf(Kind::OneToOne) | kGroups;
constexpr unsigned kList = bitOf(Kind::Broadcast);

// Which kinds offer the entry, and which facts of the conversation take it away there. A fact
// that cannot hold in a kind (a bot peer in a group) is never set by that kind's source.
struct Capability {
  Entry entry;
  const char* key;
  unsigned kinds;
  Facts removedBy;
};

constexpr Facts kPeerGone = kBotPeer | kBlockedPeer;

constexpr Capability kTable[] = {
    // A message not decrypted yet is still quoted: its rule asks the facts after that.
    {Entry::Reply, "btn_reply", kChats, kPeerGone | kSuspended},
    {Entry::Edit, "btn_edit", kChats, kEditOff | kPeerGone | kSuspended},
    {Entry::Forward, "forward_btn", kChats, kPeerGone},
    {Entry::Copy, "item_msg_copy", kChats | kList, 0},
    {Entry::CopyPicture, "Copy Picture", kChats, 0},
    {Entry::CopyCaption, "Copy Caption", kChats, 0},
    {Entry::MultiCopy, "Multi options copying", kChats, 0},
    {Entry::Pin, "Pin", kChats, kPeerGone | kSuspended},
    {Entry::Reminder, "reminder", kChats, kRemindersOff | kGroupRemindersOff | kPeerGone},
    {Entry::RemindOthers, "Remind others", kChats, kRemindOthersOff | kBotPeer | kHideoutPeer},
    {Entry::Separator, "", kChats, 0},
    {Entry::AddToPost, "Add to post", kChats, kBotPeer | kPostsOff | kSuspended},
    {Entry::AddToAlbum, "Add to album", kChats, kPostsOff | kSuspended},
    {Entry::AddToKanban, "Add to Kanban", kChats, kBoardOff | kBotPeer | kHideoutPeer | kSuspended},
    {Entry::SafeBox, "Add to Safe Box", kChats, 0},
    {Entry::SaveSticker, "Save sticker", kChats, 0},
    {Entry::Download, "item_msg_download", kChats | kList, 0},
    {Entry::Resend, "item_msg_resend", kChats | kList, 0},
    {Entry::ReadInfo, "Read info", kChats, 0},
    {Entry::Delete, "Delete", kChats, 0},
    {Entry::DeleteForMe, "delete_for_me", kList, 0},
    {Entry::Ban, "Banned", kGroups, kNotAdmin},
    {Entry::BanRelease, "Banned release", kGroups, kNotAdmin},
    {Entry::DeleteForAll, "delete_for_everyone", kChats, kDeleteForAllOff | kBotPeer},
    {Entry::AdminDelete, "Admin Delete", kGroups, kNotAdmin},
};

const Capability* capability(Entry entry) {
  const auto found =
      std::find_if(std::begin(kTable), std::end(kTable), [entry](const Capability& c) { return c.entry == entry; });
  return found == std::end(kTable) ? nullptr : found;
}

// The chats' menu; the ban entries are the groups' only (the table's kinds say which offers what).
constexpr Entry kChatLayout[] = {
    Entry::Reply,       Entry::Edit,    Entry::Forward,     Entry::Copy,       Entry::CopyPicture, Entry::CopyCaption,
    Entry::MultiCopy,   Entry::Pin,     Entry::Reminder,    Entry::Separator,  Entry::AddToPost,   Entry::AddToAlbum,
    Entry::AddToKanban, Entry::SafeBox, Entry::SaveSticker, Entry::Download,   Entry::Separator,   Entry::Resend,
    Entry::ReadInfo,    Entry::Delete,  Entry::Ban,         Entry::BanRelease,
};
// The broadcast list holds only the user's own sent copies: no separators, resend before download.
constexpr Entry kListLayout[] = {Entry::Copy, Entry::Resend, Entry::Download, Entry::DeleteForMe};

// The content rules' lists that differ between the kinds.
struct KindRules {
  // Ranges of kinds a reply may quote.
  std::vector<std::pair<int, int>> quotable;
  // Kinds whose content can go into a post or a kanban card.
  std::vector<int> usable;
  // Kinds never withdrawn from the others.
  std::vector<int> notDeletableForAll;
  // A file past its days still offers Forward, whose action then tells it is gone.
  bool forwardsOldFiles;
  // The rules of quoting, editing, reminders, posts and deleting read the record's kind and
  // sender (else the row's).
  bool readsRecord;
  // A row without a record is copied as a decoded text.
  bool copiesRowsWithoutRecord;
};

const KindRules kOneToOneRules{
    {{0, 0}, {2, 3}, {6, 8}, {33, 33}, {700, 702}, {710, 714}, {900, 906}},
    {0, 2, 6, 8},
    {1, 4, 130, 300, 400, 700, 701, 702, 900, 901, 902, 903, 904, 907, 909},
    true,
    false,
    false,
};
const KindRules kGroupRules{
    {{0, 0}, {2, 3}, {6, 8}, {33, 33}, {700, 702}, {710, 715}, {900, 906}},
    {0, 2, 3, 6, 8},
    {1, 4, 101, 130, 300, 400, 700, 702, 800, 900, 901, 902, 903, 904, 907, 909},
    false,
    true,
    true,
};

const KindRules& rulesOf(Kind kind) {
  return kind == Kind::OneToOne ? kOneToOneRules : kGroupRules;
}

constexpr int kScheduledFromDevice = 3;
constexpr int kSentHere = 1;
constexpr int kFailed = MessageProtocol::kStatusUploadCancelled;

// The kind the rules read: the photo's, else the record's or the row's as the kind decides.
int kindOf(const ChatMessageSubject& s, const KindRules& rules) {
  if (!s.row && s.photo) return s.photo->messageType.value_or(-1);
  if (rules.readsRecord && s.row && s.row->tag) return s.row->tag->messageType.value_or(-1);
  return s.kind();
}

bool listed(int kind, const std::vector<int>& kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool own(const QString& sender, const QString& who) {
  return !sender.isEmpty() && sender == who;
}

bool filePresent(const MessageProtocol& record, int kind) {
  QString key;
  if (kind == MessageProtocol::kTypeImage) key = QStringLiteral("image_path");
  if (kind == MessageProtocol::kTypeVideo) key = QStringLiteral("video_path");
  if (kind == MessageProtocol::kTypeFile) key = QStringLiteral("file_path");
  if (kind == MessageProtocol::kTypeVoice) key = QStringLiteral("voice_path");
  const QString name = record.txtDict().value_or(QJsonObject()).value(key).toString();
  if (key.isEmpty() || name.isEmpty()) return false;
  return DNMRMediaFileManager::checkFileExistByPath(DNMRMediaFileManager::getFilePathByFileName(name));
}

// A text, or a media message whose content can still be used.
bool usable(const MessageProtocol& record, int kind, const KindRules& rules) {
  if (!listed(kind, rules.usable)) return false;
  if (kind == MessageProtocol::kTypeText) return true;
  // A picture not stored here is fetched again while it can still be forwarded.
  if (kind == MessageProtocol::kTypeImage) return filePresent(record, kind) || record.checkChatCanForward();
  return filePresent(record, kind);
}

// The album photos, the forward source and the location of the kind's record class.
struct TextFacts {
  bool found = false;
  QList<AlbumMediaPtr> medias;
  QString forwardFrom;
  QJsonValue location;
};

TextFacts textFacts(const std::shared_ptr<MessageProtocol>& record, Kind kind) {
  TextFacts facts;
  auto take = [&facts](const auto& chat) {
    facts.found = true;
    facts.medias = chat->medias;
    facts.forwardFrom = chat->getForwardFromAccountName();
    facts.location = chat->getLocationInfo();
  };
  if (kind == Kind::OneToOne) {
    if (auto chat = std::dynamic_pointer_cast<Chat>(record)) take(chat);
  } else if (auto chat = std::dynamic_pointer_cast<GroupChat>(record)) {
    take(chat);
  }
  return facts;
}

bool editWindowOpen(const IMMessageUIModel& row) {
  const std::optional<double> reference = row.tag && row.tag->server_time ? row.tag->server_time : row.date;
  if (!reference) return false;
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  return MiscUtil::minBetweenDate(*reference, now) < kEditWindowMinutes;
}

bool quote(const ChatMessageSubject& s, const MessageProtocol& record, const KindRules& rules) {
  const int kind = kindOf(s, rules);
  if (record.checkIsSending()) return false;
  if (!s.row) return kind == MessageProtocol::kTypeImage;
  return std::any_of(rules.quotable.begin(), rules.quotable.end(),
                     [kind](const auto& range) { return chatrules::between(kind, range.first, range.second); });
}

bool edit(const ChatMessageSubject& s, const Context& c, const KindRules& rules) {
  if (!s.row) return false;
  const TextFacts text = textFacts(s.row->tag, c.kind);
  const MessageProtocol* record = s.row->tag.get();
  if (!text.found || kindOf(s, rules) != MessageProtocol::kTypeText || !own(record->sender, c.editor)) return false;
  // Forwarded texts, texts the server sent on schedule and locations are not the user's to edit.
  if (!text.forwardFrom.isEmpty() || record->fromDevice == kScheduledFromDevice) return false;
  if (!text.location.isUndefined() && !text.location.isNull()) return false;
  return editWindowOpen(*s.row) && record->global_id.has_value();
}

bool forward(const ChatMessageSubject& s, const MessageProtocol& record, const Context& c, const KindRules& rules) {
  if (s.photo && !s.row) return record.checkChatCanForward();
  if (s.kind() == MessageProtocol::kTypeAlbum) {
    const TextFacts text = textFacts(s.row->tag, c.kind);
    return std::any_of(text.medias.begin(), text.medias.end(),
                       [](const AlbumMediaPtr& photo) { return photo && photo->checkChatCanForward(); });
  }
  if (rules.forwardsOldFiles && !record.checkFileAliveByDays(30)) return true;
  return record.checkChatCanForward();
}

bool download(const ChatMessageSubject& s, const MessageProtocol& record) {
  if (record.checkChatIsExpired()) return false;
  const int kind = s.kind();
  if (!s.row) return kind == MessageProtocol::kTypeImage;
  if (kind == MessageProtocol::kTypeVideo) return !s.row->fileURL().isEmpty();
  if (kind == MessageProtocol::kTypeFile) return record.sendStatus != kFailed;
  return kind == MessageProtocol::kTypeImage || kind == MessageProtocol::kTypeVoice;
}

bool resend(const ChatMessageSubject& s, const std::shared_ptr<MessageProtocol>& record, const Context& c) {
  if (record->checkChatIsExpired()) return true;
  if (!s.row) return false;
  const int kind = s.kind();
  if (kind == MessageProtocol::kTypeFile) return record->sendStatus == kFailed;
  if (kind != MessageProtocol::kTypeVideo) return false;
  if (!own(record->sender, c.editor) || record->fromDevice != kSentHere) return false;
  if (record->sendStatus == kFailed) return true;
  if (record->sendStatus != 0) return false;
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  return !(handler && handler->checkChatIsConverting(record));
}

bool deleteForAll(const ChatMessageSubject& s, const MessageProtocol& record, const Context& c,
                  const KindRules& rules) {
  const int kind = kindOf(s, rules);
  // The one-to-one chat withdraws only the pictures of an album one by one.
  if (!s.row && !rules.readsRecord && kind != MessageProtocol::kTypeImage) return false;
  const QString sender = s.row && !rules.readsRecord ? s.row->sender : record.sender;
  if (!own(sender, c.actor)) return false;
  return !listed(kind, rules.notDeletableForAll) && record.global_id.has_value();
}

// The entry's rule on a decoded message, once the table's facts let it through.
bool contentRule(Entry entry, const ChatMessageSubject& s, const std::shared_ptr<MessageProtocol>& record,
                 const Context& c) {
  const KindRules& rules = rulesOf(c.kind);
  const int kind = kindOf(s, rules);
  switch (entry) {
    case Entry::Reply:
      return quote(s, *record, rules);
    case Entry::Edit:
      return edit(s, c, rules);
    case Entry::Forward:
      return forward(s, *record, c, rules);
    case Entry::Copy:
      return s.row && chatrules::oneOf(s.kind(), {0, 702, 902}) && !chatrules::readToDelete(*record);
    case Entry::MultiCopy:
      return s.row && chatrules::oneOf(s.kind(), {0, 2, 3, 6, 8});
    case Entry::CopyPicture:
      return BaseMessageLinks::checkModelCanCopyPhoto(s.row.get(), s.row ? nullptr : s.photo.get());
    case Entry::CopyCaption:
      return BaseMessageLinks::checkModelCanCopyPhotoCaption(s.row.get());
    case Entry::Pin:
      return s.row && record->messageType == MessageProtocol::kTypeText && !record->checkIsSending() &&
             record->global_id && !chatrules::readToDelete(*record);
    case Entry::Reminder:
      if (!record->global_id) return false;
      if (!s.row) return kind == MessageProtocol::kTypeImage;
      return !chatrules::readToDelete(*record) && chatrules::oneOf(kind, {0, 2, 3, 6, 8, 34});
    case Entry::AddToPost:
    case Entry::AddToKanban:
      return !chatrules::readToDelete(*record) && usable(*record, kind, rules);
    case Entry::AddToAlbum:
      return !chatrules::readToDelete(*record) && kind == MessageProtocol::kTypeImage && usable(*record, kind, rules);
    case Entry::Download:
      return download(s, *record);
    case Entry::Resend:
      return resend(s, record, c);
    case Entry::ReadInfo:
      return BaseMessagePreview::hasReadInfo(s.kind());
    case Entry::DeleteForAll:
      return deleteForAll(s, *record, c, rules);
    case Entry::AdminDelete:
      return record->global_id && record->messageType.value_or(-1) != MessageProtocol::kTypeHidden;
    default:
      return false;
  }
}

// The rules asked of a row with no record, as the kind answers them.
bool withoutRecord(Entry entry, const ChatMessageSubject& s, const Context& c) {
  if (!s.row || !rulesOf(c.kind).copiesRowsWithoutRecord) return false;
  if (entry == Entry::Copy) return chatrules::oneOf(s.kind(), {0, 702, 902});
  if (entry == Entry::MultiCopy) return chatrules::oneOf(s.kind(), {0, 2, 3, 6, 8});
  return false;
}

}  // namespace

Facts editionFacts() {
  const FeatureControl& edition = FeatureControl::instance();
  Facts facts = 0;
  if (edition.disableEditMessage()) facts |= kEditOff;
  if (edition.disableDeleteForAll()) facts |= kDeleteForAllOff;
  if (edition.disableReminder()) facts |= kRemindersOff;
  if (edition.disableRemindOthers()) facts |= kRemindOthersOff;
  return facts;
}

std::vector<Entry> layout(Kind kind) {
  const std::span<const Entry> all = kind == Kind::Broadcast ? std::span<const Entry>(kListLayout) : kChatLayout;
  std::vector<Entry> offered;
  for (const Entry entry : all)
    if (capability(entry)->kinds & bitOf(kind)) offered.push_back(entry);
  return offered;
}

Facts removedBy(Entry entry, Kind kind) {
  const Capability* row = capability(entry);
  if (!row || !(row->kinds & bitOf(kind))) return ~Facts{0};
  return row->removedBy;
}

QString titleKey(Entry entry) {
  const Capability* row = capability(entry);
  return row ? QString::fromLatin1(row->key) : QString();
}

bool allows(Entry entry, const ChatMessageSubject& subject, const Context& context) {
  const Capability* row = capability(entry);
  if (context.kind == Kind::Broadcast || !row || !(row->kinds & bitOf(context.kind))) return false;
  const Facts removing = row->removedBy;
  if (entry == Entry::RemindOthers) return !(context.facts & removing);
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record) return withoutRecord(entry, subject, context);
  if (record->notDecoded() && entry != Entry::DeleteForAll && entry != Entry::AdminDelete) {
    return entry == Entry::Reply;
  }
  if (context.facts & removing) return false;
  return contentRule(entry, subject, record, context);
}

}  // namespace chatmenu
