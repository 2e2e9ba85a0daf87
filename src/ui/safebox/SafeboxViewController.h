#pragma once
// The safe-box window's content: five filter tabs, a search box, the painted list of the
// account's items (newest first), the empty view, the round add button and, in selection mode,
// the bar that forwards, downloads or deletes the marked items.
//
// Where the code lives: the window, tabs, search, list and updates in SafeboxViewController.cpp;
// the item menu, opening, copy, forward, save, delete and selection mode in
// SafeboxViewControllerActions.cpp; the add menu, the text editor and viewer and the toasts in
// SafeboxViewControllerAdd.cpp.
//
// GUI thread only. The list is read whole on each reload off the GUI thread and applied on it
// (a later reload wins); file checks, thumbnails, image reads, file copies and the key read for
// deleting run off it too, and every answer comes back holding the controller weakly.
#include <QCache>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>

#include "core/safebox/SafeBoxMessage.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/foundation/BVSelectMenuViewController.h"
#include "ui/safebox/SafeboxTableCellView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

class BVGradientView;
class CursorButton;
class QLabel;
class QLineEdit;
class QMenu;
class SafeBoxViewModel;
class SafeboxTableView;

class SafeboxViewController : public DNMRAlertBaseViewController,
                              public SafeboxTableCellViewDelegate,
                              public EditRemarkViewControllerDelegate {
  Q_OBJECT

 public:
  // What the window needs of other subsystems; filled by the application's wiring. Unset, the
  // action logs that it is missing and does nothing.
  struct Services {
    // Opens the forward chooser (with the account's own secret-base contact) and forwards every
    // item to the chosen targets; `succeeded` runs on the GUI thread once forwarding reported
    // success. A cancelled or empty choice calls nothing.
    std::function<void(QWidget* parent, const QList<SafeBoxMessagePtr>& items, std::function<void()> succeeded)>
        forwardItems;
    // Sets the reload hook of the account's safe-box servicer; `reload` may be called on any thread.
    std::function<void(const QString& accountName, std::function<void()> reload)> setSafeboxReload;
  };
  static void setServices(Services services);
  static const Services& services();

  // The desktop's panels and openers; each unset member is the default named. Tests replace them.
  struct Platform {
    // A save panel proposing the name; `chosen` gets the path (default: a window-modal file dialog).
    std::function<void(QWidget* parent, const QString& proposedName, std::function<void(const QString& path)> chosen)>
        savePanel;
    // A panel choosing one folder, titled as given (default: a window-modal folder dialog).
    std::function<void(QWidget* parent, const QString& title, std::function<void(const QString& folder)> chosen)>
        folderPanel;
    // A panel choosing one existing file of the name filters (empty: any), with the prompt as
    // its accept button; `chosen` gets the path, `cancelled` runs when the panel closes without one.
    std::function<void(QWidget* parent, const QStringList& nameFilters, const QString& prompt,
                       std::function<void(const QString& path)> chosen, std::function<void()> cancelled)>
        openPanel;
    // Opens the file with its default application; a file that would run a program is shown in
    // its folder instead (default: the chat views' opener).
    std::function<void(const QString& path)> openFile;
    // Shows the file selected in the file manager (default: the chat views' reveal).
    std::function<void(const QUrl& file)> revealFile;
    // Opens a link of a kept text (default: the message rows' link opener, which again allows
    // only web and mail addresses).
    std::function<void(const QUrl& link)> openLink;
  };
  static void setPlatformForTesting(Platform platform);

  static constexpr int kTabCount = 5;
  static constexpr int kSelectBarHeight = 56;
  static constexpr int kUploadButtonSide = 56;
  static constexpr int kAddMenuWidth = 416;
  static constexpr int kAddMenuRowHeight = 80;
  static constexpr int kEditorWidth = 600;
  static constexpr int kEditorHeight = 394;
  static constexpr int kToastWidth = 205;
  static constexpr int kToastHeight = 48;

  explicit SafeboxViewController(QWidget* parent = nullptr);
  ~SafeboxViewController() override;

  // --- State ---
  int sectionIndex() const { return sectionIndex_; }
  bool searchMode() const { return searchMode_; }
  bool selectingMode() const { return selectingMode_; }
  const QList<SafeBoxMessagePtr>& keepDatas() const { return keepDatas_; }
  const QList<SafeBoxMessagePtr>& selectedItems() const { return selectedItems_; }
  SafeBoxViewModel* viewModel() const { return viewModel_; }
  // The kinds listed under the tab (empty for All).
  static QList<int> kindsOfSection(int sectionIndex);
  // Reloads applied since the view was made (tests wait on it).
  int loadCount() const { return loadCount_; }
  // A reload is being read.
  bool isLoading() const { return pendingLoad_ != appliedLoad_; }

  // --- The list ---
  void loadSafeBoxItem();
  void setSectionIndex(int index);
  void onSectionButton(int index);
  // Redraws the row of the item equal to it; an item not listed reloads the list.
  void reloadSafeboxMsg(const SafeBoxMessagePtr& item);
  // The search field's text changed.
  void controlTextDidChange();
  // The row's height at the list's width.
  int heightOfRow(int row, int width) const;

  // --- Item actions ---
  // The item menu for the row, popped up at the global position (null position: not shown).
  void onMoreButtonWithIndexPath(int row, const QPoint& globalPos);
  // The menu's entries for the item, in order; made for onMoreButtonWithIndexPath and tests.
  QMenu* itemMenu(const SafeBoxMessagePtr& item);
  void onMessageWithIndexPath(int row, const QVariant& detail);
  void onChoose(const SafeBoxMessagePtr& item);
  void onCopyWithData(const SafeBoxMessagePtr& item);
  void onForwardWithData(const SafeBoxMessagePtr& item);
  void onSaveToDeviceWithData(const SafeBoxMessagePtr& item);
  void onUnKeepWithData(const SafeBoxMessagePtr& item);
  void onForward(const QList<SafeBoxMessagePtr>& items);
  void onSaveToDevice(const QList<SafeBoxMessagePtr>& items);
  void cancelSelectingMode();
  void onMultiSelectForwardButton();
  void onMultiSelectDownloadButton();
  void onMultiSelectDeleteButton();
  void onMultiSelectCancelButton();

  // SafeboxTableCellViewDelegate
  void onSafeboxItemSelected(const SafeBoxMessagePtr& item) override;
  void onSafeboxItemUnSelected(const SafeBoxMessagePtr& item) override;
  void onSafeboxItemExpand(const SafeBoxMessagePtr& item) override;

  // --- Add menu, editor, viewer, toast ---
  void onUploadButton();
  void menuSelectedIndexWithIndex(qint64 row);
  void closeSelectMenu();
  void saveEditTextView(const QString& text) override;
  QObject* editRemarkDelegateObject() override { return this; }
  void showToast(const QString& text, const QString& iconType = QString());

  // --- Views, for the window's owner and tests ---
  SafeboxTableView* tableView() const { return tableView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* sectionButton(int index) const;
  QWidget* sectionBottomLine(int index) const;
  QWidget* emptyView() const { return emptyView_; }
  QWidget* multiSelectView() const { return multiSelectView_; }
  CursorButton* multiSelectForwardButton() const { return multiSelectForwardButton_; }
  CursorButton* multiSelectDownloadButton() const { return multiSelectDownloadButton_; }
  CursorButton* multiSelectDeleteButton() const { return multiSelectDeleteButton_; }
  CursorButton* multiSelectCancelButton() const { return multiSelectCancelButton_; }
  CursorButton* uploadButton() const { return uploadButton_; }
  QWidget* uploadButtonView() const;
  int scrollViewBottomConstraint() const { return scrollViewBottomConstraint_; }
  CustomTittleWindowController* selectMenuWindow() const { return selectionWindowViewController_; }
  BVSelectMenuViewController* selectMenuViewController() const { return selectMenuViewController_; }
  ResizableCustomTittleWindowController* textViewWindowController() const { return textViewWindowController_; }
  EditRemarkViewController* textViewViewController() const { return textViewViewController_; }
  ResizableCustomTittleWindowController* expandWindowController() const { return expandWindowController_; }
  EditRemarkViewController* expandViewController() const { return expandViewController_; }
  // The toasts shown and not gone yet.
  QList<QWidget*> toasts() const;

 public Q_SLOTS:
  void didCloseWindow(CustomTittleWindowController* windowController) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The panels and openers in effect (a copy: a call may replace them while one runs).
  static Platform platform();
  void setupUi();
  void customUI();
  void layoutViews();
  void unSelectAllSectionButton();
  void applyLoad(int generation, const QList<SafeBoxMessagePtr>& items);
  bool bindCell(SafeboxTableCellView& cell, int row);
  void prepareRow(const SafeBoxMessagePtr& item);
  int rowOf(const SafeBoxMessagePtr& item) const;
  bool isItemSelected(const SafeBoxMessagePtr& item) const;
  void setSelectingMode(bool on);
  void deleteItems(const QList<SafeBoxMessagePtr>& items, std::function<void(bool deleted)> done);
  void clickPhoto(const SafeBoxMessagePtr& item);
  void clickFile(const SafeBoxMessagePtr& item, bool reveal);
  void openTextEditor();
  void openTextViewer(const SafeBoxMessagePtr& item);
  void closeEditors();
  void addChosenFile(int row, const QString& path);

  int sectionIndex_ = 0;
  bool searchMode_ = false;
  bool selectingMode_ = false;
  QList<SafeBoxMessagePtr> keepDatas_;
  QList<SafeBoxMessagePtr> selectedItems_;
  QStringList buttonTitles_;
  SafeBoxViewModel* viewModel_ = nullptr;
  int pendingLoad_ = 0;
  int appliedLoad_ = 0;
  int loadCount_ = 0;
  int scrollViewBottomConstraint_ = 0;
  // Thumbnails by item UID (a null image: none on the device yet), and the rows whose files are
  // being checked.
  QCache<QString, QImage> thumbnails_;
  QSet<QString> preparing_;

  QWidget* sectionContentView_ = nullptr;
  QList<CursorButton*> sectionButtons_;
  QList<QWidget*> sectionLines_;
  QWidget* searchContentView_ = nullptr;
  QLabel* searchIconImageView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  SafeboxTableView* tableView_ = nullptr;
  QWidget* emptyView_ = nullptr;
  QLabel* emptyImageView_ = nullptr;
  BVGradientView* uploadButtonView_ = nullptr;
  CursorButton* uploadButton_ = nullptr;
  QWidget* multiSelectView_ = nullptr;
  CursorButton* multiSelectForwardButton_ = nullptr;
  CursorButton* multiSelectDownloadButton_ = nullptr;
  CursorButton* multiSelectDeleteButton_ = nullptr;
  CursorButton* multiSelectCancelButton_ = nullptr;

  QPointer<CustomTittleWindowController> selectionWindowViewController_;
  QPointer<BVSelectMenuViewController> selectMenuViewController_;
  QPointer<ResizableCustomTittleWindowController> textViewWindowController_;
  QPointer<EditRemarkViewController> textViewViewController_;
  QPointer<ResizableCustomTittleWindowController> expandWindowController_;
  QPointer<EditRemarkViewController> expandViewController_;
  QList<QPointer<QWidget>> toasts_;
  platform::NotificationCenter::ObserverToken uploadFinishToken_{};
  platform::NotificationCenter::ObserverToken downloadFinishToken_{};
};
