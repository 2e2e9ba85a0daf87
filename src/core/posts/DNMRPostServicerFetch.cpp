// DNMRPostServicer's read of one post from the service: the chat's post links and the post
// window read a post through here, so a post fetched for opening is read once.
#include "core/api/calls/PostCalls.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/DNMRPostServicerImpl.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

// Reads a post in three hops: the user id and token are taken on the caller's thread, the request
// is started from the global queue, and the result is handed over on the main queue. A transport
// error wins over the reply's status, and a status other than 1 over the note. A reply with status
// 1 but no "note" object leaves all three fields empty, so callers must test the post itself.
void DNMRPostServicer::fetchPost(qint64 noteID, FetchCallback done) {
  LoginManager& login = LoginManager::instance();
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  platform::DispatchQueue::global()->async([userId, token, noteID, done = std::move(done)] {
    api::PostCalls::instance().getPostWithUserID(
        userId, token, QString::number(noteID),
        [done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          Fetched fetched;
          if (error) {
            fetched.errorCode = error->code;
          } else if (const qint64 status = api::replyStatus(data.json); status != 1) {
            fetched.status = status;
          } else if (const QJsonValue note = data.object().value(QStringLiteral("note")); note.isObject()) {
            fetched.post = posts::Post::initWithJSONDic(note.toObject());
          }
          platform::DispatchQueue::main()->async([done, fetched] {
            if (done) done(fetched);
          });
        });
  });
}

void DNMRPostServicer::keepFetchedForOpening(const posts::PostPtr& post) {
  if (!post || !post->noteID) return;
  // A second post with the same id replaces the one waiting.
  std::lock_guard guard(d_->lock);
  d_->fetchedForOpening.insert(*post->noteID, post);
}

posts::PostPtr DNMRPostServicer::takeFetchedForOpening(std::optional<qint64> noteID) {
  if (!noteID) return nullptr;
  std::lock_guard guard(d_->lock);
  // Looks up and removes under one lock, so two callers can't both receive the same post.
  return d_->fetchedForOpening.take(*noteID);
}
