#pragma once
// Tag, bot, report and privacy-setting calls. Operations of AccountSysAPI (which inherits this class).
//
// Plain request-and-reply calls under "/brisvane/": none tunnels, none signs, none checks its
// arguments or looks at the reply; the completion receives (data, response, error) unchanged, once,
// on a background queue, and may be empty. "Authorization" is Bearer Base64(login token), left out
// for an empty token except where a declaration says otherwise.
//
// Argument forms: user ids are texts (as the account keeps them); an optional text is a null
// QString when absent, an optional number or list an empty optional; absent optional values are
// left out of the body. Tag members are maps {"userId", "type"} as the tag screens build them.
// Every outside value placed in a path or query is percent-encoded.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class TagCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static TagCalls& instance();

  // --- Privacy settings (the first argument is the account name, sent as "user_name") ---
  // PUT "/brisvane/userSetting" {"filterMessage"?, "preventSearch"?, "preventInviteChatroom"?}, each 0 or 1.
  void setUserSetting(const QString& accountName, const QString& token, std::optional<qint64> filterMessage,
                      std::optional<qint64> preventSearch, std::optional<qint64> preventInviteChatroom,
                      DataCompletion completion);
  // GET "/brisvane/userSetting".
  void getUserSetting(const QString& accountName, const QString& token, DataCompletion completion);

  // --- Tags and their members (each returns the started task) ---
  // POST "/brisvane/tag" {"userId"?, "tagName"?, "targets"?}.
  std::shared_ptr<DataTask> addTagWithUserID(const QString& userID, const QString& token, const QString& tagName,
                                             const std::optional<QVariantList>& targets, DataCompletion completion);
  // PUT "/brisvane/tag" {"userId"?, "tagId"?, "newTagName"?}.
  std::shared_ptr<DataTask> renameTagWithUserID(const QString& userID, const QString& token,
                                                std::optional<qint64> tagID, const QString& newTagName,
                                                DataCompletion completion);
  // DELETE "/brisvane/tag?user=<user id>&tag=<tag id>".
  std::shared_ptr<DataTask> deleteTagWithUserID(const QString& userID, const QString& token, qint64 tagID,
                                                DataCompletion completion);
  // GET "/brisvane/tag/contact?user=<user id>[&target=<member's user id>][&tag=<tag id>]": the
  // members of the account's tags, narrowed by member and then by tag when given.
  std::shared_ptr<DataTask> getTagDetailWithUserID(const QString& userID, const QString& token,
                                                   std::optional<qint64> tagID, const QString& targetID,
                                                   DataCompletion completion);
  // POST "/brisvane/tag/contact" {"userId"?, "targets"?, "tagId"?}.
  std::shared_ptr<DataTask> addTargetsWithUserID(const QString& userID, const QString& token,
                                                 std::optional<qint64> tagID,
                                                 const std::optional<QVariantList>& targets, DataCompletion completion);
  // POST "/brisvane/tag/contact/delete" {"userId"?, "targets"?, "tagId"?}.
  std::shared_ptr<DataTask> removeTargetsWithUserID(const QString& userID, const QString& token,
                                                    std::optional<qint64> tagID,
                                                    const std::optional<QVariantList>& targets,
                                                    DataCompletion completion);

  // --- Bots in groups (the user id is not sent; bot names lose their leading "@") ---
  // POST "/brisvane/chatroom/inviteBot" {"user_name", "room_id", "bot_name"}.
  void inviteBotToGroup(const QString& userID, const QString& token, const QString& userName, const QString& botName,
                        qint64 groupID, DataCompletion completion);
  // POST "/brisvane/chatroom/kickBot", the same body; the name always loses its first character
  // and "Authorization" is sent even for an empty token.
  void kickBotToGroup(const QString& userID, const QString& token, const QString& userName, const QString& botName,
                      qint64 groupID, DataCompletion completion);
  // PUT "/brisvane/chatroom/bot/position" {"userName", "roomId", "botName", "position"}.
  void changeBotPosition(const QString& userID, const QString& token, const QString& userName, const QString& botName,
                         qint64 groupID, qint64 position, DataCompletion completion);
  // The same with "botName" the list of names, in the given order.
  void changeBotPosition(const QString& userID, const QString& token, const QString& userName, const QStringList& bots,
                         qint64 groupID, qint64 position, DataCompletion completion);

  // --- Reports ---
  // POST "/brisvane/illegalReport/<user id>/<1 group, 0 user>/<target id>/<illegal type>"
  // {"descripition"?, "attach"?} (the service's spelling).
  void illeagalReport(const QString& userID, const QString& targetID, const QString& token, const QString& descripition,
                      const QString& attach, qint64 illegalType, bool isGroup, DataCompletion completion);
};

}  // namespace api
