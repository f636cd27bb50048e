#pragma once
// Finding a user in the hierarchy: which rows match a text, and the order in which the
// search goes through them (the window's order, from the top again past the last row).

#include "app/UserHierarchy.h"

#include <QString>

#include <vector>

class UserFind {
 public:
  // Case and accents folded away: "Conceição", "CONCEICAO" and "conceicao" read the same.
  static QString Fold(const QString& text);
  // Whether the login, the first or the last name contains `folded` (already folded).
  static bool Matches(const TUser& user, const QString& folded);

  // The rows of `root`'s tree, each before its subordinates and these in their order.
  // Deactivated rows, and their branches, take part only when included. The root's own
  // object carries no names: `rootNames`, when given, are the names it shows.
  UserFind(const UserNode* root, const QString& text, bool includeDeactivated,
           const TUser* rootNames = nullptr);

  // The text, trimmed and folded; empty: nothing is looked for.
  const QString& text() const { return text_; }
  // The first matching row; null when none matches.
  const UserNode* First() const;
  // The first match after `from`, going on from the top past the last row; `from`
  // itself when it is the only match; null when none matches. Null or unknown `from`:
  // the first match.
  const UserNode* Next(const UserNode* from) const;

 private:
  bool matches(const UserNode* node) const;

  QString text_;
  std::vector<const UserNode*> order_;
  const UserNode* root_ = nullptr;
  const TUser* rootNames_ = nullptr;
};
