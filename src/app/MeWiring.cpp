/*
 * Hands the image lookups to the reminder, message photo and row picture classes, and fills in the
 * main window's "me" content. The lookups and the summary page's maker are set on the classes
 * themselves, the content function on the features passed in.
 */
#include "app/MeWiring.h"

#include "core/reminders/ReminderModel.h"
#include "core/summary/BVMessagePhotoUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/MeViewController.h"
#include "ui/me/pages/SummaryViewController.h"
#include "ui/me/rows/ReminderRowPictures.h"

namespace app {

void meWindowContent(MainViewController::FeatureWindows& features) {
  ReminderModel::setNamedImageLoader([](const QString& name) { return StyleUtil::getImageByName(name); });
  BVMessagePhotoUtil::setNamedImageLoader([](const QString& name) { return StyleUtil::getImageByName(name); });
  // Stored message thumbnails of the reminder and schedule rows.
  ReminderRowPictures::setMessageThumbnailLookup([](const QString& key, qint64 globalId, const QString& account,
                                                    std::function<void(const QImage&)> done) {
    // The rows' callback takes just the image, so the second value is dropped. The lambda holds
    // its own copy of done, which stays valid if the answer comes after this call has returned.
    BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(key, globalId, account, [done](const QImage& image, bool) {
      if (done) done(image);
    });
  });
  MeViewController::setSummaryPageMaker([]() -> QWidget* { return new SummaryViewController; });
  features.meContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    // Content already there is returned untouched; null or another class leads to a new
    // controller.
    if (auto* me = qobject_cast<MeViewController*>(current)) return me;
    return new MeViewController;
  };
}

}  // namespace app
