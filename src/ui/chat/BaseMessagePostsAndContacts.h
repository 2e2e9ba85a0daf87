#pragma once
// The chat view base's thumbnails, the contacts of senders and post authors, the posts that
// messages name, and the shared quick-unsend rule. The base inherits it, so callers name all of
// it through BaseMessageViewController. GUI thread only.
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/DNMRPostServicer.h"

class BaseMessageViewController;
class Contact;
class IMMessageUIModel;
class MessageProtocol;

class BaseMessagePostsAndContacts {
 public:
  // --- Thumbnails: the media file manager's memory image cache (bounded, shared by all views) ---
  // Nothing without an image or a key.
  void setThumbImageToCache(const QImage& image, const QString& key);
  // A null image when nothing is cached under the key.
  QImage getImageFromThumbCache(const QString& key) const;

  // --- Contacts of senders and post authors ---
  using ContactCompletion = std::function<void(const std::shared_ptr<Contact>& contact)>;
  // Answered at once: null for an empty name; the contact the view's cache holds; for the
  // signed-in account a new contact made from the sign-in (the database is not touched). Else
  // nullopt, and off the GUI thread the account is added on the account's read-write queue as a
  // non-friend contact with `creatorID` (a stored contact stays as it is) and read back; the
  // found contact is cached and `completion` gets it (null when none could be stored) on the GUI
  // thread while the view lives. Lookups of one name while its read runs share that read.
  std::optional<std::shared_ptr<Contact>> getContact(const QString& accountName, std::optional<qint64> creatorID,
                                                     ContactCompletion completion);

  // --- Posts that messages name ---
  // The signed-in account's cached post, else the post fetched through the post servicer (then
  // cached, and handed to the window as fresh: it reads it once); the main window opens it (the
  // delegate's didPostOpen). A failure is shown by posting "MainVCPopupNormalAlert" {"msg": text}.
  // Nothing happens once the view has gone.
  void openPostDetailVC(qint64 noteId);

  // --- Quick unsend: the rule every chat kind shares (the kinds add their own first) ---
  // For the row's record; false without one.
  bool canQuickUnsend(const IMMessageUIModel& row) const;
  // In order: the edition's switch off delete for everyone: no; a sender other than the
  // signed-in account: no; a scheduled message the server sent (device 3): yes; call records,
  // group, post and kanban notices and removed messages: no; else yes once the server took it
  // (a global id).
  static bool canQuickUnsend(const MessageProtocol& record, const QString& loginAccountName, bool deleteForAllOff);

 protected:
  BaseMessagePostsAndContacts() = default;
  ~BaseMessagePostsAndContacts() = default;

 private:
  BaseMessageViewController& view();
  const BaseMessageViewController& view() const;
  void contactArrived(const QString& accountName, const std::shared_ptr<Contact>& contact);
  // The answer of a fetch: the post, or why none came.
  void postFetched(DNMRPostServicer& servicer, const DNMRPostServicer::Fetched& fetched);

  QHash<QString, QList<ContactCompletion>> pendingContacts_;
};
