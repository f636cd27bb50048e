/*
 * A modal progress window for the backup: a bold waiting label sits above a read-only, unwrapped
 * text area, and the backup's output is appended to it through AddLine. The OK button is hidden,
 * and the close button is disabled and hidden, so the window offers the user no way to close it.
 * If that button is later shown and enabled, it rejects the dialog.
 */
#include "CmControlVersionBackup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TClsControlVersionBackup::TClsControlVersionBackup(QWidget* owner)
    : TClsCustomDialog(owner),
      lblAguarde(new QLabel(QStringLiteral("Aguarde enquanto o backup é realizado..."), pnArea)),
      Memo(new QPlainTextEdit(pnArea)) {
  setObjectName(QStringLiteral("ClsControlVersionBackup"));
  setCaption(QStringLiteral("Controle de Versão Banco de Dados"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  lblAguarde->setObjectName(QStringLiteral("lblAguarde"));
  QFont bold = lblAguarde->font();
  bold.setBold(true);
  lblAguarde->setFont(bold);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setMinimumSize(520, 260);
  auto* layout = new QVBoxLayout(pnArea);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(lblAguarde);
  layout->addWidget(Memo, 1);
  btnOK->hide();
  // The backup ends the window itself; this button never closes it.
  btnCancel->setText(QStringLiteral("&Fechar"));
  btnCancel->setEnabled(false);
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TClsControlVersionBackup::AddLine(const QString& line) {
  Memo->appendPlainText(line);
  // Scrolls to the end after each append so the newest line stays in view.
  Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
  // Events are pumped and the window repainted at once, so each line appears even while the caller
  // keeps the event loop busy in a long loop.
  QCoreApplication::processEvents();
  repaint();
}
