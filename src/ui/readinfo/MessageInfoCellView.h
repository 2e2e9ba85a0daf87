#pragma once
// One row of the read-info panel: a round avatar, the member's name and the member's reaction
// (an animated emoji). Avatars and reaction names arrive later; a late avatar is shown only while
// the cell still shows the row it was asked for.
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/readinfo/MessageReadInfoDataModel.h"

class DisableDropDragImageView;

class MessageInfoCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarSize = 40;
  static constexpr int kFeedbackSize = 28;

  // The interface file and reuse identifier: the class's name.
  static QString nib();
  static QString cellReuseIdentifier();

  explicit MessageInfoCellView(QWidget* parent = nullptr);
  ~MessageInfoCellView() override;

  void setData(const MessageReadInfoDataModelPtr& row);
  // Only an emoji reaction (type 1) shows its animation, found in the emoji catalogue by value.
  void setupIconImageViewWithType(std::optional<int> type, std::optional<int> value);
  void prepareForReuse();

  DisableDropDragImageView* avatarImageView() const { return avatarImageView_; }
  DisableDropDragImageView* feedbackImageView() const { return feedbackImageView_; }
  QLabel* nameLabel() const { return nameLabel_; }
  // The photo key of the row shown.
  const QString& reuseKey() const { return reuseKey_; }
  // The GIF name last loaded into the reaction view (empty: none).
  const QString& feedbackGifName() const { return feedbackGifName_; }

  // Where avatars and reaction GIF names come from: the avatar loader and the emoji catalogue
  // unless replaced (tests). Callbacks may come on any thread.
  using AvatarLookup = std::function<void(const QString& photoKey, std::function<void(const QImage&)> done)>;
  using GifNameLookup = std::function<void(const QString& value, std::function<void(const QString& name)> done)>;
  static void setLookupsForTesting(AvatarLookup avatars, GifNameLookup gifNames);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void layoutParts();
  void showAvatar(const QImage& image);
  void showName();

  DisableDropDragImageView* avatarImageView_;
  DisableDropDragImageView* feedbackImageView_;
  QLabel* nameLabel_;
  QString displayName_;
  QString reuseKey_;
  QString feedbackGifName_;
  quint64 feedbackRequest_ = 0;
};
