/*
 * Finds the picture that belongs behind a chat's message table and shows it there.
 * updateBGImageView picks the source of the picture: the chat's own key, a photo from the
 * conversation, or the account's key. Keys are resolved and decoded on a background queue, and the
 * result returns to the main queue, where the widgets are touched. Each update takes a new
 * generation number, and a result carrying an older one is dropped, so a slow load cannot replace
 * a later choice.
 */
#include "ui/chat/ChatWallpaper.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <algorithm>

#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatwallpaper {

namespace {

constexpr int kLargestWallpaperSide = 3840;

// The size limit is set before reading, so the reader delivers the smaller image itself: 7680 x
// 4320 becomes 3840 x 2160. Smaller pictures are not enlarged, and one whose size the reader
// cannot tell is read as it is. A failed read gives a null image, which the callers test for.
QImage readBounded(QImageReader& reader) {
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && std::max(size.width(), size.height()) > kLargestWallpaperSide)
    reader.setScaledSize(size.scaled(kLargestWallpaperSide, kLargestWallpaperSide, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

// The white key shares the prefix but stands for no picture, so it is excluded by name.
bool isBuiltInWallpaperKey(const QString& key) {
  return key.startsWith(QLatin1String("wallpaper_")) && key != kWhiteColorWallpaperKey &&
         !StyleUtil::getImageByName(key).isNull();
}

QString keyToShow(const QString& ownKey, const QString& accountKey) {
  return !ownKey.isEmpty() ? ownKey : (!accountKey.isEmpty() ? accountKey : kDefaultWallpaperKey);
}

// The order decides which picture wins when a key fits several places: white, built-in, media
// folder, custom file, then the default. Only a media folder hit carries a cache key, which is
// what makes showKey store the image.
Choice resolve(const QString& key, const Plan& plan) {
  if (key == kWhiteColorWallpaperKey) return Choice{};
  if (isBuiltInWallpaperKey(key)) return Choice{true, StyleUtil::getImageByName(key), {}};
  if (plan.mediaFolderFirst) {
    // A refused name gives no path.
    const QString media = DNMRMediaFileManager::getFilePathByFileName(key);
    const QImage image = media.isNull() ? QImage() : readWallpaperImage(media);
    if (!image.isNull()) return Choice{true, image, key};
  }
  if (const std::optional<QString> path = customWallpaperPath(key)) {
    const QImage image = readWallpaperImage(*path);
    if (!image.isNull()) return Choice{true, image, {}};
  }
  // Not found is different from no picture: showKey then leaves what is on screen alone.
  if (!plan.missingShowsDefault) return Choice{false, {}, {}};
  DLogWarn("wallpaper: refused a key that names no wallpaper");
  return Choice{true, StyleUtil::getImageByName(kDefaultWallpaperKey), {}};
}

// Accepts a bare file name only: "../a.jpg" fails on its leading dot and "b/a.jpg" on its slash.
std::optional<QString> customWallpaperPath(const QString& key) {
  if (key.isEmpty() || key.startsWith(QLatin1Char('.')) || key.contains(QLatin1Char('/')) ||
      key.contains(QLatin1Char('\\')) || key.contains(QChar(0)) || QDir::isAbsolutePath(key))
    return std::nullopt;
  const QString path = StyleUtil::getImagePathWithWallPaperKey(key);
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (!info.isFile()) return std::nullopt;
  // A link inside the folder may point anywhere: the file it resolves to must be inside too.
  const QString folder = QFileInfo(platform::AppFolders::documents()).canonicalFilePath();
  const QString resolved = info.canonicalFilePath();
  // The added slash keeps a sibling folder out: without it, /u/Docs2/a.jpg would count as inside
  // /u/Docs. The resolved path is returned, so the file read is the one checked here.
  if (folder.isEmpty() || !resolved.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
  return resolved;
}

QImage readWallpaperImage(const QString& path) {
  QImageReader reader(path);
  return readBounded(reader);
}

QImage readWallpaperImage(const QByteArray& data) {
  // The reader does not own its device, so the buffer is declared first and outlives it.
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return readBounded(reader);
}

void applyWallpaper(IMTableView* table, IMBackgroundView* background, const QImage& image) {
  const bool shown = !image.isNull();
  // Without a wallpaper the table paints its own grey; over one it is transparent.
  table->setBackgroundColor(shown ? QColor(Qt::transparent) : palette::chatBackground());
  table->viewport()->setAutoFillBackground(!shown);
  // An opaque viewport would leave the old pixels under its transparent fill.
  table->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !shown);
  table->viewport()->update();
  background->setImage(image);
  background->setVisible(shown);
  background->lower();
}

}  // namespace chatwallpaper

using namespace chatwallpaper;
using platform::DispatchQueue;

// Made on first use and owned by the view through QObject parenting, so nothing deletes it by
// hand.
ChatWallpaper& BaseMessageViewController::wallpaper() {
  if (!wallpaper_) wallpaper_ = new ChatWallpaper(*this);
  return *wallpaper_;
}

void BaseMessageViewController::updateBGImageView() {
  wallpaper().updateBGImageView();
}

// Takes the table once, here; without one, show does nothing. The table's geometry is copied
// unchanged, so picture and table must share one coordinate system.
ChatWallpaper::ChatWallpaper(BaseMessageViewController& view) : QObject(&view), vc_(view) {
  if (ConversationSource* source = vc_.source()) table_ = &source->pageTable();
  backgroundView_ = new IMBackgroundView(&vc_);
  backgroundView_->hide();
  if (table_) {
    backgroundView_->setGeometry(table_->geometry());
    // The picture follows the table wherever the layout puts it.
    table_->installEventFilter(this);
  }
  backgroundView_->lower();
}

bool ChatWallpaper::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && table_ && watched == table_) {
    backgroundView_->setGeometry(table_->geometry());
    backgroundView_->lower();
  }
  // The event is passed on, so the table still handles its own move or resize.
  return QObject::eventFilter(watched, event);
}

void ChatWallpaper::show(const QImage& image) {
  if (table_) applyWallpaper(table_, backgroundView_, image);
}

void ChatWallpaper::updateBGImageView() {
  const quint64 generation = ++generation_;
  ConversationSource* source = vc_.source();
  const std::optional<QString> ownKey = source ? source->wallpaperKey() : std::nullopt;
  // A missing key means no wallpaper at all, while an empty one means the chat has no choice of
  // its own and falls through to the photo or the account's key.
  if (!vc_.canUseBG() || !ownKey) return show(QImage());
  if (!ownKey->isEmpty()) return showKey(*ownKey, generation);
  QPointer<ChatWallpaper> self(this);
  // The answer may come after the view is gone or after a newer update, hence both checks. A false
  // result means there is no photo to wait for.
  const bool photo = source->wallpaperPhoto([self, generation](const QImage& image) {
    if (self && self->generation_ == generation) self->show(image);
  });
  if (!photo) showKey(std::nullopt, generation);
}

void ChatWallpaper::showKey(const std::optional<QString>& ownKey, quint64 generation) {
  // The view's own account name is set after the wallpaper is first asked for.
  const QString account = LoginManager::instance().loginAccountName();
  // Needs a source; updateBGImageView has already returned when there is none.
  const Plan plan = vc_.source()->wallpaperPlan();
  QPointer<ChatWallpaper> self(this);
  // The worker gets copies of the keys and the plan and leaves the view alone; self is looked at
  // again only on the main queue.
  DispatchQueue::global()->async([self, generation, ownKey, account, plan] {
    const QString accountKey =
        ownKey ? QString() : AccountPreferenceManager::instance().getGlobalChatroomBackgroundFileName(account);
    const Choice choice = resolve(keyToShow(ownKey.value_or(QString()), accountKey), plan);
    DispatchQueue::main()->async([self, generation, choice] {
      // If updates 1 and 2 overlap and 1 finishes last, it stops here, before its image is stored
      // or shown.
      if (!self || self->generation_ != generation || !choice.found) return;
      if (!choice.cacheKey.isEmpty()) DNMRMediaFileManager::instance().storeImage(choice.image, choice.cacheKey);
      self->show(choice.image);
    });
  });
}

void ChatWallpaper::wallPaperChangeNotif(const platform::Notification& notification) {
  ConversationSource* source = vc_.source();
  if (!source) return;
  QPointer<ChatWallpaper> self(this);
  // The source receives the notification's object and decides whether to call back; the guard
  // covers a callback that comes after this object is gone.
  source->wallpaperChanged(notification.object, [self] {
    if (self) self->updateBGImageView();
  });
}

namespace chatwallpaper {

// The priority has these strings built before static objects of ordinary priority, in other source
// files too, so those can use them. Despite its text, "wallpaper_default" is the plain background;
// the default picture is "wallpaper_00".
[[gnu::init_priority(101)]] const QString kWhiteColorWallpaperKey = QStringLiteral("wallpaper_default");
[[gnu::init_priority(101)]] const QString kDefaultWallpaperKey = QStringLiteral("wallpaper_00");

}  // namespace chatwallpaper
