#pragma once
// One tag chip of the contact profile: a rounded label with the tag icon whose width follows the
// tag's name (getCellWidth), 32 high. The owner sets the name.
#include <QWidget>

class QLabel;

class ContactTagCollectionViewItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  // Icon, padding and gaps around the name: 4 + 16 + 8 + 8.
  static constexpr int kChrome = 36;
  static QString cellReuseIdentifier() { return QStringLiteral("ContactTagCollectionViewItem"); }
  // 0 for no name; else the name measured in the 13-point font within 120 x 32, rounded up, plus
  // 36 (icon, padding and gaps): never more than 156.
  static double getCellWidth(const QString& name);

  explicit ContactTagCollectionViewItem(QWidget* parent = nullptr);
  // The name, ended with an ellipsis when it does not fit the chip's width.
  void setTagName(const QString& name);
  QLabel* tagLabel() const { return tagLabel_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* tagImageView_ = nullptr;
  QLabel* tagLabel_ = nullptr;
  bool hovered_ = false;
};
