/*
 * Matches users against a search text with case and accents folded away, and walks the hierarchy's
 * visible rows in window order to find the next match. The constructor folds the text and flattens
 * the tree into order_ once. First() and Next() then scan that list cyclically through matches(),
 * which tests the root by the names given for it.
 */
#include "UserFind.h"

#include <algorithm>
#include <array>

namespace {

QString decomposedFold(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) out.append(c);
  return out.toCaseFolded();
}

// The fold of each Latin-1 character that folds to one character, worked out once the
// long way: names in Portuguese seldom need more, and need no decomposition then.
struct Latin1Folds {
  std::array<char16_t, 256> to{};
  std::array<bool, 256> single{};
  // A Latin-1 character counts as single only when its full fold is one character; '½', for
  // example, decomposes to three characters and so sends its whole text down the slow path.
  Latin1Folds() {
    for (char16_t c = 0; c < 256; ++c) {
      const QString folded = decomposedFold(QString(QChar(c)));
      single[c] = folded.size() == 1;
      to[c] = single[c] ? folded[0].unicode() : 0;
    }
  }
};

}  // namespace

QString UserFind::Fold(const QString& text) {
  static const Latin1Folds latin1;
  QString out(text.size(), Qt::Uninitialized);
  QChar* to = out.data();
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // One character outside the table sends the whole text through decomposedFold, and whatever
    // was written to out so far is dropped.
    if (u >= 256 || !latin1.single[u]) return decomposedFold(text);
    *to++ = QChar(latin1.to[u]);
  }
  return out;
}

bool UserFind::Matches(const TUser& user, const QString& folded) {
  // An empty text is contained in every name, so it is made to match nothing.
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
    // Children are pushed in reverse so the first child is popped, and listed, first; a skipped
    // deactivated row never pushes its children, which drops its whole branch.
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
  // Worked: with order A, B, C and from B, the loop checks C, A and then B, so B comes back when
  // it is the only match.
  const size_t start = at == order_.cend() ? 0 : size_t(at - order_.cbegin()) + 1;
  const size_t n = order_.size();
  for (size_t k = 0; k < n; ++k) {
    const UserNode* node = order_[(start + k) % n];
    if (matches(node)) return node;
  }
  return nullptr;
}
