#pragma once
// The multi-line text controls of the framework: a plain memo and a rich-text edit, each
// with its common properties.

#include "CmCommon.h"

#include <QPlainTextEdit>
#include <QTextEdit>

class TCmMemo : public QPlainTextEdit, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmMemo(QWidget* parent = nullptr);
  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};

class TCmRichEdit : public QTextEdit, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmRichEdit(QWidget* parent = nullptr);
  TCommonProperties& CommonProperties() override { return common_; }

 private:
  TCommonProperties common_;
};
