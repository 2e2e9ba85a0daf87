// BoardMeCellItem: the age line, the table of built-in backgrounds and the interface's services.
#include "core/kanban/BoardMeModelCellItem.h"

#include <array>
#include <mutex>

#include "core/foundation/BundleEx.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"

namespace {

const QString kUpdatedKey = QStringLiteral("%@ updated");
const QString kBrandedFirstWallpaper = QStringLiteral("wallpaper_tessal");

// Index 0 is "no background"; its place in the table holds the default wallpaper, never shown here.
constexpr std::array<const char*, 21> kBackgrounds = {
    "wallpaper_default", "wallpaper_00", "wallpaper_01", "wallpaper_02", "wallpaper_03", "wallpaper_04",
    "wallpaper_05",      "wallpaper_06", "wallpaper_16", "wallpaper_17", "wallpaper_18", "wallpaper_07",
    "wallpaper_08",      "wallpaper_09", "wallpaper_19", "wallpaper_10", "wallpaper_11", "wallpaper_12",
    "wallpaper_13",      "wallpaper_14", "wallpaper_15"};

struct ServicesHolder {
  std::mutex mutex;
  BoardMeCellItem::DisplayServices services;
};

// The holder is built on the first call, whichever thread makes it, so registering and reading
// need no set order at start and both reach the same mutex and services.
ServicesHolder& holder() {
  static ServicesHolder h;
  return h;
}

}  // namespace

QString BoardMeCellItem::subString() const {
  // A missing time reads as 0, so kanbans without activity and those with a zero or negative time
  // all end here with no age line.
  const qint64 time = lastLogTimeNumber();
  if (time <= 0) return QStringLiteral("");
  const DisplayServices services = displayServices();
  if (!services.postTimeText) return QStringLiteral("");
  // Whole seconds, as the age text counts them.
  QString age = services.postTimeText(static_cast<double>(time / 1000));
  if (age.isNull()) age = QStringLiteral("");
  return platform::stringWithFormat(foundation::localized(kUpdatedKey), age);
}

QString BoardMeCellItem::backgroundImageName(qint64 index) {
  // The size is cast to signed so that both bounds compare as plain qint64. The table has 21
  // entries: index 20 gives "wallpaper_15", 21 gives a null name. File numbers don't follow the
  // index (8 is "wallpaper_16"), so an entry put in the middle would change the picture of every
  // later index.
  if (index <= 0 || index >= static_cast<qint64>(kBackgrounds.size())) return QString();
  if (index == 1 && FeatureControl::isTessalorne()) return kBrandedFirstWallpaper;
  return QString::fromLatin1(kBackgrounds[static_cast<size_t>(index)]);
}

void BoardMeCellItem::setDisplayServices(DisplayServices services) {
  std::lock_guard lock(holder().mutex);
  holder().services = std::move(services);
}

// Returns a copy made under the lock. Callers run the functions after the lock is released, so a
// slow picture load blocks nobody and a service may itself call back into this class without
// deadlock.
BoardMeCellItem::DisplayServices BoardMeCellItem::displayServices() {
  std::lock_guard lock(holder().mutex);
  return holder().services;
}
