#pragma once

#include "CmCommon.h"

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A framed group of radio buttons, one per item, laid out in columns top to bottom.
// The frame is drawn etched (3-D) or in the window-frame colour, or not at all without
// DrawBorder; the caption sits 8 pixels in from the left (from the right when the
// layout runs right to left) on the group's colour.
class TCmRadioGroup : public QGroupBox, public CommonPropertiesOwner {
  Q_OBJECT
  Q_PROPERTY(bool DrawBorder READ DrawBorder WRITE setDrawBorder)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex NOTIFY itemIndexChanged)

 public:
  explicit TCmRadioGroup(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }

  QString Caption() const { return title(); }
  void setCaption(const QString& caption) { setTitle(caption); }

  const QStringList& Items() const { return items_; }
  void setItems(const QStringList& items);
  // The checked item; -1: none.
  int ItemIndex() const;
  void setItemIndex(int index);
  int Columns() const { return columns_; }
  void setColumns(int columns);
  QRadioButton* Button(int index) const { return buttons_.at(index); }

  bool DrawBorder() const { return drawBorder_; }
  void setDrawBorder(bool on);
  // Without 3-D the frame is one line in the window-frame colour.
  bool Ctl3D() const { return ctl3D_; }
  void setCtl3D(bool on);

 signals:
  void itemIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrangeButtons();

  TCommonProperties commonProperties_;
  QStringList items_;
  std::vector<QRadioButton*> buttons_;
  QButtonGroup* group_;
  QGridLayout* grid_;
  int columns_ = 1;
  bool drawBorder_ = true;
  bool ctl3D_ = true;
};
