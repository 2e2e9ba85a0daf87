// SafeboxViewController: the add menu, the text editor and viewer, the toasts, and the desktop's
// panels and openers.
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QScreen>

#include "core/foundation/BundleEx.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/BVSelectMenuViewController.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/safebox/SafeboxViewController.h"
#include "ui/safebox/SafeboxWindowTexts.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace t = safeboxwindowtexts;

namespace {

// Adds new items to the safe box and supplies the windows, toasts and file panels the controller
// uses. The add button runs a modal menu whose row numbers, fixed by this enum, decide between the
// text editor and a file panel; the chosen path then goes to the view model, which reloads the
// list when it is done. The numbers must match the order of the icon and title arrays in
// onUploadButton. Panels and openers are reached through platform(), which puts test overrides
// before the desktop defaults. Windows are held in guarded pointers, so a destroyed one reads as
// null and is made again.
enum AddRow { kRowPhotos = 0, kRowVideos = 1, kRowFiles = 2, kRowText = 3 };

// One set for the whole process, made on first use and returned by reference so that it can be
// replaced in place. Its members start as empty functions, which platform() reads as unset.
SafeboxViewController::Platform& platformOverrides() {
  static SafeboxViewController::Platform overrides;
  return overrides;
}

// The dialog deletes itself on closing and blocks only its parent window, so callers connect to
// it, open it and let go.
QFileDialog* panel(QWidget* parent, const QString& title) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  return dialog;
}

// The defaults of the desktop's panels and openers.
SafeboxViewController::Platform defaults() {
  SafeboxViewController::Platform made;
  made.savePanel = [](QWidget* parent, const QString& proposedName, std::function<void(const QString&)> chosen) {
    QFileDialog* dialog = panel(parent, QString());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(chatsave::saveFolder());
    // Comes after setDirectory, so the bare name is taken as a file in the save folder.
    dialog->selectFile(proposedName);
    // The dialog is the connection's context, so the callback is released together with it.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
    // open returns at once and the answer arrives through the signal; on cancel nothing is called.
    dialog->open();
  };
  made.folderPanel = [](QWidget* parent, const QString& title, std::function<void(const QString&)> chosen) {
    QFileDialog* dialog = panel(parent, title);
    dialog->setFileMode(QFileDialog::Directory);
    // Has an effect only in Directory mode, which is why the mode is set as well.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(chatsave::saveFolder());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
    dialog->open();
  };
  made.openPanel = [](QWidget* parent, const QStringList& nameFilters, const QString& prompt,
                      std::function<void(const QString&)> chosen, std::function<void()> cancelled) {
    QFileDialog* dialog = panel(parent, QString());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    // An empty list leaves the dialog unfiltered, which the Files row relies on.
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
    // Only this panel reports cancelling, because the add menu stays open behind it and has to
    // clear its row.
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [cancelled] { cancelled(); });
    dialog->open();
  };
  made.openFile = [](const QString& path) { filelaunch::openOrReveal(path, &chatsave::revealFile); };
  made.revealFile = [](const QUrl& file) { chatsave::revealFile(file); };
  made.openLink = [](const QUrl& link) { links::openLink(link); };
  return made;
}

}  // namespace

// Replaces the whole set, so passing an empty Platform brings all the defaults back.
void SafeboxViewController::setPlatformForTesting(Platform platform) {
  platformOverrides() = std::move(platform);
}

// Merges anew on every call, so an override set later takes effect at once. With only openFile
// overridden, the result holds that one and five defaults.
SafeboxViewController::Platform SafeboxViewController::platform() {
  // Each member the tests left unset is the default.
  static const Platform fallback = defaults();
  const Platform& set = platformOverrides();
  Platform merged;
  merged.savePanel = set.savePanel ? set.savePanel : fallback.savePanel;
  merged.folderPanel = set.folderPanel ? set.folderPanel : fallback.folderPanel;
  merged.openPanel = set.openPanel ? set.openPanel : fallback.openPanel;
  merged.openFile = set.openFile ? set.openFile : fallback.openFile;
  merged.revealFile = set.revealFile ? set.revealFile : fallback.revealFile;
  merged.openLink = set.openLink ? set.openLink : fallback.openLink;
  return merged;
}

// ---- The add menu ----

void SafeboxViewController::onUploadButton() {
  if (!selectionWindowViewController_) {
    selectionWindowViewController_ = new CustomTittleWindowController(QString(""));
    // The window must outlive its closing, since didCloseWindow still compares it and then deletes
    // it itself.
    selectionWindowViewController_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(selectionWindowViewController_, &CustomTittleWindowController::didCloseWindow, this,
            &SafeboxViewController::didCloseWindow);
  }
  if (!selectMenuViewController_) {
    selectMenuViewController_ = new BVSelectMenuViewController;
    connect(selectMenuViewController_, &BVSelectMenuViewController::menuSelectedIndexWithIndex, this,
            &SafeboxViewController::menuSelectedIndexWithIndex);
  }
  // Icons and titles are parallel arrays: entry 0 of both is Photos and entry 3 is Text, as in
  // AddRow.
  selectMenuViewController_->setIconArray(
      {t::kMenuPhotoImage, t::kMenuVideoImage, t::kMenuFileImage, t::kMenuTextImage});
  selectMenuViewController_->setTitleArray({foundation::localized(t::kPhotosKey), foundation::localized(t::kVideosKey),
                                            foundation::localized(t::kFilesKey), foundation::localized(t::kTextKey)});
  selectionWindowViewController_->setContentViewController(selectMenuViewController_);
  selectionWindowViewController_->setTitleStr(foundation::localized(t::kAddTitleKey));
  // The position is noted before resizing and restored after, so fitting the height to the rows
  // does not shift the window.
  const QPoint origin = selectionWindowViewController_->pos();
  selectionWindowViewController_->resize(kAddMenuWidth,
                                         kAddMenuRowHeight * selectMenuViewController_->numberOfRowsInTableView());
  selectionWindowViewController_->move(origin);
  // Kept last: by the time the modal run ends, didCloseWindow may have cleared both menu pointers.
  windowpresent::runModal(selectionWindowViewController_, nullptr, false, window());
}

// Only asks the window to close; the pointers are cleared in didCloseWindow, which its signal
// reaches.
void SafeboxViewController::closeSelectMenu() {
  if (selectionWindowViewController_) selectionWindowViewController_->closeWindow();
}

void SafeboxViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  // Other windows' closings are left to the base class.
  if (windowController && windowController == selectionWindowViewController_.data()) {
    // The menu's modal run ends with its window; the menu and its window are made anew next time.
    CustomTittleWindowController* closed = selectionWindowViewController_;
    selectionWindowViewController_ = nullptr;
    selectMenuViewController_ = nullptr;
    // Deletion is deferred because this runs inside a signal of that very window.
    closed->deleteLater();
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}

void SafeboxViewController::menuSelectedIndexWithIndex(qint64 row) {
  // The modal menu goes first, so the editor does not open behind it.
  if (row == kRowText) {
    closeSelectMenu();
    openTextEditor();
    return;
  }
  QStringList filters;
  if (row == kRowPhotos)
    filters = {foundation::localized(t::kPhotosKey) + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)")};
  else if (row == kRowVideos)
    filters = {foundation::localized(t::kVideosKey) +
               QStringLiteral(" (*.mp4 *.m4v *.mov *.avi *.mkv *.webm *.mpg *.mpeg *.3gp)")};
  else if (row != kRowFiles)
    return;
  QPointer<SafeboxViewController> self(this);
  // The panel belongs to the menu window while that exists, since that is the window running
  // modally. The cast gives both branches one type.
  QWidget* parent = selectionWindowViewController_ ? static_cast<QWidget*>(selectionWindowViewController_) : this;
  const int chosenRow = static_cast<int>(row);
  platform().openPanel(
      parent, filters, foundation::localized(t::kSelectKey),
      [self, chosenRow](const QString& path) {
        if (!self) return;
        // The menu closes only after a file was really chosen, and before the item is created.
        self->closeSelectMenu();
        self->addChosenFile(chosenRow, path);
      },
      [self] {
        // The menu stays open; the same row may be chosen again.
        if (self && self->selectMenuViewController_) self->selectMenuViewController_->tableView()->clearSelection();
      });
}

void SafeboxViewController::addChosenFile(int row, const QString& path) {
  QPointer<SafeboxViewController> self(this);
  // Shared by the three kinds of file; it may run after the controller is gone, hence the guard.
  const auto reload = [self] {
    if (self) self->loadSafeBoxItem();
  };
  if (row == kRowVideos) {
    viewModel_->createSafeBoxWithVideoUrl(QUrl::fromLocalFile(path), reload);
  } else if (row == kRowFiles) {
    viewModel_->createSafeBoxWithFileUrl(QUrl::fromLocalFile(path), reload);
  } else if (row == kRowPhotos) {
    // The picture is read off the GUI thread (it may be large).
    foundation::runOffGuiThread([path] { return foundation::readPictureFile(path); },
                                [self, reload](const QImage& image) {
                                  if (!self) return;
                                  // A file that cannot be read as a picture gives a null image,
                                  // and nothing is added.
                                  if (image.isNull()) return;
                                  self->viewModel_->createSafeBoxWithImage(image, reload);
                                });
  }
}

// ---- Text editor and viewer ----

namespace {

// A resizable window for an editor, made once and kept; `made` says whether it is new.
ResizableCustomTittleWindowController* editorWindow(QPointer<ResizableCustomTittleWindowController>& slot,
                                                    const QString& title, bool* made) {
  *made = !slot;
  // The made flag is set before this block, because afterwards the slot is never null.
  if (!slot) {
    slot = new ResizableCustomTittleWindowController(title);
    // Closing only hides the window, so it is reused with its size and place until closeEditors
    // deletes it.
    slot->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  return slot;
}

void showEditor(ResizableCustomTittleWindowController* window, EditRemarkViewController* editor, bool made) {
  editor->resize(SafeboxViewController::kEditorWidth, SafeboxViewController::kEditorHeight);
  window->setContentViewController(editor);
  // The window grows to the editor's size but never shrinks, so one the user enlarged stays as it
  // is.
  window->resize(std::max(window->width(), SafeboxViewController::kEditorWidth),
                 std::max(window->height(), SafeboxViewController::kEditorHeight));
  if (made) {
    // Only a new window is centred. On a 1920 by 1080 area at the origin the centre is (959, 539);
    // a 600 by 400 window has its own at (299, 199), so it moves to (660, 340).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      window->move(screen->availableGeometry().center() - window->rect().center());
  }
  window->show();
  // A kept window may be open already but covered, so it is also raised and activated.
  window->raise();
  window->activateWindow();
}

}  // namespace

void SafeboxViewController::openTextEditor() {
  bool made = false;
  ResizableCustomTittleWindowController* window =
      editorWindow(textViewWindowController_, foundation::localized(t::kEditorTitleKey), &made);
  // The window is kept but the editor is new each time, so earlier text does not reappear.
  auto* editor = new EditRemarkViewController;
  editor->setIsEditMode(true);
  // The editor hands its text back through this delegate, in saveEditTextView.
  editor->setDelegate(this);
  textViewViewController_ = editor;
  showEditor(window, editor, made);
}

void SafeboxViewController::saveEditTextView(const QString& text) {
  // Empty text creates nothing and leaves the editor open.
  if (text.isEmpty()) return;
  viewModel_->createSafeBoxWithText(text);
  if (textViewWindowController_) textViewWindowController_->closeWindow();
}

void SafeboxViewController::onSafeboxItemExpand(const SafeBoxMessagePtr& item) {
  if (item) openTextViewer(item);
}

void SafeboxViewController::openTextViewer(const SafeBoxMessagePtr& item) {
  bool made = false;
  ResizableCustomTittleWindowController* window =
      editorWindow(expandWindowController_, foundation::localized(t::kTextKey), &made);
  auto* viewer = new EditRemarkViewController;
  // Read-only, with no delegate set, and in a window of its own, so a text can be viewed while
  // another is being written.
  viewer->setIsEditMode(false);
  viewer->setDefaultContent(item->getMessageString());
  expandViewController_ = viewer;
  showEditor(window, viewer, made);
}

void SafeboxViewController::closeEditors() {
  // Walks over the addresses of the members, so that the members themselves are cleared and not
  // copies.
  for (QPointer<ResizableCustomTittleWindowController>* slot : {&textViewWindowController_, &expandWindowController_}) {
    if (ResizableCustomTittleWindowController* window = *slot) {
      window->closeWindow();
      window->deleteLater();
    }
    *slot = nullptr;
  }
  textViewViewController_ = nullptr;
  expandViewController_ = nullptr;
}

// ---- Toasts ----

void SafeboxViewController::showToast(const QString& text, const QString& iconType) {
  QPointer<SafeboxViewController> self(this);
  // Widgets may be touched only on the GUI thread, so the toast is made there, in a later turn of
  // the event loop.
  platform::DispatchQueue::main()->async([self, text, iconType] {
    if (!self) return;
    auto* toast = new ToastTipView(QRect(self->width() / 2 - 102, 16, kToastWidth, kToastHeight), self);
    toast->setupUI(text, iconType);
    // Replaces the position given at construction with the centre of the view; a view 800 wide and
    // a toast 200 wide would give x = 300.
    toast->move((self->width() - kToastWidth) / 2, (self->height() - kToastHeight) / 2);
    toast->show();
    toast->raise();
    self->toasts_.append(toast);
  });
}

QList<QWidget*> SafeboxViewController::toasts() const {
  QList<QWidget*> shown;
  // A toast that has been destroyed reads as null here and is skipped.
  for (const QPointer<QWidget>& toast : toasts_)
    if (toast) shown.append(toast);
  return shown;
}
