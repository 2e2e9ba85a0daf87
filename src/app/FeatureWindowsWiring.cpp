/*
 * Fills the sticker store's slot among the main window's feature windows, reusing the store that
 * is already there or making one.
 */
#include "app/FeatureWindowsWiring.h"

#include <QPointer>

#include "app/StickersWiring.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/stickers/StickerStoreViewController.h"

namespace app {

void featureWindowContents(MainViewController::FeatureWindows& features) {
  features.stickerStoreContent = [](MainViewController* main, QWidget* current,
                                    const mainview::FeatureRequest& request) -> QWidget* {
    auto* store = qobject_cast<StickerStoreViewController*>(current);
    if (!store) {
      QPointer<MainViewController> owner(main);
      // The back button can outlive the main window, so it holds a QPointer, which turns null when
      // that window is destroyed.
      store = qobject_cast<StickerStoreViewController*>(makeStoreContent([owner] {
        if (owner) owner->featureWindows()->stickerStoreViewControllerHidden(true);
      }));
    }
    // Without a set id a reused store stays on the page it was showing.
    if (store && request.stickerSetID) {
      store->setSelectedPage(0);
      store->showStickerInfoViewBySetID(*request.stickerSetID);
    }
    return store;
  };
}

}  // namespace app
