#pragma once
// The bubble of an album event of a room's posts: an album posted (710) or photos added to one
// (711). 240 points wide: the heading, the album's name in bold (at most two lines) and the
// album's cover, 190 points high, across the bubble's width. Clicks are the chat view's (it opens
// the post; the cell hands them on). The bubble is built once and kept for the item's whole life;
// the cover is fetched at most once per item, when the bubble is built without a ready one.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/cells/KanbanTextBlock.h"
#include "ui/cells/NoteMessageFields.h"

class IMMessageNoteAlbumAddItem : public KanbanBubbleItem {
  Q_OBJECT

 public:
  static constexpr double kWidth = 240;
  static constexpr double kCoverHeight = 190;
  static constexpr double kTextInset = 16;
  static constexpr double kHeadingHeight = 17;
  static constexpr double kNameMaxWidth = 208;

  IMMessageNoteAlbumAddItem();
  ~IMMessageNoteAlbumAddItem() override;

  // The event parsed from the message's JSON text; an empty object means none.
  void setNoteMessageInfo(const QJsonObject& event) { noteMessageInfo = cells::NoteMessageFields::fromJSON(event); }
  std::optional<cells::NoteMessageFields> noteMessageInfo;
  QString topText;  // the heading the chat view chose (null: none)

  QString getTopText() const { return topText; }
  QString getPayloadContent() const;
  QRectF getPayloadContentRect() const;

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;
  void setTextColor(const QColor& color) override;

  // The painted parts, placed when the bubble is built (frames in the bubble's coordinates).
  struct Parts {
    cells::KanbanTextBlock topLabel;
    cells::KanbanTextBlock subLabel;
    QRectF coverImageView;
  };
  const std::optional<Parts>& parts() const { return parts_; }
  // The cover shown: null while it loads, after a failed download, or without a cover.
  const QImage& coverImage() const { return coverImage_; }
  bool isLoadingCover() const { return loadingCover_; }

  // The cover download: the signed-in account's post files, registered by the application; asked
  // only with checked ids. `done` may run on any thread. Until it is set: logged, and the cover
  // stays empty.
  using CoverDone = std::function<void(const std::optional<QByteArray>& data)>;
  using CoverDownload = std::function<void(const cells::NoteMessageFields::CoverRequest& request, CoverDone done)>;
  static void setCoverDownload(CoverDownload download);

 private:
  void startCoverDownload();

  std::optional<Parts> parts_;
  QImage coverImage_;
  bool loadingCover_ = false;
};
