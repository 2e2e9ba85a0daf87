#pragma once
// The model behind the album window: fetches one album (a post of type "album") by its note id
// and changes its cover. Deleting items and the album go through the post models, not here.
//
// Replies arrive on a background queue; every callback runs on the GUI thread and only while the
// model is alive. The login token (a keychain read) is read off the GUI thread.
#include <QString>
#include <functional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/posts/Post.h"

class AlbumViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit AlbumViewModel(QObject* parent = nullptr);
  ~AlbumViewModel() override;

  // The album as last fetched; null until a fetch succeeds. A new fetch replaces it whole.
  posts::PostPtr post;
  // A fetch brought a new post (status 1 with a "note" object).
  std::function<void(const posts::PostPtr& post)> onDataChanged;
  // A cover change was answered: true only when the service accepted it (status 1), with the
  // object id asked for. Not called when no reply object came (no network).
  std::function<void(bool accepted, const QString& objectId)> onSetCoverDone;

  // The loading indicator goes on, then off when the reply comes (also for a reply that is no
  // object, or when no one is signed in).
  void getAlbum(qint64 noteId);
  // Makes the file with that object id (a video's thumbnail id) the album's cover.
  void setNoteCover(qint64 noteId, const QString& objectId);

  // How a fetch's reply is read: the post of a status-1 reply with a "note" object, else null.
  static posts::PostPtr albumOfReply(const QJsonValue& reply);
};
