#pragma once
// The reaction picker: a strip of six quick reactions and a more-emoji button floating over a
// chat view, with a clear button under it that covers the whole view. The picker sends nothing:
// it reports the chosen type, a click outside the strip, or the more-emoji button, and the chat
// view (its delegate) acts. The host makes it on first use, pins it to its four edges, places the
// strip (`stripFrameForPointer`) and marks the user's current reaction with `setupSelected`.
//
// Reaction types: 1 agree, 2 disagree, 3 heart, 5 unbelievable, 6 crazy love, 7 anger; 4
// withdraws the user's reaction; 8 to 11 and the catalogue's numbers come from elsewhere. Slot s
// of the strip (0 to 5) stands for type s + 1 below 3 and s + 2 from 3 on; slot 6 is more emoji.
//
// The delegate is whoever connects to the three signals; a signal nobody connected is not sent,
// and a picker whose `imFeedbackSelectViewButtonTap` is not connected ignores every strip button.
// GUI thread only.
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class CursorButton;
namespace foundation {
class ImageView;
}

class IMFeedbackSelectView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kStripWidth = 290;
  static constexpr double kStripHeight = 30;
  // The strip's frame in the host for a pointer at `pointer` (host coordinates, y downwards):
  // centred on the pointer and kept 8 inside either side, its bottom edge on the pointer.
  static QRectF stripFrameForPointer(const QPointF& pointer, double hostWidth);

  explicit IMFeedbackSelectView(QWidget* parent = nullptr);
  ~IMFeedbackSelectView() override;

  // Marks the reaction the user already gave: types 1, 2, 3, 5, 6, 7 and 8 (the more-emoji
  // slot) show their marker; every other value shows none.
  void setupSelected(qint32 type);
  qint32 selectedType() const { return selectedType_; }

  // The strip (the host places it and hides or shows it with the picker).
  QWidget* view() const { return view_; }

  // Outlets, in slot order where they belong to a slot. The shock, sadness and cool outlets and
  // markers 8 to 10 have no slot and stay null.
  CursorButton *heartButton = nullptr, *agreeButton = nullptr, *disagreeButton = nullptr, *unbelievableButton = nullptr,
               *crazyLoveButton = nullptr, *angerButton = nullptr, *cheerButton = nullptr, *shockButton = nullptr,
               *sadnessButton = nullptr, *coolButton = nullptr;
  foundation::ImageView *agreeImageView = nullptr, *sweatImageView = nullptr, *heartImageView = nullptr,
                        *unbelievableImageView = nullptr, *crazyLoveImageView = nullptr, *angerImageView = nullptr,
                        *moreEmojiImageView = nullptr, *shockImageView = nullptr, *sadnessImageView = nullptr,
                        *coolImageView = nullptr;
  foundation::ImageView *selectedImageView1 = nullptr, *selectedImageView2 = nullptr, *selectedImageView3 = nullptr,
                        *selectedImageView4 = nullptr, *selectedImageView5 = nullptr, *selectedImageView6 = nullptr,
                        *selectedImageView7 = nullptr, *selectedImageView8 = nullptr, *selectedImageView9 = nullptr,
                        *selectedImageView10 = nullptr;
  // Markers 1 to 7, and the strip buttons, in slot order.
  const QList<foundation::ImageView*>& selectedImageViewList() const { return selectedImageViewList_; }
  const QList<CursorButton*>& emojiButtonList() const { return emojiButtonList_; }
  // The invisible background button under the strip.
  CursorButton* clearButton();

  // Actions of the strip buttons and of the background button.
  void onButtonTap(CursorButton* sender);
  void onClearButton();

 Q_SIGNALS:
  // A reaction type was chosen, or 4 to withdraw the one the user gave.
  void imFeedbackSelectViewButtonTap(qint32 type);
  void imFeedbackSelectViewBGTap();
  void imFeedbackSelectViewMoreEmojiTap();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildStrip();
  void customUI();
  bool answers(void (IMFeedbackSelectView::*signal)()) const;
  bool answersButtonTap() const;

  qint32 selectedType_ = 0;
  QWidget* view_ = nullptr;
  QList<foundation::ImageView*> selectedImageViewList_;
  QList<CursorButton*> emojiButtonList_;
  QPointer<CursorButton> clearButton_;
};
