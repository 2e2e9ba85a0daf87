#pragma once
// A chat view's pop-up menu whose entries may draw their titles in their own colour (the red
// "Delete" of the message menus): an entry carrying the property kTitleColor uses it.
#include <QAction>
#include <QColor>
#include <QMenu>
#include <QStyleOptionMenuItem>

class ChatColoredMenu : public QMenu {
 public:
  static constexpr char kTitleColor[] = "titleColor";
  using QMenu::QMenu;

  static void setTitleColor(QAction* action, const QColor& color) { action->setProperty(kTitleColor, color); }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    const QVariant color = action ? action->property(kTitleColor) : QVariant();
    if (!color.isValid()) return;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
      option->palette.setColor(QPalette::Active, role, color.value<QColor>());
      option->palette.setColor(QPalette::Inactive, role, color.value<QColor>());
    }
  }
};
