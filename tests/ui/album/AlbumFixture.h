#pragma once
// Fixture of the album window tests: alice signed in against the emulator (the single post
// model's fixture, with bob and carol), albums made on the service with items by several members
// whose pictures the emulator's post storage holds, the gallery hooks recording their calls, and
// the album window shown offscreen.
#include <QBuffer>
#include <QJsonArray>
#include <QPainter>
#include <memory>

#include "OpenAlerts.h"
#include "SinglePostFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/postedit/BVPostEditModel.h"
#include "ui/album/AlbumViewController.h"
#include "ui/album/AlbumViewModel.h"
#include "ui/foundation/HookSlot.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostWindowHooks.h"

namespace albumtest {

// What the gallery hooks were asked.
struct GalleryLog {
  int made = 0;
  QList<QPair<QList<posts::PostFilePtr>, quint32>> shown;
  // The covers handed to the gallery and its latest cover choice.
  QList<posts::PostFilePtr> covers;
  std::function<void(std::optional<qint64>, const QString&)> setCover;
};

class AlbumTest : public singleposttest::SinglePostTest {
 protected:
  void SetUp() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    SinglePostTest::SetUp();
    if (HasFatalFailure()) return;
    auto log = galleryLog;
    postwindows::Hooks& hooks = uihooks::slot<postwindows::Hooks>();
    hooks.makeGallery = [log](QSize, std::function<void()>) {
      ++log->made;
      return new QWidget;
    };
    hooks.showGallery = [log](QWidget*, const QList<posts::PostFilePtr>& files, quint32 index) {
      log->shown << qMakePair(files, index);
    };
    hooks.showAlbumCover = [log](QWidget*, const posts::PostFilePtr& cover,
                                 std::function<void(std::optional<qint64>, const QString&)> setCover) {
      log->covers << cover;
      log->setCover = std::move(setCover);
    };
  }
  void TearDown() override {
    testsupport::closeAlerts();
    album.reset();
    uihooks::slot<postwindows::Hooks>() = {};
    AlbumViewController::setFolderPanelForTesting({});
    postfeed::FeedPictures::shared().clear();
    BundleEx::setLanguage(QStringLiteral("en"));
    SinglePostTest::TearDown();
  }

  static QByteArray picture(const QColor& a, const QColor& b, int w = 240, int h = 180) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  // An album item added by the account, its picture (a video's thumbnail) stored by the emulator.
  QJsonObject item(const QString& objectId, const QString& account, const QString& fileName = QString(),
                   const QColor& colour = QColor(0x4A, 0x90, 0xE2)) {
    const bool video = fileName.endsWith(QLatin1String(".mp4"));
    const QString name = fileName.isEmpty() ? objectId + QStringLiteral(".jpg") : fileName;
    QJsonObject json{{"objectId", objectId},   {"creatorId", idOf(account)},
                     {"creatorName", account}, {"filename", name},
                     {"size", 1000},           {"imgWidth", 240},
                     {"imgHeight", 180}};
    if (video) json.insert("thumbObjectId", objectId + QStringLiteral("-thumb"));
    if (video || name.endsWith(QLatin1String(".jpg")))
      emulator->control(QStringLiteral("postfiles.put"),
                        {{"creatorId", idOf(account)},
                         {"objectId", video ? objectId + QStringLiteral("-thumb") : objectId},
                         {"base64", QString::fromLatin1(picture(colour, colour.darker(170)).toBase64())}});
    return json;
  }

  // An album of alice's in the room, named, with the items; its note id.
  qint64 createAlbum(const QString& roomID, const QString& name, const QJsonArray& items) {
    const QString payload = posts::BVPostEditModel::createPayload(name, QString(), roomID);
    const QJsonObject reply = call([&](const QString&, const QString&, api::DataCompletion c) {
      api::PostCalls::instance().createAlbumWithRoomID(roomID, payload, items, std::nullopt, {}, c);
    });
    return reply.value("data").toObject().value("noteId").toString().toLongLong();
  }

  // A group on the service, bob its owner, alice and carol members (who may see its posts); the
  // positions on alice's computer are the local group's.
  void serviceGroup(qint64 id) {
    emulator->control(QStringLiteral("groups.create"),
                      {{"id", id}, {"root", "bob"}, {"members", QJsonArray{"alice", "carol"}}});
  }

  // The emulator's record of a note.
  QJsonObject stateOf(qint64 noteId) {
    const QJsonValue state = emulator->control(QStringLiteral("posts.state"), {});
    for (const QJsonValue& n : state.toObject().value("notes").toArray())
      if (n.toObject().value("noteId").toString() == QString::number(noteId)) return n.toObject();
    return {};
  }

  // Opens the album window on the album (as a room list hands it over) and waits for its fetch.
  void open(qint64 noteId, const QString& roomID, const QString& creator = QStringLiteral("alice"),
            QSize size = QSize(600, 640)) {
    auto note = postOf(noteId, roomID, creator);
    note->type = QStringLiteral("album");
    album = std::make_unique<AlbumViewController>();
    album->note = note;
    album->resize(size);
    album->viewDidLoad();
    album->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return album->viewModel()->post != nullptr; }, 20000));
    ASSERT_TRUE(testsupport::spinUntil([&] { return album->rightsKnown(); }, 20000));
  }

  QStringList shownIds() const {
    QStringList ids;
    for (int i = 0; i < album->numberOfItems(); ++i) ids << (album->fileAt(i) ? album->fileAt(i)->objectID : "-");
    return ids;
  }

  // Waits until every picture tile shown has its picture.
  bool picturesLoaded() {
    return testsupport::spinUntil(
        [&] {
          QImage sink(album->collectionView()->viewport()->size(), QImage::Format_ARGB32);
          album->collectionView()->viewport()->render(&sink);
          for (int i = 0; i < album->numberOfItems(); ++i) {
            AlbumItemCollectionViewCell* tile = album->tileAt(i);
            if (tile && tile->presentImage.isNull()) return false;
          }
          return true;
        },
        20000);
  }

  std::unique_ptr<AlbumViewController> album;
  std::shared_ptr<GalleryLog> galleryLog = std::make_shared<GalleryLog>();
};

}  // namespace albumtest
