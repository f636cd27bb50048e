#pragma once
// Worksheet bytes built from the record layout, to compare exported files with.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << bytes.toHex(' ').toStdString();
}

namespace xls_bytes {

// A 16-bit value, low byte first.
inline QByteArray word(int value) {
  QByteArray out;
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
  return out;
}

inline const QByteArray kBof = QByteArray::fromHex("090808000000100000000000");
inline const QByteArray kEof = QByteArray::fromHex("0A000000");

// A label record: type 0x0204, length, row, column, format 0, text length, text bytes.
inline QByteArray label(int row, int col, const QByteArray& cp1252) {
  return QByteArray::fromHex("0402") + word(cp1252.size() + 8) + word(row) + word(col) + word(0) +
         word(cp1252.size()) + cp1252;
}

struct Cell {
  int row;
  int col;
  QByteArray text;
};

inline QByteArray sheet(std::initializer_list<Cell> cells) {
  QByteArray out = kBof;
  for (const Cell& c : cells) out += label(c.row, c.col, c.text);
  return out + kEof;
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace xls_bytes
