// Edits of the own profile in an anonymous group and of a group's title, photo, introduction and
// background.
#include <QPointer>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/anongroup/AnonymousGroupSupport.h"
#include "core/api/calls/ChatroomCalls.h"
#include "core/api/calls/FileServerCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

using anongroup::UploadItem;

namespace {

using Self = QPointer<AnonymousGroupAddModel>;

// Shown only for a rejected nickname in editProfile; the other edits show their statuses in the
// general way.
const QString kNicknameTakenKey = QStringLiteral("This nickname is already taken");
// Size type of a background picture: the longer side at most 2,560 points.
constexpr int kBackgroundSizeType = 0;

// What a reply of an edit said, read on the queue it came on.
struct Outcome {
  std::optional<platform::Error> error;
  std::optional<qint64> status;
};

// Reads the status on the reply's queue and runs the handler on the GUI thread. The handlers below
// rely on this when they test the weak reference and change the record without a lock.
api::DataCompletion onMain(std::function<void(const Outcome&)> handle) {
  return [handle](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
    const Outcome outcome{error, anongroup::statusOf(data)};
    platform::DispatchQueue::main()->async([handle, outcome] { handle(outcome); });
  };
}

// Loading off and the failure shown; true when the reply was a success.
bool settle(const Self& self, const Outcome& outcome, const QString& ownText = {}, qint64 ownStatus = -1) {
  // Comes first, so loading is off on every path, before an error is shown or a completion runs.
  // The model is used without a check here, so callers must test the reference before calling.
  self->notifyDataLoading(false);
  if (outcome.error) {
    self->showErrorWithErrorObject(*outcome.error);
    return false;
  }
  if (outcome.status == 1) return true;
  // The own text needs both a given text and the matching status. In editProfile status 38 shows
  // the nickname text; in an edit that passes no text the same 38 goes to the general error
  // display as a number.
  if (!ownText.isNull() && outcome.status == ownStatus)
    self->showError(foundation::localized(ownText));
  else
    self->showErrorWithErrorObject(QVariant::fromValue(outcome.status.value_or(0)));
  return false;
}

// Uploads the bytes as one file of this role and hands its key on, on the GUI thread; without
// bytes the key is null at once.
void withUploadedKey(AnonymousGroupAddModel* model, const QByteArray& data, const QString& role,
                     std::function<void(const QString& key)> next) {
  // Runs the next step inside this call. The null key means "leave the photo as it is", unlike the
  // empty text, which the callers send to remove one.
  if (data.isEmpty()) {
    next(QString());
    return;
  }
  // The next step runs only if the file was stored. After a failed upload uploadFile has already
  // shown the error and turned loading off, so the edit simply ends here.
  model->uploadFile({{data, role, std::nullopt, QString()}}, [next, role](const QList<UploadItem>& done) {
    const QString key = anongroup::keyForRole(done, role);
    // The upload's completion runs on the queue of its reply, so the next step, which touches the
    // model, is moved to the GUI thread.
    platform::DispatchQueue::main()->async([next, key] { next(key); });
  });
}

}  // namespace

// ---- Own profile ----

void AnonymousGroupAddModel::editProfile(const QString& nickname, const QByteArray& userPhotoData, bool isDeletePhoto,
                                         Completion completion) {
  if (!groupInfo || !groupInfo->groupId) return;
  // Record and session are fixed at the start. An upload may take a while, and the edit must still
  // go to the group and account it was begun for.
  const GroupInfoPtr group = groupInfo;
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  // Shared by all three cases: removing the photo (empty key), a new photo (its storage key) and a
  // change of the nickname alone (null key).
  auto send = [self, group, session, nickname, completion](const QString& photoKey) {
    if (!self) return;
    // Needed even after an upload has turned loading on, because without a new photo there was no
    // upload to do so.
    self->notifyDataLoading(true);
    api::ChatroomCalls::instance().anonymousChatRoom_editProfile(
        session.accountName, session.token, *group->groupId, photoKey, nickname,
        onMain([self, group, session, completion](const Outcome& outcome) {
          if (!self || !settle(self, outcome, kNicknameTakenKey, anongroup::kStatusNicknameTaken)) return;
          // The record is not changed by hand here; the new nickname and photo reach it through
          // the two reloads.
          anongroup::reloadGroup(session.accountName, group);
          anongroup::reloadMembers(session.accountName, group);
          if (completion) completion(true);
        }));
  };
  // Removing takes precedence: bytes given along with the flag are not uploaded.
  if (isDeletePhoto) {
    send(QStringLiteral(""));
    return;
  }
  withUploadedKey(this, userPhotoData, anongroup::kUserPhotoData, send);
}

void AnonymousGroupAddModel::editProfilePhotoData(const QByteArray& userPhotoData, Completion completion) {
  // Without this check, empty bytes would pass through withUploadedKey as a null key and send an
  // edit that changes nothing.
  if (userPhotoData.isEmpty() || !groupInfo || !groupInfo->groupId) return;
  const GroupInfoPtr group = groupInfo;
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  withUploadedKey(this, userPhotoData, anongroup::kUserPhotoData,
                  [self, group, session, completion](const QString& photoKey) {
                    if (!self) return;
                    self->notifyDataLoading(true);
                    api::ChatroomCalls::instance().anonymousChatRoom_editProfile(
                        session.accountName, session.token, *group->groupId, photoKey, QString(),
                        onMain([self, group, session, completion](const Outcome& outcome) {
                          if (!self || !settle(self, outcome)) return;
                          anongroup::reloadGroup(session.accountName, group);
                          anongroup::reloadMembers(session.accountName, group);
                          if (completion) completion(true);
                        }));
                  });
}

// ---- Group title and photo ----

void AnonymousGroupAddModel::editGroupProfile(const QString& title, const QByteArray& roomPhotoData, bool isDeletePhoto,
                                              Completion completion) {
  if (!groupInfo || !groupInfo->groupId) return;
  const GroupInfoPtr group = groupInfo;
  // Decides the route: an anonymous group takes the storage key of an uploaded file in its
  // settings, an ordinary one has its own calls for storing and deleting the photo.
  const bool anonymous = group->type.value_or(0) == 1;
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  // The common end of every route. A null title must not reach the record, or an edit of the photo
  // alone would blank the group's name.
  auto done = [self, group, session, title, completion](const Outcome& outcome) {
    if (!self || !settle(self, outcome)) return;
    if (!title.isNull()) group->groupName = title;
    anongroup::reloadGroup(session.accountName, group);
    if (completion) completion(true);
  };
  // Sends photo and title in one request, where null means unchanged. With the title "Team" and no
  // bytes the photo key is null, and only the name changes.
  auto sendSetting = [self, group, session, title, done](const QString& roomPhoto) {
    if (!self) return;
    self->notifyDataLoading(true);
    api::ChatroomCalls::instance().anonymousChatRoom_editGroupSetting(session.accountName, session.token,
                                                                      *group->groupId, roomPhoto, title, QString(),
                                                                      QString(), QVariant(), onMain(done));
  };
  if (isDeletePhoto) {
    // An anonymous group's photo is removed by setting its key to the empty text.
    if (anonymous) {
      sendSetting(QStringLiteral(""));
    } else {
      notifyDataLoading(true);
      api::FileServerCalls::instance().deleteChatRoomPhotoWithChatRoomID(*group->groupId, session.accountName,
                                                                         session.token, false, onMain(done));
    }
    return;
  }
  if (anonymous) {
    // Also the way for a new title without a photo: with no bytes it goes straight to the settings
    // request.
    withUploadedKey(this, roomPhotoData, anongroup::kRoomPhotoData, sendSetting);
    return;
  }
  // An ordinary group's photo goes to the file server; its name is changed elsewhere.
  if (roomPhotoData.isEmpty()) return;
  // Turned on only after the check for bytes, since the early return has no reply that would turn
  // it off again.
  notifyDataLoading(true);
  LoginManager::instance().uploadChatRoomPhoto(roomPhotoData, true, *group->groupId, onMain(done));
}

// ---- Introduction and background ----

void AnonymousGroupAddModel::updateGroupIntroduction(const QString& introduction) {
  // An empty text clears the introduction; only a missing one is no edit.
  if (introduction.isNull() || !groupInfo || !groupInfo->groupId) return;
  const GroupInfoPtr group = groupInfo;
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  notifyDataLoading(true);
  // The null texts leave photo, title and background alone; only the introduction is changed.
  api::ChatroomCalls::instance().anonymousChatRoom_editGroupSetting(
      session.accountName, session.token, *group->groupId, QString(), QString(), introduction, QString(), QVariant(),
      onMain([self, group, session, introduction](const Outcome& outcome) {
        if (!self || !settle(self, outcome)) return;
        // Set only after the service has accepted the text, so a refused edit leaves the old
        // introduction in the record.
        group->introduction = introduction;
        // The reload finds the record already equal to the service and writes nothing: the row is
        // written here.
        const auto row = std::make_shared<GroupInfo>(*group);
        // The reload and the success callback wait for the write, so an owner that reads the row
        // in the callback finds the new text. The reload is done even if the model is gone by
        // then, as it needs only the captured group and account.
        anongroup::writeInDatabase(
            session.accountName, [row](database::Connection& db) { row->updateIntroductionWithDB(db); },
            [self, group, session] {
              anongroup::reloadGroup(session.accountName, group);
              if (self && self->updateIntroductionSuccess) self->updateIntroductionSuccess();
            });
      }));
}

namespace {

// The last step of both setting and removing a background: a storage key sets it, the empty text
// removes it. Both report through updateGroupBGSuccess, and the record gets its new value from the
// reload. The group must have an id, which the callers check.
void sendBackground(const Self& self, const GroupInfoPtr& group, const anongroup::Session& session,
                    const QString& backgroundKey) {
  api::ChatroomCalls::instance().anonymousChatRoom_editGroupSetting(
      session.accountName, session.token, *group->groupId, QString(), QString(), QString(), backgroundKey, QVariant(),
      onMain([self, group, session](const Outcome& outcome) {
        if (!self || !settle(self, outcome)) return;
        anongroup::reloadGroup(session.accountName, group);
        if (self->updateGroupBGSuccess) self->updateGroupBGSuccess();
      }));
}

}  // namespace

void AnonymousGroupAddModel::updateGroupBG(const QImage& image) {
  if (image.isNull() || !groupInfo || !groupInfo->groupId) return;
  // Scaling and encoding happen within this call, before the upload starts, so nothing is sent and
  // loading is not turned on if they fail.
  const std::optional<QByteArray> jpeg = DNMRMediaFileManager::compressAndResizeImage(image, kBackgroundSizeType);
  // A picture that cannot be encoded has nothing to upload.
  if (!jpeg || jpeg->isEmpty()) return;
  const GroupInfoPtr group = groupInfo;
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  withUploadedKey(this, *jpeg, anongroup::kImageData, [self, group, session](const QString& key) {
    if (!self) return;
    // sendBackground does not turn loading on itself, but its reply turns it off.
    self->notifyDataLoading(true);
    sendBackground(self, group, session, key);
  });
}

void AnonymousGroupAddModel::deleteGroupBG() {
  if (!groupInfo || !groupInfo->groupId) return;
  // The text must be empty and not null: a null one would leave the background as it is.
  sendBackground(Self(this), groupInfo, anongroup::currentSession(), QStringLiteral(""));
}
