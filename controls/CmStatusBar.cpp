/*
 * Builds the status bar from labels: numbered panels added one at a time, plus a hidden
 * simple-text label that replaces them in simple-panel mode. Each panel keeps its requested width
 * in a PanelWidth property, so it can be fixed to that width once a later panel takes over the
 * stretch. The focus controller calls ShowHint on the bar registered with it here.
 */
#include "CmStatusBar.h"

#include <QLabel>

TCmStatusBar::TCmStatusBar(QWidget* parent)
    : QStatusBar(parent), commonProperties_(this), simple_(new QLabel(this)) {
  setSizeGripEnabled(false);
  simple_->setObjectName(QStringLiteral("SimpleText"));
  simple_->hide();
  addWidget(simple_, 1);
  TCmFocusController::Instance().RegisterStatusBar(this);
}

TCmStatusBar::~TCmStatusBar() {
  // The bar unregisters only when a controller still exists at this point.
  if (TCmFocusController* controller = TCmFocusController::Existing())
    controller->UnregisterStatusBar(this);
}

int TCmStatusBar::AddPanel(int width, const QString& text) {
  if (!panels_.empty()) {
    // Only the last panel stretches.
    QLabel* previous = panels_.back();
    // Re-adding the former last panel with stretch 0 and its stored width fixed hands the stretch
    // to the new panel.
    removeWidget(previous);
    addWidget(previous, 0);
    previous->setFixedWidth(previous->property("PanelWidth").toInt());
    previous->show();
  }
  auto* label = new QLabel(text, this);
  // Panels are named Panel0, Panel1 and so on by position.
  label->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setProperty("PanelWidth", width);
  label->setMinimumWidth(width);
  // In simple-panel mode a new panel starts hidden, like the others.
  label->setVisible(!simplePanel_);
  addWidget(label, 1);
  panels_.push_back(label);
  return PanelCount() - 1;
}

// at() throws std::out_of_range for an index that is not a panel.
QString TCmStatusBar::PanelText(int index) const { return panels_.at(index)->text(); }

void TCmStatusBar::setPanelText(int index, const QString& text) {
  panels_.at(index)->setText(text);
}

void TCmStatusBar::setSimplePanel(bool on) {
  simplePanel_ = on;
  simple_->setVisible(on);
  for (QLabel* panel : panels_) panel->setVisible(!on);
}

QString TCmStatusBar::SimpleText() const { return simple_->text(); }
void TCmStatusBar::setSimpleText(const QString& text) { simple_->setText(text); }

void TCmStatusBar::ShowHint(const QWidget* active) {
  // The default hint panel is index 1, so the bar needs two panels before hints show outside
  // simple-panel mode.
  if (hintPanelIndex_ < 0 || !active) return;
  const QString hint = ControlHint(active);
  const QString longHint = GetLongHint(hint);
  if (simplePanel_) {
    setSimpleText(longHint);
  } else if (hintPanelIndex_ < PanelCount()) {
    // Only a hint panel index below PanelCount is written. The simple text takes the long hint
    // even when that hint is empty.
    setPanelText(hintPanelIndex_, longHint.isEmpty() ? hint : longHint);
  }
}
