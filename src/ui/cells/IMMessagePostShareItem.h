#pragma once
// The bubble of a post message (700: a member added a post; 701: a post shared into the chat): a
// rounded card with a top line (forward icon, the creator's avatar and "%@'s post", or "Added a
// new post"), the post's text, and, when the post has them, its picture filling the card behind a
// dark veil and its attached file (icon, name, size). The card is built once, on the first
// mediaView() with both the post and the creator's contact, and kept; the avatar and the picture
// may arrive later. Clicks are the chat view's (through the cell), which opens the post.
#include <QByteArray>
#include <QFont>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessagePostShareItemFields.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/RichText.h"

class Contact;

// What the post bubble takes from the posts subsystem, registered once by the application.
struct PostShareItemServices {
  // The signed-in account's post servicer (getPostFileImageData): a post file's data by its object
  // id, creator id and zip password, or nullopt after a failure. The completion may run on any
  // thread. Unset: logged, and the picture stays empty.
  std::function<void(const QString& objectID, const QString& creatorID, const QString& zipPassword,
                     std::function<void(const std::optional<QByteArray>& data)> completion)>
      getPostFileImageData;
};

class IMMessagePostShareItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kMaxWidth = 240;
  static constexpr double kTextWidth = 208;
  static constexpr double kTextMaxHeight = 54;
  static constexpr double kTextLineHeight = 18;
  static constexpr double kTopLineMaxWidth = 160;
  static constexpr double kTopLineHeight = 14;

  static void setServices(PostShareItemServices services);

  // initWithPostMessageInfo: the payload read as a post (an empty payload: no post).
  explicit IMMessagePostShareItem(const QJsonObject& postMessageInfo);
  ~IMMessagePostShareItem() override;

  std::optional<PostMessageInfoFields> postMessageInfo;
  std::shared_ptr<Contact> contact;  // the post's creator
  bool isAddPost = false;            // kind 700

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;

  QString topText() const;
  // The direction of the top line's sentence (a name of another script does not turn it).
  Qt::LayoutDirection topTextDirection() const;
  RichText forwardDisplayString() const;
  double getForwardStringNeedWidth() const;
  RichText getBottomLabelAttrString() const;
  QRectF getPostMsgRect() const;

  void setHightLight(bool value) override;
  void setTextColor(const QColor& color) override;

  // The card's parts, in card coordinates (valid once the card is built).
  cells::CellImage imageView;      // the picture, centred unscaled in its frame
  cells::CellImage blackMaskView;  // the veil
  cells::CellImage arrowImageView;
  cells::CellImage avatarImageView;
  cells::CellInitials nameAvatarContentView;
  cells::CellLabel forwardFromLabel;
  cells::CellLabel bottomLabel;
  cells::CellImage fileBGView;
  cells::CellImage fileImgView;
  cells::CellLabel fileNameLabel;
  cells::CellLabel fileSizeLabel;
  QSizeF cardSize;
  // True while the picture is asked for and not answered yet.
  bool imageRequestInFlight() const { return imageRequestInFlight_; }

 private:
  bool hasImage() const;
  bool hasFile() const;
  QColor contentTextColor() const;
  void buildCard();
  void loadPicture();
  void showPicture(const QImage& image);
  void applyAvatar(const QImage& image);
  void applyTextColors();

  std::unique_ptr<MessageItemView> cachedView_;
  bool imageRequestInFlight_ = false;
  bool imageRequested_ = false;
};
