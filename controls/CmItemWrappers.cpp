#include "CmItemWrappers.h"

TCmListBox::TCmListBox(QWidget* parent) : QListWidget(parent), common_(this) {}

// A tree view shows its nodes without a header, as the platform's does.
TCmTreeView::TCmTreeView(QWidget* parent) : QTreeWidget(parent), common_(this) {
  setHeaderHidden(true);
}
