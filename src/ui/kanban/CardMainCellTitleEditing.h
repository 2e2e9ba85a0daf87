#pragma once
// In-place editing of a card's title and description inside the detail cell: the editing state
// of each editor (outline colour, counter, Save and Cancel in edit mode), the length limits (100
// and 5000 UTF-16 units, cut at character boundaries), Enter, the title's own paste without line
// breaks, drafts kept when the focus leaves, the save outcomes and the description's links
// (opened only through links::openLink). The cell owns it and keeps the stored texts; this class
// never talks to the service. GUI thread only.
#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include "ui/foundation/IMTextView.h"
#include "ui/foundation/Palette.h"

class BVStyleButton;
class CardMainCellView;
class QFrame;
class QLabel;
class QVBoxLayout;

class CardMainCellTitleEditing : public QObject, public IMTextViewDelegate, public IMTextViewEditDelegate {
  Q_OBJECT

 public:
  static constexpr int kTitleLimit = 100;
  static constexpr int kDescLimit = 5000;
  static constexpr int kLinkFontSize = 16;
  static inline const QString kTitleType = QStringLiteral("title");
  static inline const QString kDescType = QStringLiteral("desc");
  static inline const QString kLinkColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kIdleBorderColor = QStringLiteral(DNMR_HEX_INK_LINE);
  static inline const QString kEditingBorderColor = QStringLiteral(DNMR_HEX_KANBAN_EDITING_BORDER);

  // The cell's title and description sections are given their counter and button rows.
  explicit CardMainCellTitleEditing(CardMainCellView* cell);
  ~CardMainCellTitleEditing() override;

  bool isTitleEditing() const { return title_.editing; }
  bool isDescEditing() const { return desc_.editing; }
  void setIsTitleEditing(bool editing) { setEditing(title_, editing); }
  void setIsDescEditing(bool editing) { setEditing(desc_, editing); }
  bool enterPressed() const { return enterPressed_; }

  // Programmatic texts: they neither start editing nor go through the typing clean-up.
  void setTitleText(const QString& text);
  void setDescText(const QString& text);
  // The description with its web addresses marked as links.
  void setDescLinked(const QString& text);

  void onTitleSaveButton() { save(title_); }
  void onDescSaveButton() { save(desc_); }
  void onTitleCancelButton() { cancel(title_, true); }
  void onDescCancelButton() { cancel(desc_, true); }
  // Editing ended without a button (the focus left the editor).
  void endTitleEditing() { cancel(title_, false); }
  void endDescEditing() { cancel(desc_, false); }

  void saveTitleSuccess();
  void saveTitleFailed();
  void saveDescSuccess();
  void saveDescFailed();
  // A restored draft: type "title" or "desc"; other types are not this section's.
  void changeValue(const QString& type, const QString& todoId, const QString& text);

  QLabel* titleCountLabel = nullptr;
  QLabel* descCountLabel = nullptr;
  QWidget* titleButtonContentView = nullptr;
  QWidget* descButtonContentView = nullptr;
  BVStyleButton* titleCancelButton = nullptr;
  BVStyleButton* titleSaveButton = nullptr;
  BVStyleButton* descCancelButton = nullptr;
  BVStyleButton* descSaveButton = nullptr;

  // IMTextViewDelegate: the title pastes itself, without line breaks.
  bool imTextViewCanPaste(IMTextView* textView) override;
  QObject* imTextViewDelegateObject() override { return this; }
  // IMTextViewEditDelegate: Enter and the typing limit.
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Field {
    IMTextView* editor = nullptr;
    QString type;
    int limit = 0;
    QFrame* outline = nullptr;
    QVBoxLayout* section = nullptr;
    QWidget* buttonRow = nullptr;
    QLabel* count = nullptr;
    BVStyleButton* cancel = nullptr;
    BVStyleButton* save = nullptr;
    bool editing = false;
    bool isTitle = false;
  };

  void buildField(Field& field, QWidget* sectionView);
  Field* fieldOf(const QObject* object);
  void setEditing(Field& field, bool editing);
  void selectionChanged(Field& field);
  void textChanged(Field& field);
  void save(Field& field);
  void cancel(Field& field, bool byButton);
  void restoreStored(Field& field);
  void setText(Field& field, const QString& text);
  void refreshCount(Field& field);
  void setOutlineColor(Field& field, const QString& hex);
  void saveDraft(const Field& field, const QString& text);
  void reportLimit(Field& field);

  CardMainCellView* cell_;
  Field title_;
  Field desc_;
  bool enterPressed_ = false;
  bool applying_ = false;  // the texts are being set by the cell, not typed
  QString pressedLink_;
};
