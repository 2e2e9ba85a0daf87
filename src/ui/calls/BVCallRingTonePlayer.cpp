/*
 * Plays a bundled sound through QSoundEffect for the call engine, which gets its players from
 * make() once install() has registered it. A wanted_ flag runs beside the effect's own state, so
 * the tone counts as playing from play() until it is stopped or its last loop ends.
 */
#include "ui/calls/BVCallRingTonePlayer.h"

#include <QFile>
#include <QUrl>

BVCallRingTonePlayer::BVCallRingTonePlayer(const QUrl& source) {
  effect_.setSource(source);
  effect_.setVolume(1.0);
  QObject::connect(&effect_, &QSoundEffect::playingChanged, &effect_, [this] {
    if (!effect_.isPlaying() && effect_.loopsRemaining() == 0) wanted_ = false;
  });
}

std::unique_ptr<calls::BVCallRingTone> BVCallRingTonePlayer::make(const QString& name, const QString& type,
                                                                  QString* error) {
  const QString path = QStringLiteral(":/sounds/%1.%2").arg(name, type);
  if (!QFile::exists(path)) {
    if (error) error->clear();
    return nullptr;
  }
  // QFile takes the ":/" form, while a QUrl needs the scheme: "qrc:/sounds/...".
  auto player = std::make_unique<BVCallRingTonePlayer>(QUrl(QStringLiteral("qrc") + path));
  if (player->effect_.status() == QSoundEffect::Error) {
    if (error) *error = QStringLiteral("the sound %1 cannot be played").arg(name);
    return nullptr;
  }
  return player;
}

void BVCallRingTonePlayer::install() {
  if (!calls::bvCallRingToneMaker()) calls::setBVCallRingToneMaker(&BVCallRingTonePlayer::make);
}

void BVCallRingTonePlayer::setNumberOfLoops(int loops) {
  // A count of further plays: -1 never ends, 0 plays once.
  effect_.setLoopCount(loops < 0 ? int(QSoundEffect::Infinite) : loops + 1);
}

bool BVCallRingTonePlayer::prepareToPlay() {
  return effect_.status() != QSoundEffect::Error;
}

void BVCallRingTonePlayer::play() {
  wanted_ = true;
  effect_.play();
}

void BVCallRingTonePlayer::stop() {
  wanted_ = false;
  effect_.stop();
}

bool BVCallRingTonePlayer::isPlaying() const {
  return wanted_ || effect_.isPlaying();
}
