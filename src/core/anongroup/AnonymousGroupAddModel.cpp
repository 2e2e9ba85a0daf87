// The model's data, the shared photo upload and the invitation link.
#include "core/anongroup/AnonymousGroupAddModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <mutex>

#include "core/anongroup/AnonymousGroupSupport.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/FileServerCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/contacts/QRCodeManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

using anongroup::UploadItem;

namespace anongroup {

QString keyForRole(const QList<UploadItem>& items, const QString& oriKey) {
  // The first match wins. An item of the right role whose upload failed still has an empty key, so
  // it is passed over and the caller gets the null text, the same as when the role was not in the
  // list.
  for (const UploadItem& item : items)
    if (item.oriKey == oriKey && !item.key.isEmpty()) return item.key;
  return QString();
}

}  // namespace anongroup

namespace {

// Sent with the presign request for every upload, whatever the role of the files.
const QString kUploadFolder = QStringLiteral("file");
// Shown as it stands.
const QString kUploadFailText = QStringLiteral("Upload fail");

// One upload run: its items, changed only under the lock, and whether it has ended.
struct UploadRun {
  // Several uploads of one run can answer at the same time on background queues, so both the items
  // and the end flag are guarded by it.
  std::mutex mutex;
  // Kept in the order given to uploadFile; an upload finds its item by index, so nothing may be
  // inserted, removed or sorted during the run.
  QList<UploadItem> items;
  // Set once, when the last item has its status; a later answer then returns before it can report
  // the outcome a second time.
  bool ended = false;
};

// Orders names without regard to case, and falls back to the exact comparison when two differ only
// in case, so the order is fully determined. For example "Policy" and "key" come out as "key",
// "Policy", while "key" and "Key" come out as "Key", "key".
QStringList sortedFieldNames(const QJsonObject& fields) {
  QStringList names = fields.keys();
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  return names;
}

// Turns the signed fields of one presign entry into form parts. Texts go as UTF-8 and numbers as
// whole decimals, with 0 for one that does not fit 64 bits; a field of another JSON type is left
// out. The file part has to stay last, because S3 ignores form fields that follow it.
QList<api::UploadPart> formParts(const QJsonObject& fields, const QByteArray& data) {
  QList<api::UploadPart> parts;
  for (const QString& name : sortedFieldNames(fields)) {
    const QJsonValue value = fields.value(name);
    if (value.isString())
      parts.append({name, QString(), QString(), value.toString().toUtf8()});
    else if (value.isDouble())
      parts.append(
          {name, QString(), QString(), QByteArray::number(platform::checkedInt64(value.toDouble()).value_or(0))});
  }
  // No file name and no content type: the storage takes the bytes as they are.
  parts.append({QStringLiteral("file"), QString(), QString(), data});
  return parts;
}

QString presignErrorText(const platform::Error& error) {
  return DNMRBaseModel::getErrorMsgWithObj(error);
}

}  // namespace

AnonymousGroupAddModel::AnonymousGroupAddModel(QObject* parent) : DNMRBaseModel(parent) {}
AnonymousGroupAddModel::~AnonymousGroupAddModel() = default;

// Tests one bit and ignores the rest: a level of 24 (16 + 8) is open, a level of 15 is not.
// Without a group the answer is no.
bool AnonymousGroupAddModel::qrCodeInvite() const {
  return groupInfo && (groupInfo->member_admin_level & anongroup::kQRCodeInviteBit) != 0;
}

// ---- Upload ----

void AnonymousGroupAddModel::uploadFile(const QList<UploadItem>& items, UploadCompletion completion) {
  // Stays on when every file is stored: the completion is expected to go on with its own request,
  // whose reply turns it off. The failure paths below turn it off themselves.
  notifyDataLoading(true);
  const anongroup::Session session = anongroup::currentSession();
  QPointer<AnonymousGroupAddModel> self(this);
  // One request asks for as many forms as there are items. The reply's entries belong to the items
  // by position.
  api::FileServerCalls::instance().file_getPresignLinkWithFolder(
      kUploadFolder, session.userIdText(), session.token, items.size(),
      [self, items, completion](const api::ReplyData& data, const api::HttpResponse&,
                                const std::optional<platform::Error>& error) {
        // The reply may arrive after the owner closed the window and the model with it; neither
        // the error nor the completion is delivered then.
        if (!self) return;
        if (error) {
          self->showError(presignErrorText(*error));
          self->notifyDataLoading(false);
          return;
        }
        const std::optional<qint64> status = anongroup::statusOf(data);
        // A missing status counts as 0 and so as a failure, and the text then ends in "(0)".
        if (status.value_or(0) != 1) {
          self->showError(platform::stringWithFormat("%@ (%d)",
                                                     foundation::localized(foundation::textkey::kUnknownError),
                                                     static_cast<int>(status.value_or(0))));
          self->notifyDataLoading(false);
          return;
        }
        const QJsonArray entries = data.object().value(QStringLiteral("data")).toArray();
        // Shared by the callbacks of all uploads, so the run lives until the last of them has been
        // released, even if the model goes first.
        auto run = std::make_shared<UploadRun>();
        run->items = items;
        // Called once per item when its upload ended; the last one ends the run.
        auto answered = [self, run, completion](qsizetype index, int httpStatus, const QString& formKey) {
          // Filled under the lock and used after it is released, so that the completion and the
          // error display never run while the lock is held.
          QList<UploadItem> finished;
          bool allStored = false;
          {
            std::lock_guard lock(run->mutex);
            UploadItem& item = run->items[index];
            // S3 answers a form upload with 204 when the form asks for no other status. Another
            // code, 200 included, leaves the key empty, and the item counts as not stored.
            if (httpStatus == 204) {
              item.status = 1;
              item.key = formKey;
            } else {
              item.status = httpStatus;
            }
            if (run->ended) return;
            // An item without a status is still on its way or not yet started, so a quick answer
            // to the first file cannot end the run while the loop below is still creating tasks.
            // Items must therefore come in with no status set.
            const bool allEnded = std::all_of(run->items.begin(), run->items.end(),
                                              [](const UploadItem& i) { return i.status.has_value(); });
            if (!allEnded) return;
            run->ended = true;
            // Decided by the keys. With answers 204, 403 and 204 the statuses become 1, 403 and 1,
            // the second key stays empty, and the run ends with one error and no completion,
            // although two files were stored.
            allStored =
                std::all_of(run->items.begin(), run->items.end(), [](const UploadItem& i) { return !i.key.isEmpty(); });
            finished = run->items;
          }
          if (!self) return;
          if (allStored) {
            if (completion) completion(finished);
          } else {
            self->showError(kUploadFailText);
            self->notifyDataLoading(false);
          }
        };
        const QString target = api::url::httpsUrl(api::DomainConfig::instance().awsS3ServerV2Domain(), QString());
        for (qsizetype i = 0; i < items.size(); ++i) {
          // When the reply has fewer entries than there are items, reading past its end gives an
          // empty object, which leads to the empty key handled below.
          const QJsonObject fields = entries.at(i).toObject().value(QStringLiteral("fields")).toObject();
          const QString formKey = fields.value(QStringLiteral("key")).toString();
          if (formKey.isEmpty()) {
            // No form for this file: it cannot be stored.
            answered(i, 0, QString());
            // The other files are uploaded all the same; the run still waits for each of them
            // before it reports the failure.
            continue;
          }
          auto task =
              api::UploadTask::create(target, {}, formParts(fields, items.at(i).data), {},
                                      [answered, i, formKey](const api::ReplyData&, const api::HttpResponse& response,
                                                             const std::optional<platform::Error>&) {
                                        answered(i, response.statusCode, formKey);
                                      });
          task->resume();
        }
      });
}

// ---- Invitation link ----

QString AnonymousGroupAddModel::groupQRCodeString(const QString& qrCodeToken) {
  // The names "installTitlel" and "addTittle" are part of the payload as they are spelled;
  // changing them changes what a reader of the code has to look for.
  const QJsonObject content{
      {QStringLiteral("qrCodeToken"), qrCodeToken},
      {QStringLiteral("installTitlel"),
       platform::stringWithFormat(foundation::localized(QLatin1String(kInstallTitleKey)), MiscUtil::getAppName())},
      {QStringLiteral("addTittle"),
       platform::stringWithFormat(foundation::localized(QLatin1String(kAddTitleKey)), MiscUtil::getAppName())}};
  return QRCodeManager::createQRCodeStringWithType(kQRCodeTypeJoinGroup, content);
}

// Without a token or a link the callback runs at once, inside this call; otherwise it runs later
// from the main queue. A caller must cope with both orders.
void AnonymousGroupAddModel::getGroupLinkWithCallback(std::function<void(const QString& link)> callback) {
  auto answer = [callback](const QString& text) {
    if (callback) callback(text);
  };
  const QString token = groupInfo ? groupInfo->qrCodeToken : QString();
  if (token.isEmpty()) {
    answer(QStringLiteral(""));
    return;
  }
  const QString link = groupQRCodeString(token);
  if (link.isEmpty()) {
    answer(QStringLiteral(""));
    return;
  }
  const QString longText = platform::stringWithFormat(
      "%@\r%@",
      platform::stringWithFormat(foundation::localized(QLatin1String(kInviteTextKey)), MiscUtil::getAppName()), link);
  // The link stands last in the text, so the value runs from the last "info=" to the end. An
  // "info=" within the localized sentence before it is not taken by mistake.
  const QString marker = QStringLiteral("info=");
  const QString value = longText.mid(longText.lastIndexOf(marker) + marker.size());
  const anongroup::Session session = anongroup::currentSession();
  QPointer<AnonymousGroupAddModel> self(this);
  api::ProfileCalls::instance().getShortShareLink(
      session.userIdText(), session.token, value,
      [self, answer, longText, value](const api::ReplyData& data, const api::HttpResponse&,
                                      const std::optional<platform::Error>& error) {
        // Holds for each kind of failure: a transport error, a status other than 1, or a missing
        // or empty key. No error is shown here; the empty text tells the caller.
        QString result = QStringLiteral("");
        const QJsonValue key = data.object().value(QStringLiteral("key"));
        if (!error && anongroup::statusOf(data).value_or(0) == 1 && key.isString() && !key.toString().isEmpty()) {
          result = longText;
          // Swaps the long value for the short key and leaves the rest of the text alone: a text
          // ending in "info=abc" with the key "Z9" ends in "k=Z9".
          result.replace(QStringLiteral("info=%1").arg(value), QStringLiteral("k=%1").arg(key.toString()));
        }
        // The reply comes on a background queue. The model is checked only after the hop, on the
        // thread that owns it, and the callback is dropped if the model is gone.
        platform::DispatchQueue::main()->async([self, answer, result] {
          if (self) answer(result);
        });
      });
}

void AnonymousGroupAddModel::sendGroupLinkToSelectedContacts(const QList<ContactPtr>& contacts,
                                                             const QList<GroupInfoPtr>& groups) {
  // The lists are captured by value, so the selection is kept as it was at the call, however long
  // the short link takes.
  getGroupLinkWithCallback([contacts, groups](const QString& link) {
    if (link.isEmpty()) return;
    for (const ContactPtr& contact : contacts)
      if (contact) PersistentIMManager::instance().sendMessage(link, contact->accountName);
    for (const GroupInfoPtr& group : groups)
      if (group) GroupIMManager::instance().sendMessage(link, group->groupId);
  });
}

namespace anongroup {

// Priority 101 is the earliest a program may ask for, so these four strings are built before the
// ordinary statics of every source file. Without it, a static elsewhere that copies one of them in
// its constructor could read a string that does not exist yet.
[[gnu::init_priority(101)]] const QString kUserPhotoData = QStringLiteral("userPhotoData");
[[gnu::init_priority(101)]] const QString kRoomPhotoData = QStringLiteral("roomPhotoData");
[[gnu::init_priority(101)]] const QString kBackgroundPhotoData = QStringLiteral("backgroundPhotoData");
[[gnu::init_priority(101)]] const QString kImageData = QStringLiteral("imageData");

}  // namespace anongroup
