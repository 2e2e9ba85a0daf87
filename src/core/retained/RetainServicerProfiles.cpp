// DNMRIMRetainMessageServicer: batched profile fetches of other accounts and userProfile_, which
// applies one fetched profile to the stored contact, column by column, only where it changed.
#include <QRegularExpression>
#include <atomic>
#include <functional>

#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

using namespace retained;

namespace {

namespace pkey {
// Read from the reply itself, where it holds an array; the keys below are read from each entry of
// that array.
const QString kData = QStringLiteral("data");
const QString kUserName = QStringLiteral("userName");
const QString kIllegalAlert = QStringLiteral("illegalAlert");
const QString kPhoto = QStringLiteral("photo");
const QString kNickname = QStringLiteral("nickname");
const QString kDefaultKey = QStringLiteral("defaultKey");
const QString kCreateDate = QStringLiteral("createDate");
const QString kBio = QStringLiteral("bio");
const QString kUserId = QStringLiteral("userId");
const QString kTextBubbleColor = QStringLiteral("textBubbleColor");
const QString kIsDelete = QStringLiteral("isDelete");
const QString kIsOfficial = QStringLiteral("isOfficial");
const QString kContactStatus = QStringLiteral("contactStatus");
const QString kPqVersion = QStringLiteral("pqVersion");
}  // namespace pkey

const QString kSystemName = QStringLiteral("system");
constexpr qint64 kOneToOneRoomType = 0;

// A stored value that is empty always counts as different.
bool textDiffers(const QString& stored, const QString& value) {
  // With "" stored and "" received this is true, so an empty bio or nickname in a profile is
  // written and reported as a change each time.
  return stored.isEmpty() || stored != value;
}
bool numberDiffers(const std::optional<qint64>& stored, qint64 value) {
  // Without a stored value even a received 0 counts as different and gets written.
  return !stored || *stored != value;
}

// The contact's old profile photo: the pictures cached under its key and under the account name,
// and the profile file named by the key. A key that is no bare file name names no file.
void deleteProfilePhoto(const Contact& contact) {
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  // Removes the entry under the account name; applyPhotoAndNickname removes the one under the key
  // just before it calls this.
  files.removeImageForKey(contact.accountName);
  // The file path is derived from the old key, so this function has to run before the new key is
  // assigned to the contact.
  if (filetransfer::AvatarLoader::isNoPhotoKey(contact.photoKey)) return;
  const QString path = filetransfer::AvatarLoader::profilePhotoPath(contact.photoKey);
  if (path.isNull() || !DNMRMediaFileManager::checkFileExistByPath(path)) return;
  files.deleteFileByPath(path, nullptr, platform::DispatchQueue::global());
}

// One profile being applied to its stored contact, column by column.
struct ProfileApply {
  // These references point at objects the caller keeps alive, and the blocks given to write
  // capture through them. A ProfileApply must therefore not outlive the call that built it, and
  // write has to finish a block before it returns.
  DNMRIMRetainMessageServicer& servicer;
  const ContactPtr& contact;
  const QJsonObject& profile;
  const QString& name;
  bool notify;  // the account is the signed-in one
  // Runs a block of its own on the account's write queue.
  std::function<void(const std::function<void(database::Connection&)>&)> write;

  // The steps; each but the last answers whether it changed the contact in a way the views and
  // the receive servicer's caches must learn of.
  bool applyPhotoAndNickname() const;
  bool applyDefaultKey() const;
  bool applyStatus() const;
  void applyPQVersion() const;

  // One profile can post up to three times: for a nickname, for a bio and once at the end. A
  // contact without an id is posted as 0.
  void postUpdate() const {
    if (!notify) return;
    platform::NotificationCenter::defaultCenter().post(
        foundation::kContactDataUpdateNotification, QVariant(),
        {{QString::fromLatin1(Contact::kUpdateIDKey), QVariant::fromValue(contact->contactId().value_or(0))}});
  }
};

// Illegal alert, photo and nickname.
bool ProfileApply::applyPhotoAndNickname() const {
  bool changed = false;
  // Not compared with the stored value: a profile that carries this field is written and counts as
  // changed even when the alert is the same.
  if (const auto alert = foundation::integerExistForKey(profile, pkey::kIllegalAlert)) {
    contact->illegalAlert = *alert;
    write([&](database::Connection& db) { contact->updateIllegalAlertWithDB(db); });
    changed = true;
  }
  if (const QString photo = foundation::stringExistForKey(profile, pkey::kPhoto); !photo.isNull()) {
    // Stored "a1" and received "a1" are the same and the files stay. An empty stored key never
    // counts as the same, so receiving "" on top of "" is still a change.
    const bool same = !contact->photoKey.isEmpty() && contact->photoKey == photo;
    if (!same) {
      // Both removals need the old key, which the assignment below overwrites.
      if (!contact->photoKey.isEmpty()) DNMRMediaFileManager::instance().removeImageForKey(contact->photoKey);
      deleteProfilePhoto(*contact);
      changed = true;
    }
    contact->photoKey = photo;
    write([&](database::Connection& db) { contact->updatePhotoKeyWithDB(db); });
    // Follows the write on purpose. Dropped first, the old key could be read from the row by a
    // lookup in between and cached again.
    servicer.removePhotoKeyCacheByName(name);
  }
  if (const QString nickname = foundation::stringExistForKey(profile, pkey::kNickname);
      !nickname.isNull() && textDiffers(contact->displayName, nickname)) {
    contact->displayName = nickname;
    write([&](database::Connection& db) { contact->updateDisplayNameWithDB(db); });
    // A contact with an editDisplayName skips this early notification; the one at the end of
    // userProfile_HandleReceiveJson still comes, as changed is set.
    if (contact->editDisplayName.isEmpty()) postUpdate();
    servicer.removeDisplayNameCacheByName(name);
    changed = true;
  }
  return changed;
}

// Whether the contact has a default key, and when it was made.
bool ProfileApply::applyDefaultKey() const {
  bool changed = false;
  // A missing field leaves the flag alone, while an empty string means there is no key: ""
  // received with havePubKey true turns it to false. Bot accounts keep their flag whatever
  // arrives.
  if (const QString defaultKey = foundation::stringExistForKey(profile, pkey::kDefaultKey); !defaultKey.isNull()) {
    const bool haveKey = !defaultKey.isEmpty();
    if (haveKey != contact->havePubKey && !contact->isBotAccount()) {
      DLogInfo("%s accountName: %@ havekey: %d", "userProfile_HandleReceiveJson", name, haveKey ? 1 : 0);
      contact->havePubKey = haveKey;
      write([&](database::Connection& db) { contact->updateHavePubKeyWithDB(db); });
      changed = true;
    }
  }
  if (const auto createDate = foundation::integerExistForKey(profile, pkey::kCreateDate)) {
    // A different date makes the stored encodeHashID obsolete, so both columns are written in one
    // update. The check below then finds no id and does nothing.
    if (numberDiffers(contact->default_key_create_date, *createDate)) {
      contact->default_key_create_date = *createDate;
      contact->encodeHashID.reset();
      write([&](database::Connection& db) { contact->updateEncodeHashIDAndDefaultKeyCreateDateWithDB(db); });
      changed = true;
    }
    // A room key made before the contact's current default key is not used any more.
    if (contact->encodeHashID && *contact->encodeHashID != 0 && *contact->encodeHashID < *createDate) {
      // Reached when the date was already stored but the id is older: with a create date of 1000,
      // an id of 900 is cleared, while 1000 and 0 are kept.
      contact->encodeHashID.reset();
      write([&](database::Connection& db) { contact->updateEncdeHashIDWithDB(db); });
      changed = true;
    }
  }
  return changed;
}

// Bio, user id, bubble colour, deletion, official mark and friendship.
bool ProfileApply::applyStatus() const {
  bool changed = false;
  if (const QString bio = foundation::stringExistForKey(profile, pkey::kBio);
      !bio.isNull() && textDiffers(contact->status_message, bio)) {
    contact->status_message = bio;
    write([&](database::Connection& db) { contact->updateStatusMessageWithDB(db); });
    changed = true;
    // Sent at once for the bio, independent of the final notification that changed leads to.
    postUpdate();
  }
  if (const auto userId = foundation::integerExistForKey(profile, pkey::kUserId);
      userId && numberDiffers(contact->userId, *userId)) {
    contact->userId = *userId;
    write([&](database::Connection& db) { contact->updateUserIdWithDB(db); });
    changed = true;
  }
  if (const auto color = foundation::integerExistForKey(profile, pkey::kTextBubbleColor);
      color && numberDiffers(contact->textBubbleColor, *color)) {
    contact->textBubbleColor = *color;
    write([&](database::Connection& db) { contact->updateTextBubbleColorWithDB(db); });
    // This call drops the cached bubble colour along with the name; without it
    // getTextBubbleColorFromAccountName would go on answering the old colour while it is cached.
    servicer.removeDisplayNameCacheByName(name);
    changed = true;
  }
  // Works in both directions: a received 0 clears a deletion mark set earlier. An absent field
  // changes nothing.
  if (const QVariant isDelete = foundation::numberExistForKey(profile, pkey::kIsDelete); isDelete.isValid()) {
    if (isDelete.toBool() != contact->isDelete) {
      contact->isDelete = isDelete.toBool();
      write([&](database::Connection& db) { contact->updateIsDelete(db); });
      changed = true;
    }
  }
  if (const auto official = foundation::integerExistForKey(profile, pkey::kIsOfficial);
      official && numberDiffers(contact->official, *official)) {
    contact->official = *official;
    write([&](database::Connection& db) { contact->updateOfficialWithDB(db); });
    changed = true;
  }
  if (const auto status = foundation::integerExistForKey(profile, pkey::kContactStatus)) {
    // Keeps the low 32 bits before comparing, so 4294967297 becomes 1. Only 1 means friend; 0 or 2
    // gives isFriend false.
    const qint64 status32 = static_cast<qint32>(*status);
    const bool isFriend = status32 == 1;
    if (isFriend != contact->isFriend || status32 != contact->status) {
      contact->isFriend = isFriend;
      contact->status = status32;
      // Both columns are written in one block even if just one value moved, as from status 2 to 3
      // with isFriend false both times, so no other block on the queue runs between the two
      // updates.
      write([&](database::Connection& db) {
        contact->updateFriendWithDB(db);
        contact->updateStatusWithDB(db);
      });
      changed = true;
    }
  }
  return changed;
}

// The contact's post-quantum version; a new one drops the key version made with the old one.
void ProfileApply::applyPQVersion() const {
  if (const auto pqVersion = foundation::integerExistForKey(profile, pkey::kPqVersion)) {
    // Copied before the assignment, as the comparison below needs the old value. An absent version
    // differs from any received one, so the first version also sets pqKeyVersion to 0.
    const std::optional<qint64> before = contact->pqVersion;
    contact->pqVersion = *pqVersion;
    // Written whenever the field is present. This step reports no change, so a profile that brings
    // nothing but a new version causes neither a room cache removal nor a notification.
    write([&](database::Connection& db) { contact->updatePQVersionWithDB(db); });
    if (before != pqVersion) {
      contact->pqKeyVersion = 0;
      write([&](database::Connection& db) { contact->updatePQKeyVersionWithDB(db); });
    }
  }
}

}  // namespace

bool DNMRIMRetainMessageServicer::checkAccountNameIsValid(const QString& accountName) {
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9.@_-]+$"));
  if (accountName.isEmpty() || !allowed.match(accountName).hasMatch()) return false;
  if (accountName == kSystemName) return false;
  // The pattern above lets '@' through and this line refuses it: "a.b-1" is valid, "a@b" is not.
  return !accountName.contains(u'#') && !accountName.contains(u'@');
}

// Names that fail the check are dropped silently. The rest move to userProfileQueue_, because the
// pending list has no lock and is touched from that queue's tasks. The weak pointer keeps a
// waiting task from prolonging the servicer's life.
void DNMRIMRetainMessageServicer::getProfileFromServerByName(const QString& accountName) {
  if (!checkAccountNameIsValid(accountName)) return;
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  userProfileQueue_->async([weak, accountName] {
    if (const auto self = runningServicer(weak)) self->queueProfileFetch(accountName);
  });
}

void DNMRIMRetainMessageServicer::queueProfileFetch(const QString& accountName) {
  // An empty list means no flush is pending, so the first name starts the timer and later ones
  // join it. The delay counts from the first name, not the last. The check has to come before the
  // append, or no timer would ever start.
  if (keepCheckUserArray_.isEmpty()) {
    std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
    userProfileQueue_->after(std::chrono::milliseconds(kProfileBatchDelayMs), [weak] {
      if (const auto self = runningServicer(weak)) self->flushProfileBatch();
    });
  }
  // Duplicates are kept: a name queued twice within one delay is sent twice in the batch.
  keepCheckUserArray_.append(accountName);
}

void DNMRIMRetainMessageServicer::flushProfileBatch() {
  QStringList names;
  // Swapping empties the pending list, which is what lets the next queued name start a new timer.
  names.swap(keepCheckUserArray_);
  getProfileFromServerByNames(names);
}

void DNMRIMRetainMessageServicer::getProfileFromServerByNames(const QStringList& names, Done done) {
  // An empty list is answered as a failure too, so done does not tell it from a missing token or
  // user name.
  if (names.isEmpty() || token().isEmpty() || userName().isEmpty()) {
    finish(done, kLocalFailure);
    return;
  }
  if (names.size() < kProfileSplitThreshold) {
    sendProfileRequest(names, std::move(done));
    return;
  }
  QList<QStringList> chunks;
  // The last chunk holds what is left: were kProfileChunkSize 3, seven names would go out as 3, 3
  // and 1.
  for (qsizetype start = 0; start < names.size(); start += kProfileChunkSize)
    chunks.append(names.mid(start, kProfileChunkSize));
  // One answer for the whole list: success only when every request succeeded.
  struct Tally {
    // Atomic because replies may arrive on different threads; the callbacks share the tally, which
    // lives until the last of them is gone.
    std::atomic<int> left;
    std::atomic<qint64> result{kSuccess};
  };
  auto tally = std::make_shared<Tally>();
  // Set in full before the first request goes out. Counted up inside the loop, an early reply
  // could bring it to zero and report the whole list as finished.
  tally->left = static_cast<int>(chunks.size());
  for (const QStringList& chunk : chunks) {
    sendProfileRequest(chunk, [tally, done](qint64 result) {
      if (result != kSuccess) {
        qint64 expected = kSuccess;
        // Stores the first failure only: if 5 and then 7 come in, result is no longer kSuccess at
        // the second exchange and 5 stays.
        tally->result.compare_exchange_strong(expected, result);
      }
      // fetch_sub answers the value before the subtraction, so the reply that sees 1 is the last,
      // and done is called once. The failure is stored before the count goes down, so the last
      // reply sees it.
      if (tally->left.fetch_sub(1) == 1) finish(done, tally->result.load());
    });
  }
}

void DNMRIMRetainMessageServicer::sendProfileRequest(const QStringList& names, Done done) {
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  api::ProfileCalls::instance().batchGetProfileByName(
      QString::number(user_id()), userName(), token(), names,
      [weak, done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error) {
          // Not asked again: the next message of the account queues it anew.
          DLogError("batchGetProfileByName error %@", errorText(*error));
          finish(done, error->code);
          return;
        }
        const auto self = runningServicer(weak);
        // The profiles are discarded when the servicer has stopped meanwhile, yet done is still
        // called, as a tally may be waiting for it.
        if (!self) {
          finish(done, kServicerGone);
          return;
        }
        const QJsonObject reply = data.object();
        // A reply without a "data" array gives an empty loop; entries that are not objects are
        // passed over and the others still applied.
        for (const QJsonValue& entry : reply.value(pkey::kData).toArray()) {
          if (entry.isObject()) self->userProfile_HandleReceiveJson(entry.toObject());
        }
        // Comes after the loop, so each usable entry has been handled by the time done is called.
        finish(done, resultOf(data, error));
      });
}

void DNMRIMRetainMessageServicer::userProfile_HandleReceiveJson(const QJsonObject& profile) {
  const QString name = foundation::stringExistForKey(profile, pkey::kUserName);
  // Without a user name there is no row to look for; a caller that knows the name uses the
  // overload below.
  if (name.isNull()) return;
  userProfile_HandleReceiveJson(profile, name);
}

void DNMRIMRetainMessageServicer::userProfile_HandleReceiveJson(const QJsonObject& profile, const QString& name) {
  if (profile.isEmpty()) return;
  const QString account = userName();
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
  if (!pool) return;
  ContactPtr contact;
  pool->inDatabase([&](database::Connection& db) { contact = Contact::readByAccountName(name, db); });
  // Profiles never make contacts.
  if (!contact) return;

  const ProfileApply at{
      *this,
      contact,
      profile,
      name,
      needUIUpdate(),
      [&account](const std::function<void(database::Connection&)>& block) { retained::inDatabase(account, block); }};
  bool changed = at.applyPhotoAndNickname();
  // The step stands left of || so that it runs even when changed is already true; the other way
  // round, a new photo would keep the key and status steps from running.
  changed = at.applyDefaultKey() || changed;
  changed = at.applyStatus() || changed;
  at.applyPQVersion();

  if (!changed) return;
  ChatRoomPtr room;
  // Done after the writes, so that a room loaded anew once its cache entry is gone finds the
  // updated contact. An account without a one-to-one room skips the removal but still gets the
  // notification.
  pool->inDatabase([&](database::Connection& db) { room = ChatRoom::readByAccountName(name, kOneToOneRoomType, db); });
  if (room) {
    if (const auto receiver = receiveServicer(account)) receiver->removeChatroomCache(room->chatRoomId());
  }
  at.postUpdate();
}
