// The calendar popup of the start and end pickers.
#include "core/foundation/Log.h"
#include "ui/schedule/DNMRDatePickViewController.h"

void DNMRDatePickViewController::openCalendar(bool endCalendar) {
  DLogWarn("%s the calendar popup is not available (end: %d)", __func__, endCalendar);
}
