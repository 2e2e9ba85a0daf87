#pragma once
// The bubble item of sticker messages (kind 33): a 180-point square showing the sticker as a
// still picture, a looping GIF ("st3_" ids) or a looping vector animation ("st2_" ids), with a
// quote block and a rounded bubble above it when the message quotes another one.
//
// Pictures come from the shared caches under their address strings; on a miss they are read
// and decoded off the GUI thread. A still picture fetched from the sticker host is also saved
// as the sticker's local file (PNG, written atomically, inside the sticker folder only), so that
// later rows read it from disk. Late results are dropped once the item is gone.
#include <QColor>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/records/MessageProtocol.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageStickerItemView.h"
#include "ui/cells/StickerLocation.h"

class IMMessageStickerItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kQuotedHeight = 229;

  IMMessageStickerItem();
  ~IMMessageStickerItem() override;

  // The sticker shown (checked ids and the locations made from them); none: no view.
  std::optional<cells::StickerLocation> sticker;
  // Sets `sticker` from the two ids of the message; ids that fail the check leave none.
  void setSticker(qint64 stickerSetID, const QString& stickerID);
  // The global id of the quoted message; none when the sticker quotes nothing.
  std::optional<qint64> quoteGlobalId;
  // The quoted message once found; null otherwise.
  std::shared_ptr<MessageProtocol> quoteChat;
  QString quoteDisplayName;

  // Null without a sticker; built on the first call and kept until clearCachedMediaViews.
  MessageItemView* mediaView() override;
  const MessageItemView* builtMediaView() const override;
  // 180 x 229 with a quote, else 180 x 180.
  QSizeF mediaViewDisplaySize() override;
  // Drops the container; the quote block stays and is reused by the next one.
  void clearCachedMediaViews() override;
  // Recolours the existing quote bar and labels; the colour is not kept.
  void setTextColor(const QColor& color) override;

  // The quote block: null without quoteGlobalId; built on the first call and kept.
  StickerQuoteBlock* quoteView();
  // Writes the block's two lines from the quoted message.
  void setupQutoeView();
  // The second line for a quoted message (its kind's summary).
  static QString quoteSubtitle(const MessageProtocol& quoted);

  IMMessageStickerItemView* cachedMediaView() const { return cachedMediaView_.get(); }

 private:
  void loadStillImage(const std::weak_ptr<IMMessageStickerItemView>& view);
  void loadMovingPicture(const std::weak_ptr<IMMessageStickerItemView>& view, bool lottie);

  std::shared_ptr<IMMessageStickerItemView> cachedMediaView_;
  std::optional<StickerQuoteBlock> quoteView_;
  // Alive while the item is: background loads hold it weakly.
  std::shared_ptr<IMMessageStickerItem*> self_;
};
