#pragma once
// A cursor button that changes its layer background, gradient or image with the pointer over
// it, its selection and its enabled state, and tells its mouse delegate (the
// cursorButtonMouseEntered/Exited signals) when the pointer comes and goes.
#include <QImage>

#include "ui/foundation/CursorButton.h"

class BoardCursorButton : public CursorButton {
  Q_OBJECT

 public:
  explicit BoardCursorButton(QWidget* parent = nullptr);
  ~BoardCursorButton() override;

  // Background colours; an invalid QColor is "none".
  QColor hoverColor() const { return hoverColor_; }
  void setHoverColor(const QColor& color) { hoverColor_ = color; }
  QColor unHoverColor() const { return unHoverColor_; }
  void setUnHoverColor(const QColor& color) { unHoverColor_ = color; }
  // unHoverColor while none is set.
  QColor disableColor() const { return disableColor_.isValid() ? disableColor_ : unHoverColor_; }
  void setDisableColor(const QColor& color) { disableColor_ = color; }

  // Gradient colours; std::nullopt is "none".
  const std::optional<QList<QColor>>& hoverColors() const { return hoverColors_; }
  void setHoverColors(const std::optional<QList<QColor>>& colors) { hoverColors_ = colors; }
  const std::optional<QList<QColor>>& unHoverColors() const { return unHoverColors_; }
  void setUnHoverColors(const std::optional<QList<QColor>>& colors) { unHoverColors_ = colors; }

  // Images; a null QImage is "none".
  QImage hoverImage() const { return hoverImage_; }
  void setHoverImage(const QImage& image) { hoverImage_ = image; }
  QImage unHoverImage() const { return unHoverImage_; }
  // Also shows the image on the button at once.
  void setUnHoverImage(const QImage& image);
  QImage disableImage() const { return disableImage_; }
  void setDisableImage(const QImage& image) { disableImage_ = image; }
  // The image the button shows now.
  QImage image() const { return image_; }
  void setImage(const QImage& image);

  bool selected() const { return selected_; }
  void setSelected(bool selected);

  // Whether the pointer's coming and going is reported (from initialize() or the first layout).
  bool trackingArea() const { return tracking_; }

  void initialize() override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void enabledChanged(bool enabled);
  // The first look that is set: the image, else the colour, else the gradient.
  void showLook(const QImage& image, const QColor& color, const std::optional<QList<QColor>>& colors);
  // The gradient while enabled; disabled, the disabled colour in its place.
  void showGradient(const std::optional<QList<QColor>>& colors, bool enabled);

  QColor hoverColor_;
  QColor unHoverColor_;
  QColor disableColor_;
  std::optional<QList<QColor>> hoverColors_;
  std::optional<QList<QColor>> unHoverColors_;
  QImage hoverImage_;
  QImage unHoverImage_;
  QImage disableImage_;
  QImage image_;
  bool selected_ = false;
  bool tracking_ = false;
};
