#pragma once
// Work of the create-group window built elsewhere: the crop sheet for the group photo and the
// one-date calendar for a temporary group's disband date. The window calls each hook at its moment; an unset hook is
// logged and does nothing. Registered once at start on the GUI thread.
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <functional>
#include <optional>

class CreateGroupViewController;

namespace creategrouplater {

struct Later {
  // The chosen picture, to be cropped square (group photo kind); `done` gets the cropped image
  // and is not called when the user cancels.
  std::function<void(CreateGroupViewController& window, const QImage& image,
                     std::function<void(const QImage& cropped)> done)>
      cropGroupPhoto;
  // A modal month calendar picking one day between `minDate` and `maxDate`, showing the month of
  // `shown`; `done` gets the day, or none when cancelled.
  std::function<void(CreateGroupViewController& window, const QDateTime& minDate, const QDateTime& maxDate,
                     const QDateTime& shown, std::function<void(std::optional<QDateTime> date)> done)>
      pickDisbandDate;
};

void setLater(Later later);
const Later& later();

}  // namespace creategrouplater
