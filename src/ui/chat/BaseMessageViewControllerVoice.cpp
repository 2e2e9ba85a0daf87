// Voice messages of a chat: one plays at a time, with a one-second progress tick for the chat
// view's row. The player opens files on its own thread; the GUI thread never waits for it.
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {
const QString kVoiceCannotPlayTextKey = QStringLiteral("chatbase_voice_cannot_play");
}  // namespace

void BaseMessageViewController::playVoiceURL(const QUrl& url, qint64 messageID) {
  if (url.isEmpty()) return;
  if (playingVoiceMessageID) {
    const bool same = *playingVoiceMessageID == messageID;
    stopVoicePlayer();
    if (same) {
      playingVoiceMessageID.reset();
      return;
    }
  }
  playingVoiceMessageID = messageID;
  if (!voicePlayer) {
    auto* player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(player));
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) audioPlayerDidFinishPlaying(player, true);
      if (status == QMediaPlayer::InvalidMedia) voicePlaybackFailed(player);
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player](QMediaPlayer::Error error, const QString&) {
      if (error != QMediaPlayer::NoError) voicePlaybackFailed(player);
    });
    voicePlayer = player;
    // Voice files are ours, on disk; anything else is not opened.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isReadable()) {
      voicePlaybackFailed(player);
      return;
    }
    player->setSource(url);
    player->play();
  }
  // The rows' voice items show the playing state from these reports.
  auto report = [this] {
    if (voicePlayer && playingVoiceMessageID)
      Q_EMIT voicePlayerProgress(*playingVoiceMessageID, voicePlayer->position() / 1000.0,
                                 voicePlayer->duration() / 1000.0);
  };
  if (!playerTimer) {
    auto* timer = new QTimer(this);
    timer->setInterval(kPlayerTimerInterval);
    connect(timer, &QTimer::timeout, this, [this, report] {
      playerUpdateTime();
      report();
    });
    timer->start();
    playerTimer = timer;
  }
  playerUpdateTime();
  report();
}

void BaseMessageViewController::playerUpdateTime() {}

QMediaPlayer* BaseMessageViewController::voicePlayerForTesting() const {
  return voicePlayer;
}

QTimer* BaseMessageViewController::playerTimerForTesting() const {
  return playerTimer;
}

void BaseMessageViewController::stopVoicePlayer() {
  dropVoicePlayer();
}

void BaseMessageViewController::dropVoicePlayer() {
  const bool wasPlaying = voicePlayer || playerTimer;
  if (QMediaPlayer* player = voicePlayer) {
    voicePlayer = nullptr;
    player->disconnect(this);
    player->stop();
    // Its own signal may be what brought us here.
    player->deleteLater();
  }
  if (QTimer* timer = playerTimer) {
    playerTimer = nullptr;
    timer->stop();
    timer->deleteLater();
  }
  if (wasPlaying) Q_EMIT voicePlayerStopped();
}

void BaseMessageViewController::audioPlayerDidFinishPlaying(QMediaPlayer* player, bool /*successfully*/) {
  if (!player || player != voicePlayer) return;
  stopVoicePlayer();
  playingVoiceMessageID.reset();
}

void BaseMessageViewController::voicePlaybackFailed(QMediaPlayer* player) {
  // Only the player of the playing message speaks, once.
  if (!player || player != voicePlayer) return;
  const QString reason = player->errorString();
  DLogWarn("voice message cannot be played: %@",
           reason.isEmpty() ? QStringLiteral("not a readable local file") : reason);
  stopVoicePlayer();
  playingVoiceMessageID.reset();
  showAlert(foundation::localized(kVoiceCannotPlayTextKey));
}
