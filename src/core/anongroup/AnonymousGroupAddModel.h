#pragma once
// The service object behind the windows of anonymous groups: creates one (photos uploaded first,
// a fresh group key wrapped with the service's group public key), joins one from a scanned code,
// edits the own nickname and photo and the group's title, photo, introduction and background,
// sets the delete time and the permission bits, renews the join token, makes admins, and builds
// and sends the invitation link. Several edits serve ordinary groups as well, chosen by the
// group's type.
//
// Made and used on the GUI thread. Replies come back on background queues; the model is reached
// from them only through a weak reference, so a reply after the model is gone does nothing.
// Loading, errors, the callbacks and the completions reach the owner on the GUI thread, and the
// record in groupInfo is changed only there. Database writes never run on the GUI thread.
//
// Files: AnonymousGroupAddModel.cpp (upload, link), AnonymousGroupAddModelJoin.cpp (creating,
// joining), AnonymousGroupAddModelEdits.cpp (edits of the profile and the group),
// AnonymousGroupAddModelAdmin.cpp (delete time, permission bits, join token, admins).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"

class Contact;
class GroupInfo;
using ContactPtr = std::shared_ptr<Contact>;
using GroupInfoPtr = std::shared_ptr<GroupInfo>;

namespace anongroup {

// Roles of the files to upload.
extern const QString kUserPhotoData;
extern const QString kRoomPhotoData;
extern const QString kBackgroundPhotoData;
extern const QString kImageData;

// One file to upload and, once its upload ended, its outcome.
struct UploadItem {
  QByteArray data;
  QString oriKey;                // the file's role (one of the k...Data names)
  std::optional<qint64> status;  // set when the upload ended: 1 stored, else the HTTP status (0 none)
  QString key;                   // the storage key, set only when stored
};

// The storage key of the item of this role; a null text when there is none.
QString keyForRole(const QList<UploadItem>& items, const QString& oriKey);

// Bit of the permission bits that opens joining by invitation link and QR code.
constexpr qint64 kQRCodeInviteBit = 16;
// Delete times below this many seconds are sent as -1 at creation.
constexpr qint64 kMinimumSurvivalSeconds = 1800;
// Position sent when making members and bots admins.
constexpr int kAdminPosition = 9;

// Statuses with texts of their own.
constexpr qint64 kStatusNicknameTaken = 38;
constexpr qint64 kStatusCannotJoin = 57;
constexpr qint64 kStatusTooManyAdmins = 57;
constexpr qint64 kStatusNoPermission = 31;

}  // namespace anongroup

class AnonymousGroupAddModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using Completion = std::function<void(bool success)>;  // called only on success, with true
  using UploadCompletion = std::function<void(const QList<anongroup::UploadItem>& items)>;

  explicit AnonymousGroupAddModel(QObject* parent = nullptr);
  ~AnonymousGroupAddModel() override;

  // The group the edits and the invitation link act on; the live record shared with the owner.
  GroupInfoPtr groupInfo;

  // Whether joining by link and QR code is open: the bit of groupInfo's permission bits. The
  // setter stores a value nothing reads.
  bool qrCodeInvite() const;
  void setQrCodeInvite(bool value) { qrCodeInviteStored_ = value; }

  std::function<void()> createSuccess;
  std::function<void()> editMessageSurvivalTimeSuccess;
  std::function<void()> updateGroupBGSuccess;
  std::function<void()> updateAdminLevel;  // after every permission-bits reply, success or not
  std::function<void()> updateIntroductionSuccess;

  // ---- Creating and joining ----
  // Photos are null when not given; `classification` is accepted and not sent.
  void createGroup(const QString& title, const QString& introduction, qint64 sendDeleteTime, const QString& nickname,
                   const QByteArray& userPhotoData, const QByteArray& roomPhotoData,
                   const QByteArray& backgroundPhotoData, const QVariant& classification);
  // `introduction`, `classification` and `groupId` are accepted and not used.
  void joinGroup(const QString& title, const QString& introduction, const QString& groupPhotoKey,
                 const QString& nickname, const QByteArray& userPhotoData, const QVariant& classification,
                 const QVariant& groupId, const QString& qrCodeToken, Completion completion);

  // Uploads every item at once after one presign request; `completion` gets the list (in the
  // given order, each with its key) only when all were stored.
  void uploadFile(const QList<anongroup::UploadItem>& items, UploadCompletion completion);

  // ---- Invitation link ----
  // The invitation text with the short link on the GUI thread; an empty text when the group has
  // no join token or the short link cannot be made.
  void getGroupLinkWithCallback(std::function<void(const QString& link)> callback);
  // What the group's QR code carries for a join token: the detect-page link of the invitation
  // payload, of which the invitation link is the short form; null when no link can be built.
  static QString groupQRCodeString(const QString& qrCodeToken);
  // Sends the invitation text to each contact and group; nothing when there is no link.
  void sendGroupLinkToSelectedContacts(const QList<ContactPtr>& contacts, const QList<GroupInfoPtr>& groups);

  // ---- Edits ----
  void editProfile(const QString& nickname, const QByteArray& userPhotoData, bool isDeletePhoto, Completion completion);
  // Without bytes nothing happens at all.
  void editProfilePhotoData(const QByteArray& userPhotoData, Completion completion);
  // `title` null leaves the name; the photo of an ordinary group goes through the sign-in manager.
  void editGroupProfile(const QString& title, const QByteArray& roomPhotoData, bool isDeletePhoto,
                        Completion completion);
  // A null text is no edit; an empty one clears the introduction (on the service and in the row).
  void updateGroupIntroduction(const QString& introduction);
  void updateGroupBG(const QImage& image);
  void deleteGroupBG();
  void writeMessageSurvivalTime(std::optional<qint64> seconds);
  void writeAdminLevel(std::optional<qint64> adminLevel);
  void doUpdateQRcodeLink();
  void setAdmins(const QList<ContactPtr>& contacts, Completion completion);
  // Local corrections of the bot and member lists (the entry moves to the end of its list).
  void updateLocaGroupInfoWithlBotName(const QString& botName, qint64 position);
  void updateLocaGroupInfoWithlUser(qint64 userId, qint64 position);

  // The texts of the invitation link (interface-text keys).
  static constexpr const char* kInstallTitleKey = "Download Brisvane";
  static constexpr const char* kAddTitleKey = "Open Brisvane and join the group";
  static constexpr const char* kInviteTextKey = "Invite you to join Brisvane group";

 private:
  bool qrCodeInviteStored_ = false;
};
