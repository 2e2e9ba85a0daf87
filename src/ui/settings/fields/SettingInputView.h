#pragma once
// The one-line edit field of profile and settings screens: a rounded box with an optional
// title, the text, a "used/limit" counter while it can be edited and an edit button.
// Style 0: editable whenever canEdit is set. Style 1: read-only until the edit button is
// pressed. The limit counts UTF-16 code units; an edit that would pass it is refused whole
// and reported (exceedTextLimitation). A text set by the owner is shown unchanged, even when
// longer than the limit. The field holds nothing but its text. GUI thread.
//
// Owners set the style first and canEdit after it, then call setTitle(...) and fill delegate.
#include <QLabel>

#include "ui/settings/fields/SettingInputViewDelegate.h"

class CheckFocusTextField;
class CursorButton;
class QVBoxLayout;
class SettingInputBox;

class SettingInputView : public QWidget {
  Q_OBJECT

 public:
  explicit SettingInputView(QWidget* parent = nullptr);
  ~SettingInputView() override;

  // The owner's configuration call: limit, title (title row 20 high, or 0 without a title),
  // content and placeholder. A null text counts as empty.
  virtual void setTitle(const QString& title, const QString& content, qint64 limit, const QString& placeHolder);
  // Replaces the text (not held to the limit) and updates the counter.
  virtual void setContent(const QString& content);
  virtual QString getContent() const;
  virtual void setTextColor(const QColor& color);

  bool canEdit() const { return canEdit_; }
  void setCanEdit(bool canEdit);
  // Takes effect at the next setCanEdit().
  qint32 inputViewStyle() const { return inputViewStyle_; }
  void setInputViewStyle(qint32 style) { inputViewStyle_ = style; }
  bool disableNewline() const { return disableNewline_; }
  void setDisableNewline(bool disable) { disableNewline_ = disable; }
  qint64 limit() const { return limit_; }
  void setLimit(qint64 limit) { limit_ = limit; }
  bool editting() const { return editting_; }
  void setEditting(bool editting);

  // The edit button: edit mode on, then the text takes the focus.
  void onEditButton();
  virtual void startEditing();
  virtual void endEditing();

  // Height of the title row.
  int topLabelH() const;

  SettingInputViewDelegate delegate;

  SettingInputBox* view = nullptr;
  QLabel* topLabel = nullptr;
  QLabel* counLabel = nullptr;
  CursorButton* editButton = nullptr;
  CheckFocusTextField* inputTextField = nullptr;

 protected:
  // For the multi-line field: the chrome without the one-line text field.
  struct NoTextField {};
  SettingInputView(NoTextField, QWidget* parent);

  // Title row, box and counter, with the text control placed inside the box.
  void buildChrome(QWidget* textControl);
  void setTitleText(const QString& title);
  QVBoxLayout* boxLayout() const { return boxLayout_; }

  void updateCanEditUI();
  void updateEdittingUI();
  void updateCountLabel();
  virtual void setTextEditable(bool editable);
  // After the edit mode changed what the text control allows.
  virtual void textEditabilityChanged() {}
  // Whether the text control may be edited at all, as the display state left it.
  virtual bool textEditable() const;

  // The editing session of the owner's protocol.
  void textControlWillTakeFocus();
  void textControlChanged();
  void textControlEndedEditing();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void controlTextDidChange();

  bool canEdit_ = false;
  bool disableNewline_ = false;
  bool editting_ = false;
  qint32 inputViewStyle_ = 0;
  qint64 limit_ = 0;
  bool editingBegun_ = false;
  bool changedSinceFocus_ = false;
  QVBoxLayout* boxLayout_ = nullptr;
};
