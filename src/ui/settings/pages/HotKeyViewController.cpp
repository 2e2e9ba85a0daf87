/*
 * Fills a frameless table once, in the constructor, from the shortcut table. Names, combinations
 * and table entries are three lists of equal length read with one row number, so headings and
 * spacers must keep their places in each of them.
 */
#include "ui/settings/pages/HotKeyViewController.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/HotKeyTable.h"

HotKeyViewController::HotKeyViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  tableView_ = new QTableWidget(this);
  tableView_->setColumnCount(2);
  // Both headers are hidden, so these labels are not seen, and they are not localized.
  tableView_->setHorizontalHeaderLabels({kNameColumn, QStringLiteral("hotKeyCommands")});
  tableView_->horizontalHeader()->hide();
  tableView_->verticalHeader()->hide();
  tableView_->setShowGrid(false);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setSelectionMode(QAbstractItemView::NoSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->setFocusPolicy(Qt::NoFocus);
  tableView_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  tableView_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Fixed mode makes the rows keep kRowHeight whatever their text.
  tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  widgetcolors::setBackground(tableView_, palette::windowBackground());
  layout->addWidget(tableView_);

  const QList<hotkeys::HotKey>& table = hotkeys::hotKeyTable();
  const QStringList& names = hotKeyNames();
  const QStringList& commands = hotKeyCommands();
  tableView_->setRowCount(static_cast<int>(names.size()));
  for (int row = 0; row < names.size(); ++row) {
    auto* name = new QTableWidgetItem(names.at(row));
    const bool isHeading = table.at(row).heading;
    name->setForeground(isHeading ? palette::mutedText() : palette::mainText());
    if (isHeading) {
      QFont font = name->font();
      font.setBold(true);
      name->setFont(font);
    }
    tableView_->setItem(row, 0, name);
    tableView_->setItem(row, 1, new QTableWidgetItem(commands.at(row)));
  }
}

const QStringList& HotKeyViewController::hotKeyNames() {
  // An empty list means not built yet. The texts are looked up once, so a page already made keeps
  // its language.
  if (hotKeyNames_.isEmpty()) {
    for (const hotkeys::HotKey& key : hotkeys::hotKeyTable()) {
      // A spacer adds an empty string and is not skipped, since skipping it would shift the later
      // rows against hotKeyTable().
      hotKeyNames_ << (key.nameKey.isEmpty() ? QString() : foundation::localized(key.nameKey));
    }
  }
  return hotKeyNames_;
}

const QStringList& HotKeyViewController::hotKeyCommands() {
  if (hotKeyCommands_.isEmpty()) {
    // combinationText() returns an empty string for headings and spacers, which keeps this list
    // aligned too.
    for (const hotkeys::HotKey& key : hotkeys::hotKeyTable()) hotKeyCommands_ << hotkeys::combinationText(key);
  }
  return hotKeyCommands_;
}
