#pragma once
// Supplies the rows of a list of conversations with display names and photo keys of accounts.
#include <QString>

class ChatTableViewCellDisplayNameDelegate {
 public:
  virtual ~ChatTableViewCellDisplayNameDelegate() = default;
  virtual QString chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) = 0;
  virtual QString chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) = 0;
};
