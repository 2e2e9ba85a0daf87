#pragma once
// The invitation banner laid over a group the user was invited to and has not joined: the
// invitation line, the photos of up to four members (a click on them shows the members) and the
// buttons to join, decline or block. It does no server or database work: the host fills it and
// answers its events. GUI thread only.
#include <QPointer>
#include <QWidget>
#include <array>

class CursorButton;
class QLabel;
class GroupJoinView;

class GroupJoinViewDelegate {
 public:
  // Events of the banner; the two objects are always null.
  static constexpr int kAccept = 0;
  static constexpr int kRefuse = 1;
  static constexpr int kBlock = 2;
  static constexpr int kMemberDetail = 3;

  virtual ~GroupJoinViewDelegate() = default;
  virtual void groupJoinViewEvent(int event, QObject* para1, QObject* para2) = 0;
};

class GroupJoinView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelHeight = 176;
  static constexpr int kMemberPhotoSize = 36;
  static constexpr int kMemberPhotoCount = 4;

  explicit GroupJoinView(const QRect& frame, QWidget* parent = nullptr);
  ~GroupJoinView() override;

  GroupJoinViewDelegate* delegate = nullptr;

  // Styles the banner and fills the member photos from the group's member list (JSON text),
  // skipping the signed-in account.
  void setupUI(const QString& memberList);

  // The content covering the banner, the light panel holding everything, and its parts.
  QWidget* view = nullptr;
  QWidget* headView = nullptr;
  QLabel* inviteJoinGroupMessage = nullptr;
  CursorButton* acceptBtn = nullptr;
  CursorButton* refuseBtn = nullptr;
  CursorButton* blockBtn = nullptr;
  CursorButton* memberBannerView = nullptr;
  // memberImage[0] is memberImage1 ... memberImage[3] memberImage4; photos go from the fourth down.
  std::array<QLabel*, kMemberPhotoCount> memberImage{};
  // Which photo views got a member (for the host's and tests' eyes).
  int filledMemberImages() const { return filled_; }

  void onAcceptBtn();
  void onRefuseBtn();
  void onBlockBtn();
  void onMemberDetailBtn();
  // Places the parts for the banner's size and the invitation text (after the host sets it).
  void layoutContent();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void send(int event);
  void setMemberImage(QLabel* imageView, const QImage& image);

  int filled_ = 0;
};
