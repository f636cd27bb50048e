#pragma once
// The item controls of the framework: a list box and a tree view, each with its common
// properties.

#include "CmCommon.h"

#include <QListWidget>
#include <QTreeWidget>

class TCmListBox : public QListWidget, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmListBox(QWidget* parent = nullptr);
  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};

class TCmTreeView : public QTreeWidget, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmTreeView(QWidget* parent = nullptr);
  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};
