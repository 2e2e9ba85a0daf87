#pragma once
// The content of the add-contact window: finds an account by ID (account name, custom ID or a
// business account's "@" name) or by phone number with a country, shows what was found with its
// add and chat buttons, or the not-found view with the service's text; a third tab lists the
// recommended official accounts and official groups the user lacks. Requests, captcha and
// hCaptcha retries and their texts belong to AddContactModel; this window drives it.
//
// A picture of a QR code dropped on the window, pasted into it or chosen with the tab bar's code
// button is read off the GUI thread; its text then takes the path of a code's link clicked in a
// chat (QRCodeLinks: a person's card, the group join window, a bot added), and a picture without
// a code that can be used here says so.
//
// Where the code lives: set-up, tabs, country menu, typing and keys here; searching, the result
// panel, adding and the chat button in AddContactViewControllerSearch.cpp; the recommendation
// list in AddContactViewControllerRecommend.cpp; pictures of codes in
// AddContactViewControllerPicture.cpp.
//
// Threads: GUI thread. The found account's row is written and read on a background queue; every
// answer comes back on the main queue holding the controller weakly.
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/contacts/Country.h"
#include "core/contacts/QRCodeImageReader.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AddContactModel;
class AddContactRecommendModel;
class AddContactRecommendDelegate;
class BVStyleButton;
class CursorButton;
class NameAvatarView;
class QLabel;
class QLineEdit;
class QMimeData;
class QRCodeLinks;
class QTableView;

namespace addcontactui {
// The named picture drawn at the given side: a drawing is rendered at that size, not scaled.
QImage imageAt(const QString& name, int side);
}  // namespace addcontactui

class AddContactViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kTabId = 0;
  static constexpr int kTabPhone = 1;
  static constexpr int kTabOfficial = 2;
  // Found-by codes the add request carries.
  static constexpr qint64 kReasonNone = 0;
  static constexpr qint64 kReasonPhone = 2;
  static constexpr qint64 kReasonId = 3;
  static constexpr qint64 kReasonMail = 7;
  // Recommendation rows.
  static constexpr int kHeaderRowHeight = 30;
  static constexpr int kItemRowHeight = 64;
  static constexpr int kStaleRowHeight = 32;

  // What a row of the recommendation list is.
  struct RecommendRow {
    enum Kind { None, AccountsHeader, Account, GroupsHeader, Group };
    Kind kind = None;
    int index = -1;  // the account's or group's place in its list
  };

  explicit AddContactViewController(QWidget* parent = nullptr);
  ~AddContactViewController() override;

  QSize sizeHint() const override;

  // --- Operations ---
  void setupPreSearchText(const QString& text);
  void clearResult();
  void setTabIndex(qint64 index);
  qint64 tabIndex() const { return tabIndex_; }
  // An empty dictionary with find false is "no result".
  void showResult(const QVariantMap& result, const QString& errorMsg, bool find);
  void updateCountryButton(const CountryPtr& country);
  void onTextFieldEnter();
  void doAdd(const QVariantMap& result);
  bool isTyping() const;
  void clearTyping();
  void cancelSearchBtnAction();
  void closeSelf();

  // --- Button actions ---
  void onEmailTabButton();
  void onPhoneTabButton();
  void onOfficeAccountButton();
  void onClearEmailButton();
  void onClearPhoneButton();
  void onCountryButton();
  void onCountryMenuItemSelect(const CountryPtr& country);
  void onAddButtonAction();
  void onChatButtonAction();
  void onShortCutPressed(const platform::Notification& notification);

  // --- Recommendations ---
  void loadRecommendOfficeAccount();
  int numberOfRows() const;
  RecommendRow recommendRowAt(int row) const;
  int heightOfRow(int row) const;
  QString headerTextOfRow(int row) const;
  // A row chosen in the list (a header opens or closes its section).
  void selectRecommendRow(int row);
  void editContact(const ContactPtr& contact);
  void popupJoinGroup(const GroupInfoPtr& group);
  const QList<ContactPtr>* recommendAccounts() const { return recommendAccounts_.get(); }
  const QList<GroupInfoPtr>* recommendGroups() const { return recommendGroups_.get(); }
  const QSet<int>& collapsedSections() const { return collapsedSections_; }
  int lastSelectRow() const { return lastSelectRow_; }
  CustomTittleWindowController* editContactWindow() const { return editContactWindow_; }
  CustomTittleWindowController* joinGroupWindow() const { return joinGroupWindow_; }

  // --- Pictures of QR codes ---
  // What a drop or paste offers as a picture: a local file, else picture bytes of an image type,
  // else a picture already in memory; none when it holds no picture.
  static std::optional<QRCodeImageReader::Source> pictureOf(const QMimeData* mime);
  // Reads the picture's code off the GUI thread and acts on it.
  void readQRCodePicture(const QRCodeImageReader::Source& source);
  // The clipboard's picture, when it holds one (answers whether it did).
  bool pasteQRCodePicture();
  // A paste into the ID or phone field: a text is pasted as text (false), a picture or file read.
  bool pasteIntoField();
  void onQRCodePictureButton();
  // Picks the picture file; the file panel unless a test replaces it. An empty path: cancelled.
  std::function<QString()> choosePictureFile;
  CursorButton* qrCodePictureButton() const { return qrCodePictureButton_; }
  QWidget* dropOverlay() const { return dropOverlay_; }

  // --- State and outlets ---
  AddContactModel* model() const { return model_; }
  const QVariantMap& resultInfo() const { return resultInfo_; }
  bool hasResultInfo() const { return hasResult_; }
  CountryPtr selectCountry() const { return selectCountry_; }
  CursorButton* emailTabButton() const { return emailTabButton_; }
  CursorButton* phoneTabButton() const { return phoneTabButton_; }
  CursorButton* officeAccountButton() const { return officeAccountButton_; }
  QWidget* shadowView() const { return shadowView_; }
  QWidget* emailContentView() const { return emailContentView_; }
  QLineEdit* emailTextField() const { return emailTextField_; }
  CursorButton* clearEmailButton() const { return clearEmailButton_; }
  QWidget* phoneContentView() const { return phoneContentView_; }
  QLabel* countryLabel() const { return countryLabel_; }
  QLabel* countryArrowImageView() const { return countryArrowImageView_; }
  CursorButton* countryButton() const { return countryButton_; }
  QLineEdit* phoneTextfield() const { return phoneTextfield_; }
  CursorButton* clearPhoneButton() const { return clearPhoneButton_; }
  QWidget* infoContentView() const { return infoContentView_; }
  QLabel* avatarImageView() const { return avatarImageView_; }
  NameAvatarView* nameAvatarContentView() const { return nameAvatarContentView_; }
  QLabel* nameLabel() const { return nameLabel_; }
  QLabel* idLabel() const { return idLabel_; }
  QLabel* statusTextView() const { return statusTextView_; }
  BVStyleButton* addButton() const { return addButton_; }
  BVStyleButton* chatButton() const { return chatButton_; }
  QLabel* notFoundImageView() const { return notFoundImageView_; }
  QLabel* notFoundLabel() const { return notFoundLabel_; }
  QTableView* tableView() const { return tableView_; }
  // The country menu while it is open (null otherwise).
  QMenu* countryMenu() const { return countryMenu_; }
  // The country line's text for a country: "+dial name (ABC)".
  static QString countryTitle(const Country& country);

 protected:
  // viewWillAppear and viewWillDisappear.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setupUi();
  QWidget* setupTabBar();
  QWidget* setupEmailPanel();
  QWidget* setupPhonePanel();
  QWidget* setupInfoPanel();
  void setupRecommendList();
  void setupQRCodePicture();
  void showDropOverlay(bool show);
  void qrCodePictureRead(const QRCodeImageReader::Result& result);
  void customUI();
  void installModelHooks();
  void controlTextDidChange(QLineEdit* field);

  // Showing a result: the kind of a found account, known after its row was written.
  struct Found;
  // knownFriend: the add just succeeded, whatever the row says yet.
  void showResult(const QVariantMap& result, const QString& errorMsg, bool find, bool knownFriend);
  void fillResult(const Found& found);
  void setAvatarPicture(const QImage& image);
  void showInitials(const QColor& color, const QString& from);
  void loadPicture(const QString& photoKey, bool own);

  void storeRecommendAccounts(const QList<ContactPtr>& accounts);
  void storeRecommendGroups(const QList<GroupInfoPtr>& groups);
  void reloadRecommendList();
  void didCloseWindow(CustomTittleWindowController* windowController) override;

  // Outlets.
  CursorButton* emailTabButton_ = nullptr;
  CursorButton* phoneTabButton_ = nullptr;
  CursorButton* officeAccountButton_ = nullptr;
  CursorButton* qrCodePictureButton_ = nullptr;
  QLabel* dropOverlay_ = nullptr;
  QWidget* shadowView_ = nullptr;
  QWidget* emailContentView_ = nullptr;
  QLineEdit* emailTextField_ = nullptr;
  QWidget* emailBottomLine_ = nullptr;
  CursorButton* clearEmailButton_ = nullptr;
  QWidget* phoneContentView_ = nullptr;
  QLabel* countryLabel_ = nullptr;
  QLabel* countryArrowImageView_ = nullptr;
  QWidget* countryBottomLine_ = nullptr;
  CursorButton* countryButton_ = nullptr;
  QLineEdit* phoneTextfield_ = nullptr;
  CursorButton* clearPhoneButton_ = nullptr;
  QWidget* phoneBottomLine_ = nullptr;
  QWidget* infoContentView_ = nullptr;
  QLabel* avatarImageView_ = nullptr;
  NameAvatarView* nameAvatarContentView_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* idLabel_ = nullptr;
  QLabel* statusTextView_ = nullptr;
  BVStyleButton* addButton_ = nullptr;
  BVStyleButton* chatButton_ = nullptr;
  QLabel* notFoundImageView_ = nullptr;
  QLabel* notFoundLabel_ = nullptr;
  // The panels of the two search tabs, in place of the list on the third.
  QWidget* searchBodyView_ = nullptr;
  QTableView* tableView_ = nullptr;
  AddContactRecommendModel* recommendModel_ = nullptr;
  AddContactRecommendDelegate* recommendDelegate_ = nullptr;
  QPointer<QMenu> countryMenu_;

  // State.
  qint64 tabIndex_ = kTabId;
  AddContactModel* model_ = nullptr;
  QVariantMap resultInfo_;
  bool hasResult_ = false;
  // Counts clearResult calls: a late row or picture of an earlier result is dropped.
  quint64 resultGeneration_ = 0;
  CountryPtr selectCountry_;
  std::unique_ptr<QList<ContactPtr>> recommendAccounts_;
  std::unique_ptr<QList<GroupInfoPtr>> recommendGroups_;
  QSet<int> collapsedSections_;
  int lastSelectRow_ = -1;
  QPointer<CustomTittleWindowController> editContactWindow_;
  QPointer<CustomTittleWindowController> joinGroupWindow_;
  platform::NotificationCenter::ObserverToken shortcutToken_ = 0;
  // The path of codes' texts, shared with links clicked in chats.
  std::shared_ptr<QRCodeLinks> qrCodeLinks_;
  // Counts pictures handed in: only the newest one's reading is acted on.
  quint64 pictureGeneration_ = 0;
};
