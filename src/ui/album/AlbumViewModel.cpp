#include "ui/album/AlbumViewModel.h"

#include <QPointer>

#include "core/api/ApiTypes.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

constexpr qint64 kStatusOk = 1;

struct Signer {
  QString userId;
  QString token;
  bool complete() const { return !userId.isEmpty() && !token.isEmpty(); }
};

// The signed-in account's id and token; read off the GUI thread (the token is a keychain read).
Signer signer() {
  LoginManager& login = LoginManager::instance();
  const qint64 id = login.user_id();
  return Signer{id > 0 ? QString::number(id) : QString(), login.token()};
}

}  // namespace

AlbumViewModel::AlbumViewModel(QObject* parent) : DNMRBaseModel(parent) {}

AlbumViewModel::~AlbumViewModel() = default;

posts::PostPtr AlbumViewModel::albumOfReply(const QJsonValue& reply) {
  if (!reply.isObject() || api::replyStatus(reply) != kStatusOk) return nullptr;
  const QJsonValue note = reply.toObject().value(QStringLiteral("note"));
  if (!note.isObject()) return nullptr;
  return posts::Post::initWithJSONDic(note.toObject());
}

void AlbumViewModel::getAlbum(qint64 noteId) {
  notifyDataLoading(true);
  QPointer<AlbumViewModel> weak(this);
  // The model is looked at on the GUI thread only; the reply is read where it arrives.
  auto finish = [weak](const posts::PostPtr& album) {
    platform::DispatchQueue::main()->async([weak, album] {
      if (!weak) return;
      if (const DataLoadingBlock loading = weak->dataLoading()) loading(false);
      if (!album) return;
      weak->post = album;
      if (weak->onDataChanged) weak->onDataChanged(album);
    });
  };
  platform::DispatchQueue::global()->async([noteId, finish] {
    const Signer me = signer();
    if (!me.complete()) {
      finish(nullptr);
      return;
    }
    api::PostCalls::instance().getPostWithUserID(
        me.userId, me.token, QString::number(noteId),
        [finish](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          if (error) {
            // An HTTP failure that still carried a JSON body is logged; the post stays.
            if (data.isObject() && data.object().value(QStringLiteral("status")).isDouble())
              DLogInfo("getAlbum with error %@", error->message);
            finish(nullptr);
            return;
          }
          finish(albumOfReply(data.json));
        });
  });
}

void AlbumViewModel::setNoteCover(qint64 noteId, const QString& objectId) {
  QPointer<AlbumViewModel> weak(this);
  platform::DispatchQueue::global()->async([weak, noteId, objectId] {
    const Signer me = signer();
    if (!me.complete()) return;
    // No payload: the request carries only the new cover.
    api::PostCalls::instance().updateNoteWithUserID(
        me.userId, me.token, QString::number(noteId), QString(), objectId,
        [weak, objectId](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
          if (!data.isObject()) return;
          const bool accepted = !error && api::replyStatus(data.json) == kStatusOk;
          platform::DispatchQueue::main()->async([weak, accepted, objectId] {
            if (weak && weak->onSetCoverDone) weak->onSetCoverDone(accepted, objectId);
          });
        });
  });
}
