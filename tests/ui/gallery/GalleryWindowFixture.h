/*
 * Answers the gallery's post-file fetches in the same call, from PNG bytes held in a hash by
 * object id. The builders store a file's bytes as they create the file; an id without an entry is
 * answered with no data. A test builds files and passes them to showFiles, which fills, selects
 * and shows in that order.
 */
#pragma once
// A gallery content shown offscreen at the size of its window, its post files answered from a
// table of pictures by object id.
#include <QHash>
#include <QTest>

#include "GalleryTestSupport.h"
#include "core/posts/PostFile.h"
#include "ui/foundation/CursorButton.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryImageView.h"

namespace gallerytest {

class GalleryWindowTest : public GalleryTest {
 protected:
  void SetUp() override {
    GalleryTest::SetUp();
    if (HasFatalFailure()) return;
    gallery::services().postFileData = [this](const posts::PostFilePtr& file, bool thumbnail, auto done) {
      ++fileFetches;
      // Files from file() carry no separate thumbnail id; video() sets one and stores its bytes
      // too.
      const QString id = thumbnail ? file->thumbObjectID : file->objectID;
      if (stored.contains(id)) {
        done(stored.value(id));
      } else {
        done(std::nullopt);
      }
    };
    gallery = new BVGalleryViewController;
    gallery->resize(900, 640);
  }
  void TearDown() override {
    // Deleted before the base restores the services, whose replacements capture this fixture. A
    // test may have deleted the gallery itself; the QPointer is then null and the delete does
    // nothing.
    delete gallery.data();
    GalleryTest::TearDown();
  }

  posts::PostFilePtr file(const QString& id, const QString& name, QColor colour, QSize size = QSize(400, 300)) {
    auto f = std::make_shared<posts::PostFile>();
    f->objectID = id;
    f->fileName = name;
    f->creatorID = 5;
    f->noteID = 77;
    stored.insert(id, pngBytes(picture(size, colour)));
    return f;
  }
  posts::PostFilePtr video(const QString& id, QColor colour) {
    auto f = file(id, id + QStringLiteral(".mp4"), colour);
    f->thumbObjectID = id + QStringLiteral("-thumb");
    stored.insert(f->thumbObjectID, pngBytes(picture(QSize(320, 180), colour)));
    return f;
  }
  void showFiles(const QList<posts::PostFilePtr>& files, qint64 index = 0) {
    gallery->setPostFiles(files);
    gallery->setSelectedIndex(index);
    gallery->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
  }
  bool pictureShown() {
    // True for a picture of whichever item, so tests that care compare sizes.
    return testsupport::spinUntil([this] { return !gallery->mainImageView()->image().isNull(); });
  }
  // Keys go where the window sends them: the widget holding the focus, which is the gallery.
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = gallery->focusWidget() ? gallery->focusWidget() : gallery.data();
    EXPECT_EQ(target, gallery.data());
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }

  QPointer<BVGalleryViewController> gallery;
  QHash<QString, QByteArray> stored;
  int fileFetches = 0;
};

}  // namespace gallerytest
