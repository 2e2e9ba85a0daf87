/*
 * Holds the filter mode and keeps it in step with a two-entry pop-up. A choice by the user and a
 * mode set by code both pass through setFilterMode(), which stores the mode, moves the pop-up and
 * then tells the handler.
 */
#include "ui/kanban/BoardSearchAndOrCellView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardSearchViewModel.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchTexts.h"

BoardSearchAndOrCellView::BoardSearchAndOrCellView(QWidget* parent)
    : QWidget(parent), filterMode_(QString::fromLatin1(BoardSearchViewModel::kFilterModeAnd)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(12);
  titleLabel_ = new QLabel(this);
  titleLabel_->setFont(DefaultStyle::systemFont(InAppSettingManager::getAppFontSize() - 2, true));
  QPalette palette = titleLabel_->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kanbansearch::kTitleColor));
  titleLabel_->setPalette(palette);
  titleLabel_->setText(foundation::localized(kanbansearch::kFilter));
  optionBtn_ = new QComboBox(this);
  optionBtn_->addItem(foundation::localized(kanbansearch::kMeetAll));
  optionBtn_->addItem(foundation::localized(kanbansearch::kMeetAny));
  optionBtn_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Matches the initial filterMode_; the handler is not told about this starting value.
  optionBtn_->setCurrentIndex(0);
  row->addWidget(titleLabel_);
  row->addWidget(optionBtn_);
  row->addStretch(1);
  // activated is sent for user choices only, so moving the pop-up from code does not lead back
  // into setFilterMode().
  connect(optionBtn_, &QComboBox::activated, this, &BoardSearchAndOrCellView::optionButtonClicked);
}

BoardSearchAndOrCellView::~BoardSearchAndOrCellView() = default;

void BoardSearchAndOrCellView::setFilterMode(const QString& mode) {
  filterMode_ = mode;
  {
    // Keeps listeners on the pop-up from taking this index change for a new choice.
    const QSignalBlocker blocker(optionBtn_);
    optionBtn_->setCurrentIndex(mode == QLatin1String(BoardSearchViewModel::kFilterModeAnd) ? 0 : 1);
  }
  // Calling a copy lets the handler replace onFilterModeChanged while it runs. Setting the same
  // mode again is reported too.
  const std::function<void(const QString&)> changed = onFilterModeChanged;
  if (changed) changed(filterMode_);
}

void BoardSearchAndOrCellView::optionButtonClicked(int index) {
  setFilterMode(
      QString::fromLatin1(index == 0 ? BoardSearchViewModel::kFilterModeAnd : BoardSearchViewModel::kFilterModeOr));
}
