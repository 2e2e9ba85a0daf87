#pragma once
// The wallpaper row of the chat-room settings panels: a title, a grey explanatory line, a
// preview of the current wallpaper with an optional remove button, and a chevron. The row
// opens and stores nothing itself: the owner reacts to a click on the row and to the remove
// button. GUI thread.
#include <QImage>
#include <QLabel>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class QPushButton;

class ChatroomSettingAppearanceCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingAppearanceCellView(QWidget* parent = nullptr);

  // A picture fills the preview keeping its aspect (cut at the sides or top); none clears it.
  void setupWallpaperImage(const QImage& image);
  // Calls closeBtnPressed when one is set.
  void onCloseBtn();
  // Reuse: empty preview, remove button hidden.
  void prepareForReuse();
  void setContentBottom(int points);
  void setWidthConstraint(int width);

  // Whether the owner shows the remove button; the owner unhides closeBtn itself.
  bool showCloseBtn = false;
  std::function<void()> closeBtnPressed;
  // The row was chosen (a click outside the remove button).
  std::function<void()> rowPressed;

  QWidget* contentView = nullptr;
  QLabel* titleLabel = nullptr;
  QLabel* wallPaperLabel = nullptr;
  QLabel* bgImgView = nullptr;
  QPushButton* closeBtn = nullptr;
  QWidget* arrowBtnView = nullptr;
  QLabel* arrowImgView = nullptr;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
