#pragma once
// Spreadsheet export of the record grid and the list view: one worksheet in the BIFF
// record layout, every cell a text label in Windows-1252.

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QSaveFile;

// A cell that could not be written: the file failed, or the cell lies outside the sheet.
class TXlsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes one worksheet whole or not at all: the records go to a temporary file beside
// the target, and only Commit puts it in the target's place.
class TCmXlsWriter {
 public:
  static constexpr int kMaxRow = 0xFFFF;
  static constexpr int kMaxCol = 0xFFFF;
  // Longest text of a label: its record length is a 16-bit value.
  static constexpr int kMaxTextBytes = 0xFFFF - 8;

  explicit TCmXlsWriter(const QString& fileName);
  // Without Commit the temporary file is removed and the target stays as it was.
  ~TCmXlsWriter();
  TCmXlsWriter(const TCmXlsWriter&) = delete;
  TCmXlsWriter& operator=(const TCmXlsWriter&) = delete;

  // Creates the temporary file and writes the beginning-of-file record.
  void Open();
  // A text cell. Characters outside the code page become '?'; a text longer than a label
  // holds is cut.
  void Label(int row, int col, const QString& text);
  // The end-of-file record, then the file takes the target's place.
  void Commit();

 private:
  void write(const QByteArray& bytes);
  void flush();

  std::unique_ptr<QSaveFile> file_;
  QByteArray buffer_;
};

using TXlsFill = std::function<void(TCmXlsWriter& writer)>;

// Writes the cells `fill` gives to `fileName`. Any error, in the file or in `fill`,
// leaves the target as it was and answers false; nothing is shown.
bool WriteXlsFile(const QString& fileName, const TXlsFill& fill);

// ".xls" appended unless the name's extension already is ".xls" in any letter case.
QString CompleteXlsFileName(const QString& fileName);

// The save dialog, the ".xls" completion and the question before overwriting a file;
// empty when the user cancels or does not want the file replaced.
QString AskXlsFileName();

enum class TXlsExportResult { Cancelled, Written, Failed };

// The export entry of the grid and the list view: asks for the file, then writes it.
TXlsExportResult ExportToXls(const TXlsFill& fill);
