#pragma once

#include "CmCommon.h"

#include <QStatusBar>

#include <vector>

class QLabel;

// Status bar with fixed-width panels; the last one stretches. The panel
// HintPanelIndex (negative: none) shows the long hint of the focused control. It
// registers with the focus controller for as long as it exists.
class TCmStatusBar : public QStatusBar, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmStatusBar(QWidget* parent = nullptr);
  ~TCmStatusBar() override;

  TCommonProperties& CommonProperties() override { return commonProperties_; }

  int AddPanel(int width, const QString& text = {});
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const;
  void setPanelText(int index, const QString& text);
  QLabel* Panel(int index) const { return panels_.at(index); }

  qint32 HintPanelIndex() const { return hintPanelIndex_; }
  void setHintPanelIndex(qint32 index) { hintPanelIndex_ = index; }

  // Simple-panel mode: one text over the whole bar instead of the panels.
  bool SimplePanel() const { return simplePanel_; }
  void setSimplePanel(bool on);
  QString SimpleText() const;
  void setSimpleText(const QString& text);

  // Shows the hint of the active control as the focus controller asks: in simple-panel
  // mode its long hint as the simple text, else the long hint (the whole hint when that
  // is empty) in the hint panel. Nothing without an active control or hint panel.
  void ShowHint(const QWidget* active);

 private:
  TCommonProperties commonProperties_;
  std::vector<QLabel*> panels_;
  QLabel* simple_;
  qint32 hintPanelIndex_ = 1;
  bool simplePanel_ = false;
};
