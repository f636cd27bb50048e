#pragma once
// The table model of the record grid: a data link of the dataset that reads each row
// in place, so showing rows never moves the cursor, fires scroll events or posts.

#include "platform/DataSource.h"

#include <QAbstractTableModel>

class TCmDBGrid;
class TCmColumn;

class TCmDBGridModel final : public QAbstractTableModel, public pf::DataLink {
  Q_OBJECT
 public:
  // The second line's text of a cell.
  static constexpr int SecondLineRole = Qt::UserRole + 1;

  explicit TCmDBGridModel(TCmDBGrid& grid);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Writes the text into the field of the current record, putting the dataset in edit.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The rows or the columns are read again.
  void Reset();
  // The cells of one column, or of every column, are drawn again.
  void ColumnChanged(int column);
  void RowsChanged(int first, int last);

  // The text of a field in a row as the grid shows it, or as the export writes it.
  QString CellText(int row, const pf::Field* field) const;
  QString ExportText(int row, const pf::Field* field) const;

 protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void dataSetScrolled(int distance) override;
  void layoutChanged() override;
  void recordChanged(pf::Field* field) override;
  void editingChanged() override;

 private:
  bool readable(int row) const;

  TCmDBGrid& grid_;
  int rows_ = 0;
  quint64 rowsVersion_ = 0;
};
