#pragma once
// Contact and profile calls. Operations of AccountSysAPI (which inherits this class).
//
// Completions receive (data, response, error) on a background queue unless noted: the contact
// search delivers on the main queue, the address-book and recommendation calls deliver
// (status, reply). An absent text argument is a null QString; an absent flag or number an empty
// optional.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class ContactCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static ContactCalls& instance();

  // The "from" text of an invitation's source code; a null QString for an unknown code.
  static QString getReasonFrom(int reason);

  // --- Contact list, search and invitations ---
  // GET /brisvane/v2/user/contact with the device clock's time; the contact sync reads the reply.
  void getUserContactsFromServerAccountName(const QString& accountName, const QString& token,
                                            DataCompletion completion);
  // Type 1 searches phone numbers, 2 and 3 user names; any other type sends no "type". The
  // captcha values go only when given (not null). The completion runs on the main queue.
  void searchUserWithUserName(const QString& userName, int type, const QString& key, const QString& token,
                              const QString& captchaId, const QString& captchaCode, DataCompletion completion);
  // `account` is the path's account segment (callers pass the login user id as decimal text);
  // each target name loses one leading "@".
  void addContact(const QString& account, const QStringList& targetName, qint64 targetType, const QString& token,
                  DataCompletion completion);
  void addContactByReason(const QString& accountName, const QString& targetName, const QString& token, int reason,
                          const QString& captchaId, const QString& captchaCode, const QString& hCaptchaToken,
                          DataCompletion completion);

  // --- Removing, deleting and blocking ---
  // Signed requests; nothing is sent (and the completion never runs) without target, user name
  // or token.
  void removeContact(const QString& target, const QString& userName, const QString& token, DataCompletion completion);
  void removeBot(const QString& target, const QString& userName, const QString& token, DataCompletion completion);
  // `account` as for addContact; the target name loses one leading "@".
  void deleteContact(const QString& account, const QString& targetName, qint64 targetType, const QString& token,
                     DataCompletion completion);
  // `targets` are the targets' dictionary forms ({"contactType", "targetId"}); nothing is sent
  // when the list is empty or the user id or token is missing.
  void blockContacts(const QList<QVariantMap>& targets, std::optional<qint64> userID, const QString& token,
                     DataCompletion completion);
  void unBlockContacts(const QList<QVariantMap>& targets, std::optional<qint64> userID, const QString& token,
                       DataCompletion completion);
  void changeFavoriteContacts(const QList<QVariantMap>& targets, std::optional<bool> isFavorite,
                              std::optional<qint64> userID, const QString& token, DataCompletion completion);

  // --- Settings and profile ---
  void editContactPersonSetting(const QString& accountName, const QString& token, const QString& targetName,
                                const QString& displayName, const QString& remark, std::optional<bool> mute,
                                std::optional<bool> block, std::optional<bool> favorite, DataCompletion completion);
  void updateUserProfileUserID(qint64 userID, const QString& token, const QString& nickName, const QString& bio,
                               DataCompletion completion);
  void updateUserProfileUserID(qint64 userID, const QString& token, const QString& nickName, const QString& bio,
                               const QString& website, std::optional<qint64> bubbleColor, DataCompletion completion);

  // --- Business (bot) accounts ---
  // The name is sent without its first character; nothing is sent (and the completion never
  // runs) when nothing remains.
  void getBusinessAccountInfoWithLoginAccountName(const QString& accountName, const QString& token,
                                                  const QString& businessAccountName, DataCompletion completion);
  void getBusinessAccountInfoWithLoginAccountName(const QString& accountName, const QString& token, qint64 botID,
                                                  DataCompletion completion);

  // --- Address book and recommendations ---
  void uploadUserContact(const QVariant& contacts, const QString& userName, const QString& token,
                         StatusCompletion completion);
  void syncPhoneContact(const QVariant& contacts, const QString& userName, const QString& token,
                        StatusCompletion completion);
  void recommendContactUserName(const QString& userName, const QString& token, StatusCompletion completion);
  void contactNotRecommend(bool recommend, const QString& userName, const QString& token, StatusCompletion completion);
};

}  // namespace api
