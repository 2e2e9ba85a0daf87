#pragma once
// One row of the select menu: a bordered tile with rounded corners, an icon and a title. The
// pointing hand shows while the pointer is over it. Clicks pass through to the list, which
// does the choosing.
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

class BVSelectMenuTableViewCell : public QWidget {
  Q_OBJECT

 public:
  // The row identifier: the class's simple name.
  static QString cellReuseIdentifier();

  explicit BVSelectMenuTableViewCell(QWidget* parent = nullptr);
  ~BVSelectMenuTableViewCell() override;

  QLabel* iconImageView() const { return iconImageView_; }
  QLabel* titleLabel() const { return titleLabel_; }

  // Setting the title also sets the label's text; initially empty.
  QString title() const { return title_; }
  void setTitle(const QString& title);
  // Setting the image also shows it in the icon view (a null image clears it); initially none.
  QImage iconImage() const { return iconImage_; }
  void setIconImage(const QImage& image);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setupUi();

  QLabel* iconImageView_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QString title_ = QStringLiteral("");
  QImage iconImage_;
};
