/*
 * Supplies the main window with its album window and its add-to-album chooser by putting two
 * factories into the shared post windows, each of which builds a view, fills it and hands it over
 * without a parent.
 */
#include "app/AlbumWindowWiring.h"

#include <QPointer>

#include "ui/album/AlbumAddViewController.h"
#include "ui/album/AlbumViewController.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"

namespace app {

void albumWindowContent() {
  // Changes a copy of the registered set and stores it back at the end, so factories registered
  // earlier survive.
  mainview::PostWindows windows = mainview::postWindows();
  windows.makeAlbum = [](MainViewController* host, const posts::PostPtr& note,
                         std::optional<int> selectMode) -> QWidget* {
    if (!note) return nullptr;
    auto* content = new AlbumViewController;
    content->note = note;
    // The album may outlive the main view; the guarded pointer then turns its callback into
    // nothing.
    QPointer<MainViewController> main(host);
    content->goToEditPostWithPost = [main](const posts::PostPtr& album) {
      if (main) main->goToEditPostWithPost(QVariant::fromValue(album));
    };
    // Loaded only after its fields are set, and before the select mode is switched on.
    content->viewDidLoad();
    // A chat's post list opens the album ready to choose items.
    if (selectMode == 1) content->setSelectMode(true);
    return content;
  };
  windows.makeAlbumAdd = [](MainViewController* host, const mainview::AlbumAddSetup& setup) -> QWidget* {
    auto* chooser = new AlbumAddViewController;
    chooser->roomId = setup.roomId;
    chooser->contact = setup.contact;
    chooser->roomInfo = setup.roomInfo;
    chooser->presetMedias = setup.presetMedias;
    QPointer<MainViewController> main(host);
    chooser->finishSelectAddAlbumWithRoomId = [main](const QString& roomId, const ContactPtr& contact,
                                                     const QVariant& roomInfo, const posts::PostPtr& note,
                                                     const QVariantList& presetMedias) {
      if (main && main->postWindows())
        main->postWindows()->finishSelectAddAlbumWithRoomId(roomId, contact, roomInfo, note, presetMedias);
    };
    chooser->viewDidLoad();
    return chooser;
  };
  mainview::setPostWindows(std::move(windows));
}

}  // namespace app
