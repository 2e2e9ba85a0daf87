/*
 * Makes the post editor for the main window and the read-only file list for the post windows. The
 * main window's table is copied, given one new maker and set back, while the file list hooks are
 * changed in place through a reference. A finished edit travels from the editor's signal back to
 * the post windows of the main window that opened it.
 */
#include "app/PostEditWindowWiring.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/postedit/BVEditFileListViewController.h"
#include "ui/postedit/BVPostEditViewController.h"
#include "ui/posts/PostWindowHooks.h"

namespace app {

namespace {

// The room object the main window hands over, as the post windows hold it.
PostBaseViewController::RoomInfo roomOf(const QVariant& value) {
  // The variant's type must match exactly. Anything else, such as an empty variant or one holding
  // a ContactPtr, gives the monostate, meaning no room.
  if (value.metaType() == QMetaType::fromType<ChatRoomPtr>()) return value.value<ChatRoomPtr>();
  if (value.metaType() == QMetaType::fromType<GroupInfoPtr>()) return value.value<GroupInfoPtr>();
  return std::monostate();
}

}  // namespace

void installPostEditWindow() {
  mainview::PostWindows windows = mainview::postWindows();
  windows.makePostEdit = [](MainViewController* host, const mainview::PostEditSetup& setup) -> QWidget* {
    auto* editor = new BVPostEditViewController;
    editor->contact = setup.contact;
    // The room value may hold a contact instead of a room. It is used only when no contact was
    // given directly, so an explicit contact wins.
    if (!editor->contact && setup.roomInfo.metaType() == QMetaType::fromType<ContactPtr>())
      editor->contact = setup.roomInfo.value<ContactPtr>();
    editor->roomInfo = roomOf(setup.roomInfo);
    editor->usageType = setup.usageType;
    editor->editPost = setup.editPost;
    editor->isMoment = setup.isMoment;
    editor->preSetText = setup.preSetText;
    editor->presetMedias = setup.presetMedias;
    editor->preSetFiles = setup.preSetFiles;
    // The main window may be gone by the time an edit finishes, so it is held weakly and tested
    // first. With the editor as context object, the connection ends when the editor does.
    QPointer<MainViewController> main(host);
    QObject::connect(editor, &BVPostEditViewController::postDidEdit, editor, [main](const posts::PostPtr& post) {
      if (main && main->postWindows()) main->postWindows()->postDidEdit(post);
    });
    // Called last, so that loading finds every preset value and the connection already in place.
    editor->viewDidLoad();
    return editor;
  };
  mainview::setPostWindows(std::move(windows));

  postwindows::Hooks& hooks = postwindows::hooks();
  hooks.makeFileList = []() -> QWidget* {
    auto* list = new BVEditFileListViewController;
    list->canEdit = false;
    return list;
  };
  hooks.showFileList = [](QWidget* fileList, const QList<posts::PostFilePtr>& files) {
    // A null pointer or a widget of another class fails the cast, and the files are then ignored.
    if (auto* list = qobject_cast<BVEditFileListViewController*>(fileList)) list->setPostFiles(files);
  };
}

}  // namespace app
