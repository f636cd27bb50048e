#pragma once
// The framework's classes of plain Qt controls: the ones that carry common properties,
// and the splitter and pop-up menu, which carry nothing of their own.

#include "CmCommon.h"

#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSplitter>

class TCmRadioButton : public QRadioButton, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmRadioButton(QWidget* parent = nullptr) : QRadioButton(parent), common_(this) {}
  explicit TCmRadioButton(const QString& text, QWidget* parent = nullptr)
      : QRadioButton(text, parent), common_(this) {}

  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};

class TCmProgressBar : public QProgressBar, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmProgressBar(QWidget* parent = nullptr) : QProgressBar(parent), common_(this) {}

  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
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
