/*
 * Turns values into SQL literal text: strings in single quotes with inner quotes doubled, integers
 * checked against the 32-bit range, floats with a decimal comma turned into a point, and dates and
 * times quoted as month/day/year and hour:minute:second. FormatFieldSql picks the kind from a
 * field's data type and passes it to FormatValueSql, except that DateTime is built directly. Text
 * that fails to parse shows an error box and then throws pf::Abort, while a null or invalid value
 * throws pf::Error with no box.
 */
#include "CmSqlFormat.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"

namespace {

// The box is shown before the throw, so the user has seen the message by the time the caller
// unwinds.
[[noreturn]] void conversionFailed(const QString& message) {
  pf::messageBox(message, QStringLiteral("Erro"), pf::MsgKind::Error, {pf::MsgButton::Ok});
  throw pf::Abort();
}

// Pads to two digits, e.g. 7 gives "07"; a number already two or more digits long stays as it is.
QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Month comes first: month 3, day 5, year 987 gives "03/05/0987".
QString dateLiteral(const QDate& d) {
  return two(d.month()) + u'/' + two(d.day()) + u'/' +
         QString::number(d.year()).rightJustified(4, u'0');
}

QString timeLiteral(const QTime& t) {
  return two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

QString quoted(const QString& text) {
  // Each quote is doubled, so it's becomes 'it''s'.
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

}  // namespace

QString FormatValueSql(const QVariant& value, TSqlValueKind kind) {
  if (!value.isValid() || value.isNull())
    throw pf::Error(QStringLiteral("Invalid value for FormatValueSql (Lavrix Error)"));
  const QString text = value.toString();
  switch (kind) {
    case svString: return quoted(text);
    case svInteger: {
      // Empty text yields the bare keyword NULL instead of failing the parse.
      if (text.isEmpty()) return QStringLiteral("NULL");
      qint64 n = 0;
      // "3000000000" parses but is above INT32_MAX, so it fails; on success the original text is
      // returned, not the parsed number.
      if (!pf::parseInteger(text, n) || n < INT32_MIN || n > INT32_MAX)
        conversionFailed(QStringLiteral("Valor inválido"));
      return text;
    }
    case svFloat: {
      if (text.isEmpty()) return QStringLiteral("NULL");
      double d = 0;
      if (!pf::parseFloat(text, d)) conversionFailed(QStringLiteral("Valor inválido"));
      QString out = text;
      // Only the first comma changes: "1,5" becomes "1.5".
      const qsizetype comma = out.indexOf(u',');
      if (comma >= 0) out[comma] = u'.';
      return out;
    }
    case svDate: {
      QDate d;
      if (!pf::parseDate(text, d)) conversionFailed(QStringLiteral("Data inválida"));
      return u'\'' + dateLiteral(d) + u'\'';
    }
    case svTime: {
      QTime t;
      if (!pf::parseTime(text, t)) conversionFailed(QStringLiteral("Hora inválida"));
      return u'\'' + timeLiteral(t) + u'\'';
    }
  }
  // Reached only for a kind outside the listed cases.
  return QStringLiteral("0");
}

QString FormatFieldSql(const pf::Field& field, const QString& value) {
  // The value "@" means the field's own current text.
  const QString text = value == u"@" ? field.asString() : value;
  switch (field.dataType()) {
    // A fixed-length string too: 0 against a CHAR column fails on the server.
    case pf::FieldType::String:
    case pf::FieldType::Memo: return FormatValueSql(text, svString);
    case pf::FieldType::SmallInt:
    case pf::FieldType::Integer: return FormatValueSql(text, svInteger);
    case pf::FieldType::Float:
    case pf::FieldType::Currency: return FormatValueSql(text, svFloat);
    case pf::FieldType::Date: return FormatValueSql(text, svDate);
    case pf::FieldType::Time: return FormatValueSql(text, svTime);
    case pf::FieldType::DateTime: {
      QDateTime dt;
      if (!pf::parseDateTime(text, dt)) conversionFailed(QStringLiteral("Data e hora inválida"));
      return u'\'' + dateLiteral(dt.date()) + u' ' + timeLiteral(dt.time()) + u'\'';
    }
    // Types not listed above all yield the literal 0.
    default: return QStringLiteral("0");
  }
}
