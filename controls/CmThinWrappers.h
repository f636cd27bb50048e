#pragma once
// The framework's classes of plain Qt controls: the ones that carry common properties,
// and the splitter and pop-up menu, which carry nothing of their own.

#include "CmCommon.h"

#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>

class TCmRadioButton : public QRadioButton, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmRadioButton(QWidget* parent = nullptr)
      : QRadioButton(parent), CommonPropertiesHolder(this) {}
  explicit TCmRadioButton(const QString& text, QWidget* parent = nullptr)
      : QRadioButton(text, parent), CommonPropertiesHolder(this) {}
};

class TCmProgressBar : public QProgressBar, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmProgressBar(QWidget* parent = nullptr)
      : QProgressBar(parent), CommonPropertiesHolder(this) {}
};

class TCmListBox : public QListWidget, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmListBox(QWidget* parent = nullptr)
      : QListWidget(parent), CommonPropertiesHolder(this) {}
};

// A tree view shows its nodes without a header, as the platform's does.
class TCmTreeView : public QTreeWidget, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmTreeView(QWidget* parent = nullptr)
      : QTreeWidget(parent), CommonPropertiesHolder(this) {
    setHeaderHidden(true);
  }
};

class TCmMemo : public QPlainTextEdit, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmMemo(QWidget* parent = nullptr)
      : QPlainTextEdit(parent), CommonPropertiesHolder(this) {}
};

class TCmRichEdit : public QTextEdit, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmRichEdit(QWidget* parent = nullptr)
      : QTextEdit(parent), CommonPropertiesHolder(this) {}
};

class TCmSplitter : public QSplitter {
  Q_OBJECT
 public:
  using QSplitter::QSplitter;
};

class TCmPopupMenu : public QMenu {
  Q_OBJECT
 public:
  using QMenu::QMenu;
};
