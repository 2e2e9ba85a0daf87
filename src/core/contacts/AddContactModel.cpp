// Finding accounts and adding them: the searches, the captcha protocol, the add and its effects.
#include "core/contacts/AddContactModel.h"

#include <QDateTime>

#include "core/api/calls/AccountCalls.h"
#include "core/api/calls/ContactCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/contacts/ContactChecks.h"
#include "core/contacts/NewFriend.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {

// Values of the "status" number in service replies. They are compared either with api::replyStatus
// or with statusOf, which can also tell that a reply had no status.
constexpr qint64 kStatusOk = 1;
constexpr qint64 kStatusHCaptcha = 16;
constexpr qint64 kStatusCaptcha = 21;
constexpr qint64 kStatusNotFound = 30;
constexpr qint64 kStatusPhoneFormat = 701;
constexpr qint64 kStatusTooOften = 411;
constexpr qint64 kStatusLimit = 406;
// Seconds, equal to 14600 days of 86400 seconds. convertTimerStringByTimeInterval stops counting
// days here, so the largest day count it shows is 14599.
constexpr double kKeptForever = 1'261'440'000;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// "%@ (%d)" of a text and a number.
QString withCode(const QString& text, qint64 code) {
  return QStringLiteral("%1 (%2)").arg(text).arg(code);
}

// The text of a failed request: the network's, else the given text with the error's code.
QString failureText(const platform::Error& error, const QString& otherwise) {
  // networkText gives a null text for a code it doesn't know, so null is the test here. Code -1009
  // yields the no-network text, while 500 yields the given text followed by "(500)".
  const QString network = AddContactModel::networkText(error.code);
  return network.isNull() ? withCode(otherwise, error.code) : network;
}

// A missing or non-numeric status becomes nullopt, which equals none of the kStatus constants.
// Callers can therefore compare the result directly, and the add flow uses nullopt to recognise a
// reply without any verdict.
std::optional<qint64> statusOf(const QJsonObject& reply) {
  const QJsonValue status = reply.value(QStringLiteral("status"));
  if (!status.isDouble()) return std::nullopt;
  return platform::checkedInt64(status.toDouble());
}

// A "message" that is an empty string is still returned as it is; the fallback serves only when
// the field is missing or not a string.
QString messageOr(const QJsonObject& reply, const QString& fallback) {
  const QJsonValue message = reply.value(QStringLiteral("message"));
  return message.isString() ? message.toString() : fallback;
}

}  // namespace

AddContactModel::AddContactModel(QObject* parent) : DNMRBaseModel(parent) {}
AddContactModel::~AddContactModel() = default;

QString AddContactModel::networkText(qint64 code) {
  return contactchecks::networkText(code);
}

// Picks the largest unit that fits and drops the remainder: 59.9 gives 59 seconds, 3599 gives 59
// minutes, and 90061 gives 1 day. Zero and negative values get the default text instead of a
// count.
QString AddContactModel::convertTimerStringByTimeInterval(double t) {
  const auto unit = [](qint64 n, const char* key) { return MiscUtil::countWithUnit(n, QString::fromLatin1(key)); };
  if (t <= 0) return L("msg_default");
  const auto whole = static_cast<qint64>(t);
  if (t < 60) return unit(whole, "msg_time_unit_sec");
  if (t < 3600) return unit(whole / 60, "msg_time_unit_min");
  if (t < 86400) return unit(whole / 3600, "msg_time_unit_hour");
  if (t < kKeptForever) return unit(whole / 86400, "msg_time_unit_day");
  return L("msg_do_not_delete");
}

// ---- Searches ----

void AddContactModel::searchBusinessAccount(const QString& name, SearchCompletion completion) {
  // Nothing would be sent for a bare "@": the service call never answers it.
  if (name.size() < 2) {
    if (completion) completion(false, {}, L("msg_not_found"));
    return;
  }
  notifyDataLoading(true);
  // The request can outlive the window, so the callback holds the model weakly and checks it on
  // the main queue. If the model is gone by then, the completion is not called at all.
  QPointer<AddContactModel> weakSelf(this);
  LoginManager& login = LoginManager::instance();
  api::ContactCalls::instance().getBusinessAccountInfoWithLoginAccountName(
      login.loginAccountName(), login.token(), name,
      [weakSelf, name, completion](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        // The reply is parsed on the queue it arrived on; only the resulting values travel to the
        // main queue, where the model and the completion are used.
        platform::DispatchQueue::main()->async([weakSelf, name, completion, reply, error] {
          if (!weakSelf) return;
          weakSelf->notifyDataLoading(false);
          QVariantMap record;
          QString text;
          bool found = false;
          const qint64 status = api::replyStatus(reply);
          // The error is tested before the status, so a failed request is told as such whatever
          // status its reply holds.
          if (error) {
            text = failureText(*error, L("msg_unknown_error"));
          } else if (status == kStatusNotFound) {
            text = L("msg_not_found");
          } else if (status == kStatusOk) {
            found = true;
            // Fields that are not strings are left out of the record, so a reader must expect the
            // photo and display name keys to be absent.
            if (reply.value(QStringLiteral("photo")).isString())
              record.insert(kPhoto, reply.value(QStringLiteral("photo")).toString());
            if (reply.value(QStringLiteral("displayName")).isString())
              record.insert(kDisplayName, reply.value(QStringLiteral("displayName")).toString());
            // The account name is the one that was searched for, not a field of the reply.
            record.insert(kAccountName, name);
          } else {
            text = withCode(L("msg_unknown_error"), status);
          }
          if (completion) completion(found, record, text);
        });
      });
}

void AddContactModel::searchNormalAccount(const QString& text, unsigned kind, const QString& phoneExtension,
                                          SearchCompletion completion) {
  // Only phone numbers need the format check first. Other kinds go straight to the search, which
  // does its own loading notice and status handling.
  if (kind != kKindPhone) {
    doSearch(text, kind, std::move(completion));
    return;
  }
  notifyDataLoading(true);
  QPointer<AddContactModel> weakSelf(this);
  // Extension "49" and text "301234567" give "+49301234567". Both parts are filled in by one arg
  // call, so digits of the first can't be mistaken for part of a placeholder.
  const QString number = QStringLiteral("+%1%2").arg(phoneExtension, text);
  api::AccountCalls::instance().checkPhoneFormate(number, [weakSelf, kind, completion](
                                                              const api::ReplyData& data, const api::HttpResponse&,
                                                              const std::optional<platform::Error>& error) {
    const QJsonObject reply = data.object();
    platform::DispatchQueue::main()->async([weakSelf, kind, completion, reply, error] {
      if (!weakSelf) return;
      // Loading is switched off before the outcome is looked at; when the number is accepted,
      // doSearch switches it on again for the second request.
      weakSelf->notifyDataLoading(false);
      const qint64 status = api::replyStatus(reply);
      QString text;
      if (error) {
        text = failureText(*error, L("msg_unknown_error"));
      } else if (status == kStatusOk) {
        // With an OK status the "message" field carries the number to search with, and that text
        // replaces what the user typed. The completion passes on to doSearch, so it must not be
        // called here as well.
        const QJsonValue checked = reply.value(QStringLiteral("message"));
        // Nothing to search with: told as not found.
        if (checked.isString() && !checked.toString().isEmpty()) {
          weakSelf->doSearch(checked.toString(), kind, completion);
          return;
        }
        text = L("msg_not_found");
      } else if (status == kStatusPhoneFormat) {
        text = L("msg_phone_number_format_error");
      } else {
        // The server's own message is appended after the code; without one the text ends in a
        // space.
        text = QStringLiteral("%1 (%2) %3").arg(L("msg_unknown_error")).arg(status).arg(messageOr(reply, QString()));
      }
      if (completion) completion(false, {}, text);
    });
  });
}

// Translates the search kind into the request's type, and the two numberings differ: kind 2
// (phone) becomes type 1, while every other kind becomes type 2. A first search has no captcha
// answer yet, hence the two empty strings.
void AddContactModel::doSearch(const QString& key, unsigned kind, SearchCompletion completion) {
  searchNormalUser(key, kind == kKindPhone ? kRequestPhone : kRequestId, QString(), QString(), std::move(completion));
}

// Serves both the first search and its repeat after a captcha; the two differ only in the captcha
// arguments. Each reply either ends the search through the completion or, on status 21, parks the
// completion in searchCallBack_ until the user has answered.
void AddContactModel::searchNormalUser(const QString& key, int searchType, const QString& captchaId,
                                       const QString& captchaCode, SearchCompletion completion) {
  notifyDataLoading(true);
  QPointer<AddContactModel> weakSelf(this);
  LoginManager& login = LoginManager::instance();
  api::ContactCalls::instance().searchUserWithUserName(
      login.loginAccountName(), searchType, key, login.token(), captchaId, captchaCode,
      [weakSelf, key, searchType, completion](const api::ReplyData& data, const api::HttpResponse&,
                                              const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        platform::DispatchQueue::main()->async([weakSelf, key, searchType, completion, reply, error] {
          if (!weakSelf) return;
          AddContactModel& self = *weakSelf;
          self.notifyDataLoading(false);
          const std::optional<qint64> status = statusOf(reply);
          const QJsonObject found = reply.value(QStringLiteral("data")).toObject();
          const QJsonValue type = found.value(QStringLiteral("type"));
          QVariantMap record;
          QString text;
          bool ok = false;
          // Tested before the error, so a demand for a captcha is followed even when the reply
          // also came with an error.
          if (status == kStatusCaptcha) {
            // The completion is kept, not called, and the return skips the reset at the end. The
            // caller goes on waiting until reCaptchDoneSearch repeats the search; a wrong answer
            // that brings status 21 again simply parks it once more.
            self.searchCallBack_ = completion;
            self.doSearchCaptchaCheck(key, searchType);
            return;
          }
          if (error) {
            text = failureText(*error, messageOr(reply, L("msg_unknown_error")));
          } else if (status == kStatusOk && type.isDouble() && (type.toInt() == 1 || type.toInt() == 4) &&
                     found.value(QStringLiteral("userName")).isString()) {
            ok = true;
            record.insert(kAccountName, found.value(QStringLiteral("userName")).toString());
            // Within this branch `text` names this helper and hides the outer string, which stays
            // null. A hit therefore reports no error text.
            const auto text = [&](const char* from, const QString& to) {
              const QJsonValue value = found.value(QString::fromLatin1(from));
              if (value.isString()) record.insert(to, value.toString());
            };
            text("nickname", kDisplayName);
            text("photo", kPhoto);
            text("bio", kStatus);
            const QJsonValue userId = found.value(QStringLiteral("userId"));
            // The id is stored only when it is a JSON number that checkedInt64 accepts; otherwise
            // the key is absent, rather than present with a zero.
            if (const auto id = userId.isDouble() ? platform::checkedInt64(userId) : std::nullopt)
              record.insert(kUserId, *id);
            const QJsonValue customId = found.value(QStringLiteral("customId"));
            // An empty custom id is dropped, so the presence of kCustomId means there is one to
            // show.
            if (customId.isString() && !customId.toString().isEmpty()) record.insert(kCustomId, customId.toString());
          } else if (status == kStatusTooOften && reply.contains(QStringLiteral("ttl"))) {
            // "ttl" is in milliseconds and is cut to whole seconds: 90500 becomes 90, shown as 1
            // minute. Negative or unreadable values become 0, for which the converter gives its
            // default text.
            const auto ms = foundation::integerExistForKey(reply, QStringLiteral("ttl")).value_or(0);
            const double seconds = static_cast<double>(static_cast<quint64>(std::max<qint64>(ms, 0)) / 1000);
            text = L("Attempts too often, please try again after %@.")
                       .replace(QStringLiteral("%@"), convertTimerStringByTimeInterval(seconds));
          } else if (status == kStatusTooOften || status == kStatusLimit) {
            text = L("Maximum search limit exceeded. Please try again later.");
          } else {
            text = L("msg_not_found");
          }
          if (completion) completion(ok, record, text);
          // Every outcome but the captcha ends the wait, so a captcha answer that comes after this
          // finds no completion and does nothing.
          self.searchCallBack_ = nullptr;
        });
      });
}

void AddContactModel::reCaptchDoneSearch(const QString& key, int searchType, const QString& captchaId,
                                         const QString& checkText) {
  // Without a kept completion there is no search waiting for an answer. The completion is passed
  // by value, so the later reset of the member doesn't affect the copy the request holds.
  if (!searchCallBack_) return;
  searchNormalUser(key, searchType, captchaId, checkText, searchCallBack_);
}

// ---- Captcha ----

void AddContactModel::doSearchCaptchaCheck(const QString& key, int searchType) {
  // The key and the search type travel through the captcha window and must come back unchanged in
  // reCaptchDoneSearch, because the model keeps only the completion. If the picture can't be
  // fetched, that completion stays parked.
  QPointer<AddContactModel> weakSelf(this);
  contactchecks::fetchCaptcha(*this, [weakSelf, key, searchType](const QImage& image, const QString& captchaId) {
    if (weakSelf && weakSelf->showSearchVerifyCaptch)
      weakSelf->showSearchVerifyCaptch(image, key, searchType, captchaId);
  });
}

// The add's counterpart of doSearchCaptchaCheck: the record and the reason go out with the picture
// and return through reAddContactWithResultInfo, while the completion waits in
// addContactCallBack_.
void AddContactModel::doAddContatCaptchaCheckWithResultInfo(const QVariantMap& record, qint64 reason) {
  QPointer<AddContactModel> weakSelf(this);
  contactchecks::fetchCaptcha(*this, [weakSelf, record, reason](const QImage& image, const QString& captchaId) {
    if (weakSelf && weakSelf->showAddContactVerifyCaptch)
      weakSelf->showAddContactVerifyCaptch(image, record, reason, captchaId);
  });
}

// ---- Adding ----

void AddContactModel::addContactWithResultInfo(const QVariantMap& record, qint64 reason, const QString& captchaId,
                                               const QString& captchaCode, const QString& hCaptchaToken,
                                               AddCompletion completion) {
  const QString accountName = foundation::stringExistForKey(record, kAccountName);
  // Without an account name no request is made and loading is never switched on; the caller learns
  // of it by a plain false with no text.
  if (accountName.isEmpty()) {
    if (completion) completion(false, QString());
    return;
  }
  const QString displayName = foundation::stringExistForKey(record, kDisplayName);
  const QString photo = foundation::stringExistForKey(record, kPhoto);
  // The leading "@" decides which of the two service calls is made below; captcha answers and the
  // reason are passed only to the one for ordinary accounts.
  const bool bot = accountName.startsWith(QLatin1Char('@'));
  // The session values are read here and copied into the worker block, so the request uses the
  // login as it was when the add was asked for.
  LoginManager& login = LoginManager::instance();
  const QString me = login.loginAccountName();
  const QString token = login.token();
  const qint64 userId = login.user_id();
  notifyDataLoading(true);
  QPointer<AddContactModel> weakSelf(this);
  // Shared by both service calls. It keeps the whole record and the reason, because a human check
  // means repeating the entire add with them.
  const auto handled = [weakSelf, record, reason, accountName, completion](
                           const api::ReplyData& data, const api::HttpResponse&,
                           const std::optional<platform::Error>& error) {
    const QJsonObject reply = data.object();
    platform::DispatchQueue::main()->async([weakSelf, record, reason, accountName, completion, reply, error] {
      if (!weakSelf) return;
      AddContactModel& self = *weakSelf;
      self.notifyDataLoading(false);
      const std::optional<qint64> status = statusOf(reply);
      // Only a reply without a status is explained by the error; once a status is there, it
      // decides the outcome even if an error came too. With neither status nor error the
      // completion gets false and an empty text.
      if (!status) {
        QString text;
        if (error) text = failureText(*error, messageOr(reply, L("msg_unknown_error")));
        if (completion) completion(false, text);
      } else if (*status == kStatusOk) {
        self.addSucceeded(accountName);
        if (completion) completion(true, QString());
      } else if (*status == kStatusHCaptcha) {
        // The retry carries only the hCaptcha token and leaves both captcha image arguments empty.
        // The model is checked again when the token arrives, since solving may take longer than
        // the window lives.
        contacthcaptcha::run([weakSelf, record, reason, completion](const QString& token) {
          if (weakSelf) weakSelf->addContactWithResultInfo(record, reason, QString(), QString(), token, completion);
        });
        // The window stops waiting; the repeated add reports to the same completion later.
        if (completion) completion(false, QString());
      } else if (*status == kStatusCaptcha) {
        // As in the search, the completion is parked instead of called, and the return keeps the
        // reset below from dropping it. reAddContactWithResultInfo picks it up with the user's
        // answer.
        self.addContactCallBack_ = completion;
        self.doAddContatCaptchaCheckWithResultInfo(record, reason);
        return;
      } else if (completion) {
        completion(false, LoginManager::getErrorMsgFromState(*status));
      }
      // Clears a completion parked by an earlier captcha round, so waitingForAddCaptcha turns
      // false once the add has been answered.
      self.addContactCallBack_ = nullptr;
    });
  };

  // A stranger's row exists before the request (the window shows it); an existing row is left as
  // it is until the add succeeded. Written off the GUI thread, then the request.
  platform::DispatchQueue::global()->async([=] {
    // A repeated add finds the row made by the first attempt and creates none. A failed create is
    // only logged, and the request goes out all the same.
    if (!Contact::readByAccountName(accountName)) {
      auto stranger = std::make_shared<Contact>();
      stranger->accountName = accountName;
      stranger->displayName = displayName;
      stranger->photoKey = photo;
      stranger->favorite = false;
      if (!stranger->create()) DLogWarn("add contact: the new contact row was not stored");
    }
    if (bot) {
      api::ContactCalls::instance().addContact(QString::number(userId), {accountName}, 0, token, handled);
    } else {
      api::ContactCalls::instance().addContactByReason(me, accountName, token, static_cast<int>(reason), captchaId,
                                                       captchaCode, hCaptchaToken, handled);
    }
  });
}

void AddContactModel::reAddContactWithResultInfo(const QVariantMap& record, qint64 reason, const QString& captchaId,
                                                 const QString& captchaCode, const QString& hCaptchaToken) {
  // The completion is copied into the repeated add, so it is still called after the reply handler
  // clears the member.
  addContactWithResultInfo(record, reason, captchaId, captchaCode, hCaptchaToken, addContactCallBack_);
}

// Runs after the service accepted the add. The database work goes to a global queue, so the
// completion can be called before the row has changed; code that needs the new row should wait for
// the notification.
void AddContactModel::addSucceeded(const QString& accountName) {
  const QString me = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([accountName, me] {
    if (const ContactPtr contact = Contact::readByAccountName(accountName)) {
      contact->isFriend = true;
      contact->isNewFriend = true;
      // Whole seconds since 1970, stored as a double.
      contact->confirmDate = static_cast<double>(QDateTime::currentSecsSinceEpoch());
      contact->updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock();
    }
    // Done even when no contact row was found. The notification comes last, so its receivers read
    // the row and the new-friend note as already written.
    contactadds::noteNewFriend(accountName, me);
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification);
  });
}

// ---- Recommendations ----

void AddContactModel::getRecommendAccount(std::function<void(const QList<std::shared_ptr<Contact>>&)> completion) {
  LoginManager& login = LoginManager::instance();
  api::ProfileCalls::instance().getRecommendAccount(
      login.loginAccountName(), login.token(),
      [completion](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        QList<std::shared_ptr<Contact>> accounts;
        const QJsonObject reply = data.object();
        // On any failure the list stays empty but is still delivered, so a caller can't tell an
        // error from having no recommendations.
        if (!error && api::replyStatus(reply) == kStatusOk) {
          for (const QJsonValue& value : reply.value(QStringLiteral("list")).toArray()) {
            const QJsonObject item = value.toObject();
            auto contact = std::make_shared<Contact>();
            contact->displayName = item.value(QStringLiteral("displayName")).toString();
            // Taken from the display name, which must be set before this line.
            contact->setSearchKey(contact->displayName);
            contact->accountName = item.value(QStringLiteral("name")).toString();
            contact->photoKey = item.value(QStringLiteral("photo")).toString();
            contact->serverBusinessAccountID = foundation::integerExistForKey(item, QStringLiteral("id"));
            accounts.append(contact);
          }
        }
        if (completion) completion(accounts);
      });
}

void AddContactModel::getRecommendGroup(std::function<void(const QList<std::shared_ptr<GroupInfo>>&)> completion) {
  LoginManager& login = LoginManager::instance();
  api::ProfileCalls::instance().getRecommendGroup(
      login.loginAccountName(), login.token(),
      [completion](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        QList<std::shared_ptr<GroupInfo>> groups;
        const QJsonObject reply = data.object();
        // Logged before the reply is checked, so a failed request also leaves a line, with 0
        // entries if it has no list.
        DLogDebug("recommend official group list: %@ entries", reply.value(QStringLiteral("list")).toArray().size());
        if (!error && api::replyStatus(reply) == kStatusOk) {
          for (const QJsonValue& value : reply.value(QStringLiteral("list")).toArray()) {
            const QJsonObject item = value.toObject();
            auto group = std::make_shared<GroupInfo>();
            group->groupId = foundation::integerExistForKey(item, QStringLiteral("chatroomId"));
            group->groupName = item.value(QStringLiteral("title")).toString();
            group->photoKey = item.value(QStringLiteral("photoKey")).toString();
            group->backgroundKey = item.value(QStringLiteral("backgroundImg")).toString();
            group->introduction = item.value(QStringLiteral("introduction")).toString();
            group->memberCount = foundation::integerExistForKey(item, QStringLiteral("memberCount"));
            group->qrCodeToken = item.value(QStringLiteral("qrcodeToken")).toString();
            // Set here for each entry, not read from the reply: this call returns official groups
            // only.
            group->official_group = 1;
            groups.append(group);
          }
        }
        if (completion) completion(groups);
      });
}
