#pragma once

#include "forms/CmCustomDialog.h"
#include "platform/DataSource.h"

#include <QFrame>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QScrollBar;
class TCmDataSet;
namespace pf {
class Transaction;
}

// One panel of the history grid: a grey bar with the entry's date, time and author, and
// below it the log text as lines.
struct TLogHistoryPanel {
  QFrame* panel = nullptr;
  QLabel* lblDATA = nullptr;
  QLabel* lblHORA = nullptr;
  QLabel* lblNOME_COMPLETO = nullptr;
  QPlainTextEdit* memLOG = nullptr;
};

// A one-column scrolling grid of panels, one record each: a fixed set of panels that the
// scroll bar moves over the records, so a long history costs no more widgets than a short
// one. Rows are read without moving the dataset's cursor.
class TLogHistoryGrid final : public QFrame, private pf::DataLink {
  Q_OBJECT
 public:
  static constexpr int kRowCount = 5;
  static constexpr int kPanelHeight = 76;

  explicit TLogHistoryGrid(QWidget* parent = nullptr);

  using pf::DataLink::dataSource;
  using pf::DataLink::setDataSource;

  // The record shown in the first panel, from 0.
  int TopRow() const;
  void setTopRow(int row);
  const TLogHistoryPanel& Panel(int index) const { return panels_.at(index); }
  QScrollBar* ScrollBar() const { return scrollBar_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void activeChanged() override { refresh(); }
  void dataSetChanged() override { refresh(); }
  void recordChanged(pf::Field*) override { refresh(); }
  void refresh();
  void fillPanels();

  std::array<TLogHistoryPanel, kRowCount> panels_;
  QScrollBar* scrollBar_;
};

// The change-log entries that the record forms wrote for one record, newest first.
class TClsLogHistory : public TClsCustomDialog {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsLogHistory(QWidget* owner = nullptr);
  ~TClsLogHistory() override;

  // Lists, in a modal window, the entries the form named `FormName` wrote for the record
  // `TableID`; for all its records when `TableID` is 0 or less.
  static void Execute(const QString& FormName, int TableID);

  QString FormName;
  int TableID = 0;

  // The window's own read-only snapshot: the log reads as one consistent state and
  // nobody's writes wait for it.
  pf::Transaction* const ActiveTransaction;
  TCmDataSet* const USUARIO_LOG;
  pf::DataSource* const dsUSUARIO_LOG;
  TLogHistoryGrid* const DBCtrlGrid;

  // Opens the log; errors propagate with nothing left open.
  void FormShow();
  void FormClose(TCloseAction& action) override;
  void btnOKClick();
  void USUARIO_LOGCalcFields(pf::DataSet& dataSet);
  void USUARIO_LOGLOGGetText(pf::Field& field, QString& text, bool displayText);

  // The log text as lines: one leading "|" dropped, every other "|" a line break.
  static QString LogLines(const QString& log, const QString& lineBreak);

  // Opens the log before the window runs.
  int ShowModal() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void closeLog() noexcept;
  bool opened_ = false;
};
