#pragma once
// The bar above a chat's input while the user quotes or edits a message: a green accent line, a
// thumbnail of the message's picture or sticker when it has one, a title line (the host puts the
// sender's name there), the message text on one line and a close button. The bar only draws and
// fills itself; the chat view hosting it places, shows, hides it and wires its close button.
// GUI thread only; an album photo that is not stored yet is downloaded and the bar filled again
// once it is in, while the bar still exists.
#include <QFont>
#include <QImage>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "ui/foundation/LayerView.h"

class AlbumMedia;
class CursorButton;
class IMMessageItem;
class IMMessageUIModel;
class MessageProtocol;
namespace foundation {
class ImageView;
}

// One line of text, not editable, cut with an ellipsis when it does not fit.
class IMSelectMessageTextField : public QWidget {
  Q_OBJECT

 public:
  explicit IMSelectMessageTextField(QWidget* parent = nullptr);
  const QString& stringValue() const { return text_; }
  void setStringValue(const QString& text);
  void setTextColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  struct Cut {
    QString text;
    int width = -1;
    QFont font;
    QString shown;
  };
  Cut cut_;
};

class IMSelectMessageView : public foundation::LayerView {
  Q_OBJECT

 public:
  // What the bar shows a picture of: a row model, one photo of an album, or nothing.
  using MessageObject = std::variant<std::monostate, std::shared_ptr<IMMessageUIModel>, std::shared_ptr<AlbumMedia>>;

  static constexpr int kHeight = 64;
  static constexpr double kThumbnailSize = 44;
  static constexpr double kTextGap = 9.5;

  // Makes the subviews (customInitialize).
  explicit IMSelectMessageView(QWidget* parent = nullptr);
  ~IMSelectMessageView() override;

  foundation::LayerView* pathView = nullptr;
  IMSelectMessageTextField* titleLabel = nullptr;
  IMSelectMessageTextField* subTitleLabel = nullptr;
  // Its click is wired by the host.
  CursorButton* closeButton = nullptr;
  // Hidden whenever it has no image.
  foundation::ImageView* imageView = nullptr;

  // Replaces the whole content: the thumbnail of the object (a photo row's picture, a row's
  // thumbnail, a sticker already in the image cache, an album photo's stored file), the title and
  // the sub-text (a null text shows as an empty line).
  void setupTitleText(const QString& title, const QString& subText, const MessageObject& messageUIModel);
  // The bar quotes a message of `sender`: when one of `accounts`, whose shown names changed, the
  // title takes `name` (the rest stays).
  void senderNamesChanged(const QString& sender, const QSet<QString>& accounts, const std::function<QString()>& name);
  // The two lines start beside the thumbnail when there is one, beside the accent line otherwise.
  void updateLayout();

  // The picture a photo row's bubble item shows; none for items of other kinds. Photo items come
  // from later work, which registers this once at start (unset: no row's item counts as a photo).
  using PhotoItemImage = std::function<std::optional<QImage>(const IMMessageItem& item)>;
  static void setPhotoItemImage(PhotoItemImage read);
  // Downloads an album photo; `done` runs on any thread with whether the file is stored now.
  // Empty: the message hub's data handler (the default).
  using PhotoDownloader =
      std::function<void(const std::shared_ptr<MessageProtocol>& photo, std::function<void(bool stored)> done)>;
  static void setPhotoDownloader(PhotoDownloader download);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void customInitialize();
  void fill(const QString& title, const QString& subText, const MessageObject& messageUIModel, bool mayDownload);
  QImage thumbnailFor(const MessageObject& object, const QString& title, const QString& subText, bool mayDownload);
  quint64 fillGeneration_ = 0;
  foundation::LayerView* separator_ = nullptr;
  double textLeft_ = 0;
};
