#pragma once
// The emoji picker: reacts to one message with any emoji of the animated-emoji catalogue. A
// search field over a grid of the recently used emoji and a grid of all emoji (or of the search
// results). Choosing an emoji sends it at once as the user's reaction; choosing the user's
// current reaction withdraws it. The opener sets the catalogue, the recent list and the message
// before showing it, as the content of a window of its own.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/emoji/EmojiResourceDataModel.h"
#include "ui/emoji/EmojiPickerServices.h"

class QLabel;
class QLineEdit;
namespace foundation {
class ImageView;
}
namespace emojipicker {
class EmojiGridView;
}

class EmojiCollectionViewController : public QWidget {
  Q_OBJECT

 public:
  // The reaction value that withdraws the user's reaction.
  static constexpr qint64 kWithdrawValue = 4;
  static constexpr int kWidth = 396;
  static constexpr int kHeight = 440;

  explicit EmojiCollectionViewController(QWidget* parent = nullptr);
  ~EmojiCollectionViewController() override;

  static void setServices(emojipicker::Services services);
  static emojipicker::Services services();

  // ---- Set by the opener ----
  const std::optional<EmojiResourceList>& emojiResource() const { return emojiResource_; }
  void setEmojiResource(std::optional<EmojiResourceList> resource);
  const std::optional<EmojiResourceList>& recentUsedEmojiResource() const { return recentUsedEmojiResource_; }
  void setRecentUsedEmojiResource(std::optional<EmojiResourceList> resource);
  const EmojiDetailInfoDataModelPtr& emojiDetailInfoDataModel() const { return emojiDetailInfoDataModel_; }
  void setEmojiDetailInfoDataModel(EmojiDetailInfoDataModelPtr model);
  void setEmojiSentCompletion(std::function<void()> completion) { emojiSentCompletion_ = std::move(completion); }
  void setEmojiSent(std::function<void(qint64 value)> sent) { emojiSent_ = std::move(sent); }

  // Reloads the recent grid on the main queue.
  void reloadRecentViewController();
  // Runs the search over the field's text (on every change).
  void controlTextDidChange();

  bool searchMode() const { return searchMode_; }
  const std::optional<EmojiResourceList>& searchedEmojiResource() const { return searchedEmojiResource_; }
  // The list the full grid shows.
  std::optional<EmojiResourceList> shownEmojiResource() const;

  // Choosing the item at `row` of the recent grid or of the full grid.
  void chooseRecentEmoji(int row);
  void chooseEmoji(int row);

  // ---- Outlets ----
  QWidget* searchContentView() const { return searchContentView_; }
  QLineEdit* searchTextfield() const { return searchTextfield_; }
  foundation::ImageView* searchIconImageView() const { return searchIconImageView_; }
  QLabel* recentUseLabel() const { return recentUseLabel_; }
  emojipicker::EmojiGridView* recentUseCollectionView() const { return recentUseCollectionView_; }
  QLabel* emojiLabel() const { return emojiLabel_; }
  emojipicker::EmojiGridView* emojiCollectionView() const { return emojiCollectionView_; }

  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void setupUi();
  void reloadEmojiGrid();
  void applySelectionMarks();
  void sendReaction(qint64 value);

  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextfield_ = nullptr;
  foundation::ImageView* searchIconImageView_ = nullptr;
  QLabel* recentUseLabel_ = nullptr;
  emojipicker::EmojiGridView* recentUseCollectionView_ = nullptr;
  QLabel* emojiLabel_ = nullptr;
  emojipicker::EmojiGridView* emojiCollectionView_ = nullptr;

  std::optional<EmojiResourceList> emojiResource_;
  std::optional<EmojiResourceList> searchedEmojiResource_;
  std::optional<EmojiResourceList> recentUsedEmojiResource_;
  EmojiDetailInfoDataModelPtr emojiDetailInfoDataModel_;
  std::function<void()> emojiSentCompletion_;
  std::function<void(qint64)> emojiSent_;
  bool searchMode_ = false;
};
