// The chat view base's thumbnails, contacts of senders and post authors, posts that messages
// name, and the quick-unsend rule every chat kind shares.
#include "ui/chat/BaseMessagePostsAndContacts.h"

#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageRules.h"

namespace {

// A scheduled message the server sent at its time.
constexpr int kScheduledFromDevice = 3;
// Calls, group notices, recalls, system notices, post notices and comments, kanban notices and
// removed messages are never taken back.
const chatrules::Kinds kNotQuickUnsendable = {1, 4, 101, 130, 300, 400, 700, 702, 900, 901, 902, 903, 904};

// The service's answer for a post that is gone or not the reader's to see.
constexpr qint64 kStatusPostMissing = 800;
const QString kPostMissingKey = QStringLiteral("Unable to find this post.");

QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

void postAlert(const QString& message) {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("msg"), message}});
}

}  // namespace

// Valid because the controller derives from this class; the protected constructor keeps other code
// from creating it alone.
BaseMessageViewController& BaseMessagePostsAndContacts::view() {
  return static_cast<BaseMessageViewController&>(*this);
}

const BaseMessageViewController& BaseMessagePostsAndContacts::view() const {
  return static_cast<const BaseMessageViewController&>(*this);
}

// ---- Thumbnails ----

void BaseMessagePostsAndContacts::setThumbImageToCache(const QImage& image, const QString& key) {
  if (image.isNull() || key.isEmpty()) return;
  DNMRMediaFileManager::instance().storeImage(image, key);
}

QImage BaseMessagePostsAndContacts::getImageFromThumbCache(const QString& key) const {
  if (key.isEmpty()) return QImage();
  return DNMRMediaFileManager::instance().imageFromCacheForKey(key);
}

// ---- Contacts ----

std::optional<std::shared_ptr<Contact>> BaseMessagePostsAndContacts::getContact(const QString& accountName,
                                                                                std::optional<qint64> creatorID,
                                                                                ContactCompletion completion) {
  // An optional holding a null contact is a final answer, while nullopt means that completion will
  // answer later. Whenever this method answers at once, it leaves completion uncalled.
  if (accountName.isEmpty()) return std::shared_ptr<Contact>();
  BaseMessageViewController& base = view();
  // The page's reads keep a name that is not stored as none: that is no answer here.
  if (std::shared_ptr<Contact>* cached = base.contactCache().object(accountName); cached && *cached) return *cached;
  LoginManager& login = LoginManager::instance();
  const QString own = login.loginAccountName();
  if (!own.isEmpty() && accountName == own) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = own;
    contact->displayName = login.loginDisplayName();
    contact->setSearchKey(contact->displayName);
    contact->photoKey = login.loginPhotoKey();
    if (const qint64 userId = login.user_id(); userId >= 0) contact->userId = userId;
    base.contactCache().insert(accountName, new std::shared_ptr<Contact>(contact));
    return contact;
  }
  // Must be read before the next line, whose operator[] creates the entry. With two requests for
  // one name, the first finds no entry, adds one and starts the read; the second finds it, joins
  // the list and returns. Only the first caller's creatorID reaches the database.
  const bool running = pendingContacts_.contains(accountName);
  pendingContacts_[accountName].append(std::move(completion));
  if (running) return std::nullopt;
  QPointer<BaseMessageViewController> weakView(&base);
  platform::DispatchQueue::global()->async([weakView, accountName, creatorID, own] {
    std::shared_ptr<Contact> found;
    // Without a database queue found stays null, yet the answer is still posted below; otherwise
    // the name would stay pending and later requests would wait on a read that has ended.
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(own)) {
      // The block fills a local by reference, so this relies on inDatabase returning only after
      // the block has run.
      queue->inDatabase([&](database::Connection& db) {
        Contact::autoAddContact(accountName, creatorID, db);
        found = Contact::readByAccountName(accountName, db);
      });
    }
    platform::DispatchQueue::main()->async([weakView, accountName, found] {
      if (weakView) static_cast<BaseMessagePostsAndContacts*>(weakView.data())->contactArrived(accountName, found);
    });
  });
  return std::nullopt;
}

void BaseMessagePostsAndContacts::contactArrived(const QString& accountName, const std::shared_ptr<Contact>& contact) {
  // Cached before the callbacks run, so one that asks for the name again can be answered at once.
  // A null contact is not cached, and the next request reads again.
  if (contact) view().contactCache().insert(accountName, new std::shared_ptr<Contact>(contact));
  // Taken out of the table first: a callback may call getContact and change the table, and after a
  // null answer it must start a new read, not join this finished one.
  const QList<ContactCompletion> waiting = pendingContacts_.take(accountName);
  for (const ContactCompletion& completion : waiting)
    if (completion) completion(contact);
}

// ---- Posts ----

void BaseMessagePostsAndContacts::openPostDetailVC(qint64 noteId) {
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  if (!servicer) return;
  if (const posts::PostPtr cached = servicer->getPostByCache(noteId)) {
    if (BaseMessageViewControllerDelegate* delegate = view().delegate())
      delegate->didPostOpen(QVariant::fromValue(cached), &view());
    return;
  }
  QPointer<BaseMessageViewController> weakView(&view());
  // The callback keeps the servicer that made the request, so the post goes into that servicer's
  // cache even if current() would return another one by then.
  servicer->fetchPost(noteId, [weakView, servicer](const DNMRPostServicer::Fetched& fetched) {
    if (weakView) static_cast<BaseMessagePostsAndContacts*>(weakView.data())->postFetched(*servicer, fetched);
  });
}

void BaseMessagePostsAndContacts::postFetched(DNMRPostServicer& servicer, const DNMRPostServicer::Fetched& fetched) {
  // The checks run in order: error code, post, then status. A reply with none of the three shows
  // nothing.
  if (fetched.errorCode) {
    const qint64 code = *fetched.errorCode;
    if (code == -1009) {
      postAlert(text("msg_no_network"));
    } else if (code == -599 || code == -1001 || code == -1005) {
      // These three codes share the timeout text; a code not named here, say -1004, shows the
      // general text followed by (-1004).
      postAlert(text("msg_timeout"));
    } else {
      postAlert(platform::stringWithFormat("%@ (%d)", text("msg_unknown_error"), code));
    }
    return;
  }
  if (const posts::PostPtr post = fetched.post) {
    servicer.setPostToCache(post);
    // The window opening it takes it as it is; what it did not take goes.
    servicer.keepFetchedForOpening(post);
    if (BaseMessageViewControllerDelegate* delegate = view().delegate())
      delegate->didPostOpen(QVariant::fromValue(post), &view());
    // Runs after the delegate returns, and also when there is no delegate, so a fresh copy nobody
    // read is not left for a later opening.
    servicer.takeFetchedForOpening(post->noteID);
    return;
  }
  if (!fetched.status) return;
  if (*fetched.status == kStatusPostMissing) {
    postAlert(foundation::localized(kPostMissingKey));
    return;
  }
  postAlert(platform::stringWithFormat("%@ (%d)", text("msg_unknown_error"), *fetched.status));
}

// ---- Quick unsend ----

bool BaseMessagePostsAndContacts::canQuickUnsend(const IMMessageUIModel& row) const {
  if (!row.tag) return false;
  return canQuickUnsend(*row.tag, LoginManager::instance().loginAccountName(),
                        FeatureControl::instance().disableDeleteForAll());
}

bool BaseMessagePostsAndContacts::canQuickUnsend(const MessageProtocol& record, const QString& loginAccountName,
                                                 bool deleteForAllOff) {
  if (deleteForAllOff) return false;
  // The empty test matters when there is no account name: an empty sender would then equal it and
  // pass as the user's own.
  if (record.sender.isEmpty() || record.sender != loginAccountName) return false;
  // Comes before the kind and id checks, so the user's own record with device 3 is accepted even
  // with kind 702 and no global id.
  if (record.fromDevice == kScheduledFromDevice) return true;
  // A missing type reads as -1, which is not in the list, so such a record is decided by its
  // global id.
  if (chatrules::oneOf(record.messageType.value_or(-1), kNotQuickUnsendable)) return false;
  return record.global_id.has_value();
}
