#pragma once
// The bubble of a voice message: a play icon and the recording's length in minutes and seconds,
// with an optional forwarded-from line above them. The chat view owns the audio player: while it
// plays this message it calls startAnimated() and setProgess() on every player tick (the item then
// shows the pause icon and counts the remaining time down) and, when playback stops, endAnimated()
// and setProgess(0, 0). The item plays nothing and takes no clicks; the hosting cell reports them.
// The bubble is built on the first mediaView() and kept for the item's whole life (a clear leaves
// it); icons and text change in place. GUI thread only.
#include <QColor>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/RichText.h"

#include <QTimer>

class IMMessageVoiceRecordItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kWidth = 88;
  static constexpr double kHeight = 36;
  static constexpr double kForwardedHeight = 60;
  static constexpr int kAnimatedTimerIntervalMs = 500;
  static inline const QString kPlayImageName = QStringLiteral("button_send_voice_play");
  static inline const QString kPauseImageName = QStringLiteral("button_send_voice_pause");
  static inline const QString kForwardImageName = QStringLiteral("icon_sign_forward");

  // The parts of the built bubble, in the bubble's coordinates (origin top-left).
  struct Parts {
    QRectF contentView;
    cells::CellImage soundImageView;
    cells::CellLabel durationLabel;
    std::optional<cells::CellImage> forwardIcon;
    std::optional<cells::CellLabel> forwardLabel;
  };

  IMMessageVoiceRecordItem(const QUrl& url, double duration);
  ~IMMessageVoiceRecordItem() override;

  // The voice file; without it the item draws nothing.
  const QUrl& fileUrl() const { return fileUrl_; }
  double duration = 0;  // seconds
  // The forwarded-from line; none when the message was not forwarded.
  std::optional<RichText> forwardDisplayString;

  // Null without a file; otherwise the bubble, built on the first call.
  MessageItemView* mediaView() override;
  // 88 x 36, or 88 x 60 with a forwarded-from line; wider only for a length whose time text
  // does not fit.
  QSizeF mediaViewDisplaySize() override;

  // The pause icon; starts the 0.5-s animation timer unless it runs (a second call only sets the
  // icon again).
  void startAnimated();
  // The timer's tick: nothing changes.
  void updateSoundImageView() {}
  // Stops and forgets a running timer; the play icon.
  void endAnimated();
  // The time text: while playing total - progress, else the whole duration (the arguments are
  // then ignored).
  void setProgess(double progress, double total);
  bool isPlaying() const { return animatedTimer_ != nullptr; }

  // What a chat view does with its player's reports (BaseMessageViewController's
  // voicePlayerProgress and voicePlayerStopped) over the rows it holds. A tick goes to the voice
  // row whose record has the playing message's id: startAnimated(), then the progress (a length
  // the player does not know yet counts as the item's own). A stop goes to every voice row:
  // endAnimated(), then (0, 0).
  static void showPlayerProgress(const QList<IMMessageUIModelPtr>& rows, qint64 messageID, double currentTime,
                                 double duration);
  static void showPlayerStopped(const QList<IMMessageUIModelPtr>& rows);

  // The built bubble's parts; null before the first mediaView().
  const Parts* parts() const { return parts_.get(); }
  // "%02i:%02i" of whole minutes and remaining seconds; negative lengths show as 00:00.
  static QString timeText(double seconds);

 private:
  QColor tintColor() const;
  void buildParts();

  QUrl fileUrl_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<MessageItemView> cachedView_;
  QPointer<QTimer> animatedTimer_;
};
