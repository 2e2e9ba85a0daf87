#pragma once
// One painted row of the notification list: who did what, when and where, with an avatar, an
// optional small icon (mention, like or the reaction's GIF) and the unread dot. The row is a
// plain object that the list's delegate fills for the entry it paints (setupWithNotificationInfo)
// and then paints; nothing here is a widget.
//
// Late results (avatars, the reaction's GIF name) come through completions that hold the row
// weakly and apply only while its reuseKey still names the entry they were asked for; either
// way the arrival handler is told, so the list repaints and the next fill takes the kept
// picture. GUI thread only.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>

#include "ui/foundation/Palette.h"
#include "ui/notifications/NotificationListModel.h"

class QPainter;

class NotificationListCell {
 public:
  static constexpr int kRowHeight = 76;
  static constexpr int kAvatarSize = 44;
  static constexpr int kSmallIconSize = 20;
  static constexpr int kMaxTopLines = 2;
  static constexpr char kTopColor[] = DNMR_HEX_MAIN_TEXT;
  static constexpr char kBottomColor[] = DNMR_HEX_SECONDARY_TEXT;
  static constexpr char kRowColor[] = DNMR_HEX_WINDOW_BACKGROUND;
  static constexpr char kHoverColor[] = DNMR_HEX_SOFT_FILL;
  static constexpr char kSelectionColor[] = DNMR_HEX_SELECTED_BACKGROUND;
  static constexpr char kBotImage[] = "offcial_img";
  static constexpr char kMentionImage[] = "notification_feedback_mention";
  static constexpr char kLikeImage[] = "icon_momentfeedback_like";

  // The picture of a photo key now when in memory (null otherwise), or later through `arrived`
  // on the GUI thread (a null image when there is none).
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);
  // Tests: the GIF names the catalogue gave are forgotten.
  static void resetReactionGifNamesForTesting();

  NotificationListCell();
  ~NotificationListCell();
  NotificationListCell(const NotificationListCell&) = delete;
  NotificationListCell& operator=(const NotificationListCell&) = delete;

  static QString nib() { return QStringLiteral("NotificationListCell"); }
  static QString cellReuseIdentifier() { return QStringLiteral("NotificationListCell"); }

  // A late picture or GIF name arrived for the entry of `key` (applied: the row still shows it).
  void setArrivedHandler(std::function<void(const QString& key, bool applied)> handler) {
    arrivedHandler_ = std::move(handler);
  }

  void prepareForReuse();
  void setupWithNotificationInfo(const NotificationInfoPtr& info);
  void setupPostDisplay(const NotificationInfo& info);
  void setupContactAvatar(const NotificationInfo& info);
  void setupSelfAvatar();

  // Paints the row into `rect`; `gifFrame` is the current frame of the reaction GIF (null: none).
  void paint(QPainter* painter, const QRect& rect, bool hovered, bool selected, const QImage& gifFrame) const;

  // --- What the row shows (read by painting and tests) ---
  const QString& reuseKey() const { return reuseKey_; }
  const QString& topText() const { return topText_; }
  // Bold ranges of the top text; empty for the label's own (all bold) look.
  const QList<QTextLayout::FormatRange>& topFormats() const { return topFormats_; }
  bool topStyled() const { return topStyled_; }
  const QString& bottomLeftText() const { return bottomLeftText_; }
  const QString& bottomRightText() const { return bottomRightText_; }
  bool bottomRightHidden() const { return bottomRightHidden_; }
  bool unreadDotHidden() const { return unreadDotHidden_; }
  const QImage& avatarImage() const { return avatarImage_; }
  bool nameAvatarHidden() const { return nameAvatarHidden_; }
  const QString& initialsText() const { return initialsText_; }
  const QColor& initialsColor() const { return initialsColor_; }
  const QString& smallIconName() const { return smallIconName_; }
  const QString& gifName() const { return gifName_; }
  const QString& gifReuseKey() const { return gifReuseKey_; }

 private:
  enum class PhotoKind { User, Post };
  void setSentence(const QString& text, const QString& boldName);
  void setNamePlusText(const QString& name, const QString& text);
  void setPlain(const QString& text);
  void setPlaceGroupName(const NotificationInfo& info);
  void setupTexts(const NotificationInfo& info);
  void setupReminder(const NotificationInfo& info);
  void setupKanban(const NotificationInfo& info);
  void contactAvatar(const ContactPtr& contact, bool botImage, const QString& shownName);
  void groupAvatar(const GroupInfoPtr& group);
  void showInitials(const QString& text, const QColor& color);
  void requestPhoto(const QString& photoKey, PhotoKind kind);
  void photoArrived(const QString& key, const QImage& image, PhotoKind kind);
  void requestReactionGif(const QString& value);

  QString reuseKey_;
  QString topText_;
  QList<QTextLayout::FormatRange> topFormats_;
  bool topStyled_ = false;
  QString bottomLeftText_;
  QString bottomRightText_;
  bool bottomRightHidden_ = true;
  bool unreadDotHidden_ = true;
  QImage avatarImage_;
  bool nameAvatarHidden_ = true;
  QString initialsText_;
  QColor initialsColor_;
  QString smallIconName_;
  QString gifName_;
  QString gifReuseKey_;
  std::function<void(const QString&, bool)> arrivedHandler_;
  // What the completions hold weakly: a completion for a row that is gone does nothing.
  std::shared_ptr<NotificationListCell*> self_;
};
