#pragma once
// The newer engine's outgoing ring tone on Qt Multimedia: a QSoundEffect of the bundle's sound
// (":/sounds/<name>.<type>"). Made and used on the main thread.
#include <QSoundEffect>
#include <memory>

#include "core/calls/newer/BVCallRingTone.h"

class BVCallRingTonePlayer : public calls::BVCallRingTone {
 public:
  explicit BVCallRingTonePlayer(const QUrl& source);

  // The maker the engine asks: null (no error) for a sound the bundle does not have.
  static std::unique_ptr<calls::BVCallRingTone> make(const QString& name, const QString& type, QString* error);
  // Registers make() unless a maker is registered already.
  static void install();

  void setNumberOfLoops(int loops) override;
  bool prepareToPlay() override;
  void play() override;
  void stop() override;
  bool isPlaying() const override;
  int loopCount() const { return effect_.loopCount(); }

 private:
  QSoundEffect effect_;
  // Asked to play and not stopped: a sound still loading plays later, and must still be stopped.
  bool wanted_ = false;
};
