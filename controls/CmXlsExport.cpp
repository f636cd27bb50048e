/*
 * Writes a one-sheet spreadsheet in which every cell is a text label. Open writes the start
 * record, each Label call appends one record, and Commit appends the end record and puts the file
 * in the target's place. Records collect in a memory buffer that is written out whenever it
 * reaches 64 KiB and once more in Commit. WriteXlsFile wraps that sequence and turns any exception
 * into false. ExportToXls puts the file-name question in front of it.
 */
#include "CmXlsExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

namespace {

constexpr quint16 kBofRecord = 0x0809;
constexpr quint16 kLabelRecord = 0x0204;
constexpr quint16 kEofRecord = 0x000A;
constexpr quint16 kWorksheet = 0x0010;
constexpr qsizetype kBufferSize = 64 * 1024;

void putWord(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

}  // namespace

TCmXlsWriter::TCmXlsWriter(const QString& fileName)
    : file_(std::make_unique<QSaveFile>(fileName)) {}

TCmXlsWriter::~TCmXlsWriter() = default;

void TCmXlsWriter::write(const QByteArray& bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) flush();
}

// The file is unbuffered and written here, so that a short write is seen: a buffered save
// file loses the error of its last flush and commits a cut file.
void TCmXlsWriter::flush() {
  if (file_->write(buffer_) != buffer_.size())
    throw TXlsWriteError("cannot write " + file_->fileName().toStdString());
  buffer_.clear();
}

void TCmXlsWriter::Open() {
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw TXlsWriteError("cannot create " + file_->fileName().toStdString());
  QByteArray bof;
  putWord(bof, kBofRecord);
  // Length of the record body: the four words below make 8 bytes.
  putWord(bof, 8);
  putWord(bof, 0);  // version
  putWord(bof, kWorksheet);
  putWord(bof, 0);
  putWord(bof, 0);
  write(bof);
}

void TCmXlsWriter::Label(int row, int col, const QString& text) {
  if (row < 0 || row > kMaxRow || col < 0 || col > kMaxCol)
    throw TXlsWriteError("cell outside the worksheet");
  QByteArray bytes = pf::toCp1252(text);
  // kMaxTextBytes keeps bytes.size() + 8 within the 16-bit length word.
  if (bytes.size() > kMaxTextBytes) bytes.truncate(kMaxTextBytes);
  QByteArray record;
  record.reserve(12 + bytes.size());
  putWord(record, kLabelRecord);
  // Body length is the row, column, format and text-length words (8 bytes) plus the text: a 3-byte
  // text gives 11, and the whole record is 15 bytes.
  putWord(record, static_cast<quint16>(bytes.size() + 8));
  putWord(record, static_cast<quint16>(row));
  putWord(record, static_cast<quint16>(col));
  putWord(record, 0);  // format
  putWord(record, static_cast<quint16>(bytes.size()));
  record.append(bytes);
  write(record);
}

void TCmXlsWriter::Commit() {
  QByteArray eof;
  putWord(eof, kEofRecord);
  putWord(eof, 0);
  write(eof);
  flush();
  if (!file_->commit()) throw TXlsWriteError("cannot write " + file_->fileName().toStdString());
}

bool WriteXlsFile(const QString& fileName, const TXlsFill& fill) {
  try {
    TCmXlsWriter writer(fileName);
    writer.Open();
    // An exception from fill skips Commit, so the writer is destroyed uncommitted and the target
    // is left as it was.
    if (fill) fill(writer);
    writer.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

QString CompleteXlsFileName(const QString& fileName) {
  // Only the last path part is tested, so a dot in a folder name does not count: "report.XLS"
  // stays, and "report.xlsx" becomes "report.xlsx.xls".
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".XLS")) return fileName;
  return fileName + QStringLiteral(".xls");
}

QString AskXlsFileName() {
  const QString chosen = pf::askSaveFileName({{}, QStringLiteral("*.xls"), {}});
  if (chosen.isEmpty()) return {};
  const QString fileName = CompleteXlsFileName(chosen);
  // The overwrite question is about the completed name, which is the file that will actually be
  // written.
  if (QFileInfo::exists(fileName)) {
    const QString text = QDir::toNativeSeparators(fileName) + QStringLiteral(" já existe.") +
                         u'\n' + QStringLiteral("Deseja substituí-lo?");
    if (!pf::confirmDefaultNo(text, pf::MsgIcon::Warning, QStringLiteral("Confirmar Salvar como")))
      return {};
  }
  return fileName;
}

TXlsExportResult ExportToXls(const TXlsFill& fill) {
  const QString fileName = AskXlsFileName();
  if (fileName.isEmpty()) return TXlsExportResult::Cancelled;
  return WriteXlsFile(fileName, fill) ? TXlsExportResult::Written : TXlsExportResult::Failed;
}
