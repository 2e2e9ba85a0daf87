#pragma once
// One row of the sticker store's lists (64 high): the set's picture, its title, its download
// count, the state icon (download, check, or the drag handle in edit mode), the new mark and, in
// edit mode, the delete icon. While the set's pictures are being fetched the row shows how many
// have arrived ("3/8", in place of the state icon, whose button then does nothing; in edit mode in
// place of the count); once the fetch failed, the failure text in place of the count, and the
// state icon offers the download again. The row is painted by its list; the list asks it where
// its buttons are for hit-testing. GUI thread.
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

#include "core/stickers/StickerSet.h"
#include "ui/stickers/StickerStoreLists.h"

class QPainter;

class StickerTableCellView {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kLeadingEdit = 45;
  static constexpr int kLeading = 16;
  static constexpr int kAvatarSide = 44;
  static constexpr int kIconSide = 24;

  static QString reuseIdentifier() { return QStringLiteral("StickerTableCellView"); }

  using Fetch = stickerstore::SetFetch;

  // Picture, title and count of the set.
  void setData(const StickerSetPtr& set, int localeLanguage);
  // Shows the cached picture, else starts loading it (pictureArrived runs once it is cached).
  void setSticker(const StickerPtr& sticker);
  void setIsDownloaded(bool downloaded);
  void setEditMode(bool editMode);
  void setNewMarkHidden(bool hidden) { newMarkHidden_ = hidden; }
  void setCountText(const QString& text) { countText_ = text; }
  // After setIsDownloaded and setEditMode. `progress`: the "done/total" text while fetching.
  void setFetch(Fetch fetch, const QString& progress = {});
  void prepareForReuse();

  // Repaint request for a picture that arrived after the row was painted.
  std::function<void()> pictureArrived;

  void paint(QPainter* painter, const QRect& rect, bool clicked) const;
  // Hit areas in the row's own rectangle.
  QRect downloadButtonRect(const QRect& rect) const;
  QRect deleteButtonRect(const QRect& rect) const;
  QRect dragHandleRect(const QRect& rect) const;

  const QString& title() const { return title_; }
  const QString& countText() const { return countText_; }
  const QString& stateIconName() const { return stateIcon_; }
  bool editMode() const { return editMode_; }
  bool newMarkHidden() const { return newMarkHidden_; }
  Fetch fetch() const { return fetch_; }
  const QString& progressText() const { return progressText_; }
  // The line under the title: the count, or the fetch's progress or failure.
  QString secondLine() const;
  int avatarLeading() const { return editMode_ ? kLeadingEdit : kLeading; }
  const QImage& avatar() const { return avatar_; }
  const QString& reloadKey() const { return reloadKey_; }

 private:
  QString title_;
  QString countText_;
  QString stateIcon_;
  QImage avatar_;
  QString reloadKey_;
  QString progressText_;
  Fetch fetch_ = Fetch::None;
  bool editMode_ = false;
  bool downloaded_ = false;
  bool newMarkHidden_ = true;
};
