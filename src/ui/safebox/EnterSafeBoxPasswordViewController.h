#pragma once
// The sync-password sheet of the safe box, and its second use as a one-line name input.
//
// Type 1: the user types the sync password of the account's key backup; the sheet checks it
// against the backup's digest, decrypts the backed-up key, stores it as the account's safe-box
// key, switches the safe-box sync on ("D_NOTIFICATION_KEEP_NAME_SYNC") and closes its window.
// The digests, the decryption and the store run off the GUI thread; the field is emptied as soon
// as the text is taken, and the password is never logged or kept.
// Type 0: a name input (at most 40 UTF-16 units typed; a paste is taken whole) whose confirm
// hands the text to inputDoneCallback.
//
// The presenter sets the fields, then shows the sheet in a window; the sheet lives as long as its
// window. GUI thread only.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/IMTextView.h"

class EnterSafeBoxPasswordViewController : public QWidget, public IMTextViewEditDelegate {
  Q_OBJECT

 public:
  static constexpr qint64 kTypeNameInput = 0;
  static constexpr qint64 kTypePassword = 1;
  static constexpr int kNameLimit = 40;
  static constexpr int kMinWidth = 500;
  static constexpr int kMinHeight = 662;

  explicit EnterSafeBoxPasswordViewController(QWidget* parent = nullptr);
  ~EnterSafeBoxPasswordViewController() override;

  // --- Set by the presenter before the view loads ---
  QString encryptedKey;
  QString passwordHash;
  std::optional<qint64> lastCreateTime;  // ms
  qint64 type = kTypePassword;
  QString descriptionTitle;  // null: "Please enter sync password for Safe Box"
  std::function<void()> successCallback;
  std::function<void(const QString& text)> wrongCallback;
  std::function<void(const QString& text)> inputDoneCallback;

  // Builds the controls for the type (customUI); showing loads it too. Once only.
  void loadView();
  bool isViewLoaded() const { return loaded_; }

  // The confirm button and Enter in the password field: type 1 checks the password, type 0 hands
  // the name on, any other type does nothing.
  void onConfirmButton();
  void pressEnter();
  // Takes the field's text, empties the field and checks it off the GUI thread.
  void checkPassword();
  void onDecodeSuccess();
  void postNotificationWithSyncEnable(bool enable);
  // Closes the sheet's window.
  void onBackButton();
  // True while a typed password is being checked (confirm does nothing meanwhile).
  bool isChecking() const { return checking_; }

  // --- Controls (null before loading) ---
  QLabel* stringLabel() const { return stringLabel_; }
  QWidget* textFieldContentView() const { return textFieldContentView_; }
  IMTextView* normalTextView() const { return normalTextView_; }
  QLineEdit* passwordTextField() const { return passwordTextField_; }
  BVStyleButton* confirmButton() const { return confirmButton_; }

  // IMTextViewEditDelegate: the type-0 length limit.
  bool textViewShouldChangeText(IMTextView* view, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void customUI();
  void layoutContent();
  void onCheckDone(int errorCode);

  bool loaded_ = false;
  bool checking_ = false;
  QPointer<QLabel> stringLabel_;
  QPointer<QWidget> textFieldContentView_;
  QPointer<IMTextView> normalTextView_;
  QPointer<QLineEdit> passwordTextField_;
  QPointer<BVStyleButton> confirmButton_;
};
