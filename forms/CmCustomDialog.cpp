/*
 * Builds the OK/Cancel dialog frame: an empty pnArea fills the form's client area, and a 26-pixel
 * bottom strip holds the two flat 86×24 glyph buttons at its right end. The strip goes into the
 * root layout directly after the client area, so it always sits beneath whatever a descendant puts
 * in pnArea.
 */
#include "CmCustomDialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

TClsCustomDialog::TClsCustomDialog(QWidget* owner)
    : TClsHintForm(owner),
      pnArea(new QWidget(ClientArea())),
      pnlBottom(new QFrame(this)),
      pnlButtons(new QWidget(pnlBottom)),
      btnOK(new TCmButton(QStringLiteral("&OK"), pnlButtons)),
      btnCancel(new TCmButton(QStringLiteral("&Cancelar"), pnlButtons)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  pnArea->setObjectName(QStringLiteral("pnArea"));
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(pnArea);

  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  pnlBottom->setFrameShape(QFrame::NoFrame);
  pnlBottom->setFixedHeight(26);
  QFont bold = pnlBottom->font();
  bold.setBold(true);
  pnlBottom->setFont(bold);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  pnlButtons->setFixedWidth(172);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  const QStyle* style = QApplication::style();
  btnOK->setGlyph(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
  btnCancel->setGlyph(style->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16).toImage());
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 1, 0, 1);
  buttons->setSpacing(0);
  // Each button is registered as a base control, so when the form is first shown both go after
  // every other control in the tab order.
  for (TCmButton* b : {btnOK, btnCancel}) {
    b->setFixedSize(86, 24);
    b->setFlat(true);
    b->setXPEffect(true);
    buttons->addWidget(b);
    AddBaseControl(b);
  }
  auto* bottom = new QHBoxLayout(pnlBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  // The stretch before pnlButtons pushes the fixed-width button pair to the right edge of the
  // strip.
  bottom->addStretch(1);
  bottom->addWidget(pnlButtons);
  // indexOf plus one places the strip right below the client area, whatever else the root layout
  // holds.
  RootLayout()->insertWidget(RootLayout()->indexOf(ClientArea()) + 1, pnlBottom);
  // Esc clicks "Cancelar"; what that does is the dialog's own wiring.
  setCancelButton(btnCancel);
}
