#pragma once
// The check-box row of the chat-room settings panels: a title, a check box and a wrapped
// description. By default it stands for the read-receipt switch (kind SendRead); the panels
// reuse it with other texts for muting (kind Notification). A click flips the box and reports
// (kind, new state); the row never looks at what the owner does with it. GUI thread.
#include <QLabel>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class CursorButton;

class ChatroomSettingSendReadCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  // The row kinds of the chat-room settings panel that this row carries.
  static constexpr qint32 kSendRead = 1;
  static constexpr qint32 kNotification = 2;

  explicit ChatroomSettingSendReadCellView(QWidget* parent = nullptr);

  // Kept for the owner and shown.
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString descript() const { return descript_; }
  void setDescript(const QString& descript);
  // The box state; setting it shows the matching image.
  bool sendRead() const { return sendRead_; }
  void setSendRead(bool on);
  // Flips the box, then reports.
  void onCheckBtn();
  void setContentBottom(int points);

  qint32 type = kSendRead;
  // chatroomSettingSwitchDidChange(type:isOn:)
  std::function<void(qint32 type, bool isOn)> chatroomSettingSwitchDidChange;

  QLabel* titleLabel = nullptr;
  QWidget* bottomView = nullptr;
  QWidget* btnView = nullptr;
  QLabel* btnImgView = nullptr;
  CursorButton* checkBtn = nullptr;
  QLabel* descLabel = nullptr;

 private:
  void updateCheckImage();

  bool sendRead_ = false;
  QString title_;
  QString descript_;
};
