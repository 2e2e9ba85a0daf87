#pragma once
#include "core/foundation/TextKeys.h"
// The bar at the top of a conversation with somebody who is not among the user's contacts: a
// warning and the buttons to add or block them, or, for a blocked peer, one add button in the
// middle. The bar has no behaviour of its own: the chat view connects the buttons and decides
// which of them, and the bar itself, are shown.
#include <QString>
#include <QWidget>

class CursorButton;
class QLabel;

namespace foundation {
class LayerView;
}

class IMAddContactView : public QWidget {
  Q_OBJECT

 public:
  // Interface-text keys.
  static inline const QString kWarningTextKey = QStringLiteral("The sender is not in your contact list");
  static inline const QString& kAddTextKey = foundation::textkey::kAdd;
  static inline const QString kBlockTextKey = QStringLiteral("block");

  // The height the bar is laid out for; the hosts give it this height.
  static constexpr int kBarHeight = 48;
  static constexpr int kButtonHeight = 32;

  explicit IMAddContactView(QWidget* parent = nullptr);
  ~IMAddContactView() override;

  // The bar's background, filling it.
  foundation::LayerView* view() const { return view_; }
  QLabel* warningLabel() const { return warningLabel_; }
  CursorButton* addButton() const { return addButton_; }
  CursorButton* blockButton() const { return blockButton_; }
  // The add button used alone, centred, when the peer is blocked; hidden until the host shows it.
  CursorButton* centerAddButton() const { return centerAddButton_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  // The colours, texts and corners, set once the children exist.
  void awakeFromNib();
  void layoutChildren();

  foundation::LayerView* view_ = nullptr;
  QLabel* warningLabel_ = nullptr;
  CursorButton* addButton_ = nullptr;
  CursorButton* blockButton_ = nullptr;
  CursorButton* centerAddButton_ = nullptr;
};
