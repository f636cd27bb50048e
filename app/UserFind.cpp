#include "UserFind.h"

#include <algorithm>

namespace {

bool plain(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QString UserFind::Fold(const QString& text) {
  if (plain(text)) return text.toLower();  // most names: no decomposition needed
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) out.append(c);
  return out.toCaseFolded();
}

bool UserFind::Matches(const TUser& user, const QString& folded) {
  if (folded.isEmpty()) return false;
  for (const QString* name : {&user.UserName, &user.FirstName, &user.LastName})
    if (Fold(*name).contains(folded)) return true;
  return false;
}

UserFind::UserFind(const UserNode* root, const QString& text, bool includeDeactivated,
                   const TUser* rootNames)
    : text_(Fold(text.trimmed())), root_(root), rootNames_(rootNames) {
  if (!root) return;
  std::vector<const UserNode*> stack{root};
  while (!stack.empty()) {  // a list, not the call stack: chains may be deep
    const UserNode* n = stack.back();
    stack.pop_back();
    if (n->icon == UserHierarchy::kDeactivatedIcon && !includeDeactivated) continue;
    order_.push_back(n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
}

bool UserFind::matches(const UserNode* node) const {
  return Matches(node == root_ && rootNames_ ? *rootNames_ : node->user, text_);
}

const UserNode* UserFind::First() const { return Next(nullptr); }

const UserNode* UserFind::Next(const UserNode* from) const {
  if (text_.isEmpty() || order_.empty()) return nullptr;
  const auto at = std::find(order_.cbegin(), order_.cend(), from);
  const size_t start = at == order_.cend() ? 0 : size_t(at - order_.cbegin()) + 1;
  const size_t n = order_.size();
  for (size_t k = 0; k < n; ++k) {
    const UserNode* node = order_[(start + k) % n];
    if (matches(node)) return node;
  }
  return nullptr;
}
