#pragma once
// The top of a card's detail: the creator's round picture (an initial on a coloured disc until the
// picture is had), the creator's name, and one line telling when the card was last changed and
// when it was made. A small widget: the card window shows one. The creator is looked up off the
// GUI thread; late pictures and look-ups land only while the header still shows that card's
// creator. GUI thread only.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/kanban/CardData.h"

class QLabel;
class CursorButton;
class DisableDropDragImageView;
class NameAvatarView;

class CardProfileView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarSize = 36;
  static constexpr int kNameFontSize = 16;
  static constexpr int kTimeFontSize = 14;

  explicit CardProfileView(QWidget* parent = nullptr);
  ~CardProfileView() override;

  void setCardData(const CardDataPtr& card);

  // The created and updated line for the times (ms); a null QString when either is absent (the
  // line is then left as it is).
  static QString timeLine(std::optional<qint64> createTime, std::optional<qint64> modifyTime);

  DisableDropDragImageView* avatarImageView = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;
  QLabel* createrNameLabel = nullptr;
  QLabel* createTimeLabel = nullptr;
  CursorButton* moreButton = nullptr;

  // The name whose picture the header waits for (the creator's account name).
  const QString& avatarReuseKey() const { return avatarReuseKey_; }

 private:
  void setupUI();
  void showInitial(const QString& accountName, const QString& displayName);
  void showPicture(const QString& accountName, const QImage& image);

  QString avatarReuseKey_;
};
