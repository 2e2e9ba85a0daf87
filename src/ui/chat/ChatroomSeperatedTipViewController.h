#pragma once
// The separator tip of a chat: a plain view controller whose look is its view's own; it adds no
// behaviour.
#include <QWidget>

class ChatroomSeperatedTipViewController : public QWidget {
  Q_OBJECT

 public:
  explicit ChatroomSeperatedTipViewController(QWidget* parent = nullptr);
};
