#pragma once
// The collapsible section header of group lists: a title, an arrow showing the state, and three
// optional buttons (hidden until the host shows them) that report with the host's object for the
// section. Collapsing is the host's work; the header only shows it. GUI thread only.
#include <QPointer>
#include <QVariant>
#include <QWidget>

class CursorButton;
class QLabel;

namespace grouprows {

class GroupTableHeadViewDelegate {
 public:
  virtual ~GroupTableHeadViewDelegate() = default;
  virtual void pressedBroadcastBtn(const QVariant& roomInfo) { Q_UNUSED(roomInfo); }
  virtual void pressedAddTagBtn(const QVariant& roomInfo) { Q_UNUSED(roomInfo); }
  virtual void pressedDeleteTagBtn(const QVariant& roomInfo) { Q_UNUSED(roomInfo); }
};

class GroupTableHeadView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 30;
  static QString cellReuseIdentifier() { return QStringLiteral("GroupTableHeadView"); }

  explicit GroupTableHeadView(QWidget* parent = nullptr);

  QLabel* headerLabel = nullptr;
  QLabel* arrowImageView = nullptr;
  QWidget* uplineView = nullptr;
  QWidget* bottomlineView = nullptr;
  CursorButton* broadcastBtn = nullptr;
  CursorButton* addTagBtn = nullptr;
  CursorButton* deleteBtn = nullptr;

  // The host's object for the section; the buttons do nothing while it is invalid.
  QVariant roomInfo;
  GroupTableHeadViewDelegate* delegate = nullptr;

  void setIsCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }
  void setUncollapsible(bool uncollapsible);
  bool uncollapsible() const { return uncollapsible_; }
  QString arrowImageName() const { return arrowImageName_; }

  void onBroadcastBtn();
  void onAddTagBtn();
  void onDeleteBtn();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool collapsed_ = false;
  bool uncollapsible_ = false;
  QString arrowImageName_;
};

}  // namespace grouprows
