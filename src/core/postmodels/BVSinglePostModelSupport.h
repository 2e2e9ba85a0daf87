#pragma once
// What the files of BVSinglePostModel share: the account's values every call passes, the reply
// checks, and delivery of replies to the GUI thread while the model lives.
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "platform/DispatchQueue.h"

namespace posts::singlepost {

// The signed-in account as the calls need it; `complete` is false when the user id or the token
// is missing.
struct Account {
  QString userID;
  QString token;
  QString accountName;
  QString displayName;
  qint64 userId = -1;
  bool complete = false;
};
Account account();

inline QString idText(std::optional<qint64> id) {
  return id ? QString::number(*id) : QString();
}

// A reply object that arrived without a transport error and with "status" 1.
inline bool succeeded(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return !error && api::replyStatus(data.json) == 1;
}

// A count of a reply object; null and absent count as none.
std::optional<qint64> countOf(const QJsonObject& json, const QString& key);

// Runs the call on the GUI thread unless the model is gone by then.
template <typename Call>
void onMain(const QPointer<BVSinglePostModel>& model, Call call) {
  platform::DispatchQueue::main()->async([model, call = std::move(call)]() mutable {
    if (model) call(*model);
  });
}

// The first comment of the list with the id; null when none.
PostReplyPtr replyWithID(const QList<PostReplyPtr>& replies, std::optional<qint64> id);

}  // namespace posts::singlepost
