#pragma once
// The outgoing ring tone as the newer call engine plays it. The engine holds no sound code: the
// window side registers a maker of players (Qt Multimedia); without one there is no sound.
#include <QString>
#include <functional>
#include <memory>

namespace calls {

class BVCallRingTone {
 public:
  virtual ~BVCallRingTone() = default;
  virtual void setNumberOfLoops(int loops) = 0;  // -1: without end
  virtual bool prepareToPlay() = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
};

// A player of the bundle's sound `name` of type `type`: null with an empty error when the sound
// does not exist, null with the error's text when the player cannot be made.
using BVCallRingToneMaker =
    std::function<std::unique_ptr<BVCallRingTone>(const QString& name, const QString& type, QString* error)>;

void setBVCallRingToneMaker(BVCallRingToneMaker maker);
BVCallRingToneMaker bvCallRingToneMaker();

}  // namespace calls
