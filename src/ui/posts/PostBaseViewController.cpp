/*
 * Computes the room id text of a post window, saves a post's file where the user chooses, and
 * manages the contact chooser and the closing of pop-ups. A save runs panel, servicer download,
 * main queue, background write, then main queue again, where finishSave takes the mask down and
 * emits the signal. Both chooser methods go through chooserWindow, which makes or reuses one
 * window, and then set that chooser's options and callback. Windows report closing to
 * didCloseWindow, which empties the matching slot so that the next request builds a new one.
 */
#include "ui/posts/PostBaseViewController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QSaveFile>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

// One panel shared by all post windows, built on first use. An empty function means no override,
// which is how offerSavePanel tests it.
PostBaseViewController::SavePanel& savePanelOverride() {
  static PostBaseViewController::SavePanel panel;
  return panel;
}

// Picks the panel in a fixed order: the override, then the chat services' panel, then a Qt dialog.
// The call may return before the user has picked, so whatever `chosen` needs must be captured by
// value.
void offerSavePanel(QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen) {
  if (const auto& panel = savePanelOverride()) {
    panel(parent, proposedName, std::move(chosen));
    return;
  }
  if (const auto& panel = chatsave::services().savePanel) {
    panel(parent, proposedName, std::move(chosen));
    return;
  }
  // The chat views' default: window-modal, never waiting here.
  auto* dialog = new QFileDialog(parent);
  // open() returns at once and no code here keeps the pointer, so the dialog has to free itself
  // when it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(chatsave::saveFolder());
  dialog->selectFile(proposedName);
  // The panel's own replace question would miss the extension put back on the typed name.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // Qt emits fileSelected only when the dialog is accepted, so a cancelled dialog never calls
  // `chosen` and nothing has to be undone.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
  dialog->open();
}

// Blocking: never on the GUI thread. The target is replaced only by a complete file.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and renames it over the target in commit(). Each early
  // return leaves an existing target as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write, such as on a full disk, counts as a failure just like an error result of -1.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

PostBaseViewController::PostBaseViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {}

PostBaseViewController::~PostBaseViewController() = default;

// Passing an empty function removes the override, and offerSavePanel falls back to the usual
// panels.
void PostBaseViewController::setSavePanelForTesting(SavePanel panel) {
  savePanelOverride() = std::move(panel);
}

// ---- Room id ----

QString PostBaseViewController::createRoomIDString() const {
  return roomIDStringFor(usageType, roomInfo, contact);
}

// Both people in a one-to-one room get the same text, because the order depends on the numbers and
// not on who is asking: 9 and 10 give "9-10" on either side.
QString PostBaseViewController::roomIDStringFor(qint32 usageType, const RoomInfo& roomInfo, const ContactPtr& contact) {
  if (usageType == kUsageGroupPost) {
    // get_if gives null when the variant holds a ChatRoom or nothing, so the three tests must stay
    // in this order: right alternative, non-null record, id present.
    const auto* group = std::get_if<GroupInfoPtr>(&roomInfo);
    if (!group || !*group || !(*group)->groupId) return {};
    return QString::number(*(*group)->groupId);
  }
  if (usageType != kUsageContactPost || !contact) return {};
  const qint64 own = LoginManager::instance().user_id();
  const QString ownText = QString::number(own);
  // Tested before the peer's userId, so this kind of contact gets its id even when userId is
  // missing.
  if (contact->isSBAccount()) return ownText + QLatin1Char('-') + ownText;
  if (!contact->userId) return {};
  const qint64 peer = *contact->userId;
  // Compared as numbers: 9 comes before 10. Equal ids put the own one first, the same text.
  if (peer < own) return QString::number(peer) + QLatin1Char('-') + ownText;
  return ownText + QLatin1Char('-') + QString::number(peer);
}

// ---- Saving a file ----

void PostBaseViewController::openFile(const posts::PostFilePtr& file, const posts::PostPtr&) {
  if (!file) return;
  const chatsave::ProposedName proposed = chatsave::splitExtension(file->fileName);
  QPointer<PostBaseViewController> self(this);
  // The lambda can run long after openFile has returned. It holds the file by shared pointer and
  // the window only weakly, so a window closed meanwhile is noticed and not touched.
  offerSavePanel(this, proposed.name, [self, file, proposed](const QString& chosen) {
    if (!self || chosen.isEmpty()) return;
    const QString target = chatsave::savedPath(chosen, proposed.extension);
    // Looked up after the user has picked, not when the panel opens, so the download uses the
    // servicer that is current at that moment.
    const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
    if (!servicer) {
      DLogWarn("post file save: no post servicer for the signed-in account");
      self->finishSave(target, false);
      return;
    }
    // Raised only once a servicer is known. From here each outcome has to reach `done`, because
    // finishSave is what takes the mask down again; the exception is a window that no longer
    // exists.
    self->hudShow(true);
    // Every answer comes back through the main queue, whichever thread gave it, and only
    // while this window lives; the write itself runs on a background queue.
    const auto done = [self, target](bool saved) {
      platform::DispatchQueue::main()->async([self, target, saved] {
        if (self) self->finishSave(target, saved);
      });
    };
    // Images arrive as bytes in memory and are written out; other files arrive as a local
    // temporary file, which is copied.
    if (file->isImageFile()) {
      servicer->getPostFileImageData(
          file->objectID, file->creatorID, file->zipPassword,
          [self, target, done](const std::optional<QByteArray>& data) {
            if (!data) {
              done(false);
              return;
            }
            const QByteArray bytes = *data;
            // The detour through the main queue is there to look at `self`: a QPointer to a widget
            // may be tested reliably only on the GUI thread. If the window is gone, the write is
            // dropped before it starts.
            platform::DispatchQueue::main()->async([self, target, bytes, done] {
              if (!self) return;
              platform::DispatchQueue::global()->async([target, bytes, done] { done(writeAtomically(target, bytes)); });
            });
          });
      return;
    }
    servicer->getPostFileTempPathURL(file->objectID, file->creatorID, file->zipPassword, file->fileName,
                                     [self, target, done](const std::optional<QUrl>& url) {
                                       // The copy below needs a path on disk, so a missing URL and
                                       // one that is not a local file both end as a failed save.
                                       if (!url || !url->isLocalFile()) {
                                         done(false);
                                         return;
                                       }
                                       const QString source = url->toLocalFile();
                                       platform::DispatchQueue::main()->async([self, source, target, done] {
                                         if (!self) return;
                                         platform::DispatchQueue::global()->async([source, target, done] {
                                           // The copy returns its failure text, and an empty text
                                           // means success.
                                           const QString failure = chatsave::copyFileReplacing(source, target);
                                           if (!failure.isEmpty())
                                             DLogWarn("post file save: the copy failed: %s", qUtf8Printable(failure));
                                           done(failure.isEmpty());
                                         });
                                       });
                                     });
  });
}

// Ends a save either way, on the GUI thread. The mask comes down before the alert is shown, and
// the signal is emitted for failures too, so a listener gets one answer per finished save.
void PostBaseViewController::finishSave(const QString& path, bool saved) {
  hudShow(false);
  if (!saved) {
    showAlert(platform::stringWithFormat(foundation::localized(kSaveFailedKey), QFileInfo(path).fileName()));
  }
  Q_EMIT fileSaveFinished(path, saved);
}

// ---- Choosers ----

ChooseContactViewController* PostBaseViewController::chooserWindow(const QString& titleKey, int chooseType) {
  if (chooseForwardWindowController() && chooseForwardViewController_) return chooseForwardViewController_;
  auto* window = new CustomTittleWindowController(foundation::localized(titleKey), this);
  auto* chooser = new ChooseContactViewController;
  window->setContentViewController(chooser);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &PostBaseViewController::didCloseWindow);
  QPointer<PostBaseViewController> self(this);
  QPointer<CustomTittleWindowController> weakWindow(window);
  // Runs later, when the slot may already hold another window. Comparing with the window this
  // closure was made for keeps a late call from clearing a newer one's slot.
  chooser->closeWindowCompletion = [self, weakWindow] {
    if (self && weakWindow && self->chooseForwardWindowController() == weakWindow.data())
      self->setChooseForwardWindowController(nullptr);
  };
  chooser->chooseType = chooseType;
  chooseForwardViewController_ = chooser;
  setChooseForwardWindowController(window);
  return chooser;
}

void PostBaseViewController::showForwardChooseViewControllerFromPost(bool hideSecretGroup, ChosenTargets callback) {
  ChooseContactViewController* chooser = chooserWindow(kForwardTitleKey, kForwardChooseType);
  chooser->hideSecretGroup = hideSecretGroup;
  chooser->reloadDataSource();
  // Assigned on every request, so a reused chooser answers the latest caller. The inner test
  // matters because calling an empty std::function throws.
  chooser->onSendButton = [callback](const QList<choose::Entry>& selected) {
    if (callback) callback(selected);
  };
  chooseForwardWindowController()->show();
  chooseForwardWindowController()->raise();
}

void PostBaseViewController::showContactChooseViewController(const std::optional<QList<choose::Entry>>& selected,
                                                             ChosenTargets callback) {
  ChooseContactViewController* chooser = chooserWindow(kSpecificFriendsKey, kFriendsChooseType);
  chooser->setConfirmButtonStr(foundation::localized(kSelectButtonKey));
  chooser->hideGroup = true;
  chooser->hideBot = true;
  chooser->hideRecent = true;
  chooser->hideSecretGroup = true;
  chooser->allowEmptySelection = false;
  chooser->reloadDataSource();
  // The reload empties the selection; an earlier choice is given back only when asked.
  chooser->selectedContacts = selected.value_or(QList<choose::Entry>());
  chooser->onSendButton = [callback](const QList<choose::Entry>& chosen) {
    if (callback) callback(chosen);
  };
  chooseForwardWindowController()->show();
  chooseForwardWindowController()->raise();
}

// ---- Window events ----

void PostBaseViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  if (windowController == chooseForwardWindowController()) {
    setChooseForwardWindowController(nullptr);
  } else if (windowController == postLikeWindowController_) {
    postLikeWindowController_ = nullptr;
    windowController->deleteLater();
  } else if (windowController == postGalleryWindowController_) {
    postGalleryViewController_ = nullptr;
    postGalleryWindowController_ = nullptr;
    windowController->deleteLater();
  } else {
    // The file list window also ends up here: its slots are not cleared, which lets openFileList
    // use the same window again.
    DNMRAlertBaseViewController::didCloseWindow(windowController);
  }
}

void PostBaseViewController::viewDidDisappear() {
  // The pointer is kept in a local because closing the window can empty the slot through
  // didCloseWindow or closeWindowCompletion. Clearing it again afterwards is harmless.
  if (CustomTittleWindowController* chooser = chooseForwardWindowController()) {
    chooser->closeWindow();
    setChooseForwardWindowController(nullptr);
  }
  closeLikeWindow();
  closeGalleryWindow();
}

void PostBaseViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // A minimised window stays on its way; only being taken off screen closes the pop-ups.
  if (!event->spontaneous()) viewDidDisappear();
}
