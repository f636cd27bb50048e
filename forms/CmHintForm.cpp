/*
 * Builds the hint form's bottom strip, a sunken separator line and a two-panel status bar, and
 * writes today's date into panel 0 whenever the program shows the form.
 */
#include "CmHintForm.h"

#include "controls/CmStatusBar.h"
#include "data/CmSQLGlobals.h"
#include "platform/FormatSettings.h"

#include <QDateTime>
#include <QFrame>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TClsHintForm::TClsHintForm(QWidget* owner)
    : TClsForm(owner), bvlSepBottom(new QFrame(this)), Info(new TCmStatusBar(this)) {
  bvlSepBottom->setObjectName(QStringLiteral("bvlSepBottom"));
  bvlSepBottom->setFrameShape(QFrame::HLine);
  bvlSepBottom->setFrameShadow(QFrame::Sunken);
  bvlSepBottom->setFixedHeight(2);
  Info->setObjectName(QStringLiteral("Info"));
  // The sample text only measures the widest date; the real text replaces it on each show.
  const QString design = QStringLiteral("Hoje: 99/99/9999");
  // 92 pixels, or what the date needs in this font.
  Info->AddPanel(std::max(92, Info->fontMetrics().horizontalAdvance(design) + 12), design);
  Info->AddPanel(50);
  RootLayout()->addWidget(bvlSepBottom);
  RootLayout()->addWidget(Info);
}

void TClsHintForm::showEvent(QShowEvent* event) {
  TClsForm::showEvent(event);
  // A show that comes from the window system, such as restoring a minimised window, keeps the date
  // already written.
  if (event->spontaneous()) return;
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  // Without a globals instance the date uses the mask dd/mm/yyyy.
  const QString mask = globals ? globals->DataAtual().Mascara() : QStringLiteral("dd/mm/yyyy");
  const QDateTime today(QDate::currentDate(), QTime(0, 0));
  Info->setPanelText(0, QStringLiteral("Hoje: ") + pf::formatDateTime(mask, today));
}
