#pragma once
// A small editor with one multi-line text area, a save button and a live character counter: a
// contact's remark (500 units) or a longer text (5,000 units), editable or read-only. The opener
// puts it into a window of its own and is its delegate; the editor neither closes the window nor
// stores anything, it hands the text to its delegate. GUI thread only.
//
// Lengths are UTF-16 code units (a character outside the Basic Multilingual Plane counts 2).
// Growth past the limit is blocked; text the area already holds is never cut: an insertion that
// crosses the limit keeps only the part of it that fits.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/IMTextView.h"

class BVStyleButton;
class QLabel;

class EditRemarkViewControllerDelegate {
 public:
  virtual ~EditRemarkViewControllerDelegate() = default;
  // The text to save, without white space and line breaks at both ends.
  virtual void saveEditTextView(const QString& text) = 0;
  // The object whose lifetime bounds the delegate; a gone object (or none) is not told.
  virtual QObject* editRemarkDelegateObject() = 0;
};

class EditRemarkViewController : public QWidget, public IMTextViewEditDelegate {
  Q_OBJECT

 public:
  static constexpr int kRemarkLimit = 500;
  static constexpr int kLongTextLimit = 5000;
  // Distance of the text area from the bottom: above the button row, or over it when read-only.
  static constexpr int kEditBottomConstant = 83;
  static constexpr int kReadOnlyBottomConstant = 12;
  static constexpr int kToastWidth = 205;
  static constexpr int kToastHeight = 48;
  static constexpr int kTextFontSize = 15;
  static constexpr int kLinePadding = 16;
  static inline const QString kPlaceHolderTextKey = QStringLiteral("msg_type_message");
  static inline const QString& kSaveTextKey = foundation::textkey::kSave;
  static inline const QString kLimitToastTextKey = QStringLiteral("The word limit has been reached");

  explicit EditRemarkViewController(QWidget* parent = nullptr);
  ~EditRemarkViewController() override;

  // Editable mode; setting it applies the mode at once.
  bool isEditMode() const { return isEditMode_; }
  void setIsEditMode(bool editMode);
  // Remark editing: chooses the short limit.
  bool isEditRemark() const { return isEditRemark_; }
  void setIsEditRemark(bool editRemark) { isEditRemark_ = editRemark; }
  int maxLimitCount() const { return isEditRemark_ ? kRemarkLimit : kLongTextLimit; }

  // Shows the text whole, even past the limit, and counts it.
  void setDefaultContent(const QString& content);
  void setDelegate(EditRemarkViewControllerDelegate* delegate);
  // Kept for the opener; the editor never calls it.
  void setCloseWindowCompletion(std::function<void()> completion) { closeWindowCompletion_ = std::move(completion); }
  const std::function<void()>& closeWindowCompletion() const { return closeWindowCompletion_; }

  // The save button's action.
  void onSaveButton();

  // The counter reads "count/limit".
  void updateWordCount(int count);
  // A new toast "The word limit has been reached" centred on the editor, gone after 3 s.
  void showMaxToast();
  // The text area's distance from the bottom of the view for the current mode.
  int textFieldBottomConstraint() const { return bottomConstant_; }

  IMTextView* textView = nullptr;
  QPointer<BVStyleButton> saveButton;
  QPointer<QLabel> wordCountTipLabel;

  // IMTextViewEditDelegate: the typing guard.
  bool textViewShouldChangeText(IMTextView* view, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // An edit the guard let through, applied by the text area right after it was asked.
  struct PendingEdit {
    int position = 0;
    int replacedLength = 0;
  };

  void customUI();
  void updateViewWithEditable();
  void layoutContent();
  void textDidChange();

  bool isEditMode_ = false;
  bool isEditRemark_ = false;
  int bottomConstant_ = kReadOnlyBottomConstant;
  int previousLength_ = 0;
  bool trimming_ = false;
  std::optional<PendingEdit> pendingEdit_;
  EditRemarkViewControllerDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  std::function<void()> closeWindowCompletion_;
};
