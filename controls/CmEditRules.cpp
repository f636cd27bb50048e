/*
 * Implements the widget-free text rules of the edit family. Stored masks are split at an unescaped
 * ";" and rewritten for Qt, and list entries are cut into code and description and searched.
 * Numbers are formatted through a pattern built from TFloatLayout, and each typed key is checked
 * on the text it would produce. Dates move between display texts, storage texts and QDate through
 * TDateRules, whose defaults fall back on Today(). Number separators are read from
 * pf::formatSettings() at each call, while the date separator is always "/".
 */
#include "CmEditRules.h"

#include "CmCommon.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"

#include <algorithm>
#include <optional>

namespace {

constexpr QChar kDateSeparator = u'/';

QChar decimalSeparator() { return pf::formatSettings().decimalSeparator; }

QString withoutThousands(QStringView text) {
  return text.toString().remove(pf::formatSettings().thousandSeparator);
}

// First unescaped ";" of a stored mask, or -1.
qsizetype fieldSeparator(QStringView mask) {
  // A backslash skips the character after it, so an escaped ";" stays in the mask: "99\;9;0" gives
  // 5, not 3.
  for (qsizetype i = 0; i < mask.size(); ++i) {
    if (mask[i] == u'\\')
      ++i;
    else if (mask[i] == u';')
      return i;
  }
  return -1;
}

bool allDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Characters pos..pos+len-1 (counted from 1) read as a number: blankValue when they are
// blank, none when they hold anything but digits.
std::optional<int> readPart(QStringView text, qsizetype pos, qsizetype len, int blankValue) {
  // pos counts from 1, hence pos - 1. Only the ends are trimmed, so " 3" reads as 3, while "1 2"
  // is not all digits and gives none.
  const QStringView part = text.mid(pos - 1, len).trimmed();
  if (part.isEmpty()) return blankValue;
  if (!allDigits(part)) return std::nullopt;
  return part.toInt();
}

QDate buildDate(int year, int month, int day, bool* ok) {
  // QDate takes years outside 1..9999 itself, so the range is checked here; ok is written on
  // failure too.
  const bool valid = year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
  if (ok) *ok = valid;
  return valid ? QDate(year, month, day) : QDate();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Masks

TEditMaskParts SplitEditMask(QStringView editMask) {
  TEditMaskParts parts;
  // Example: "!99/99/9999;1; " gives mask "!99/99/9999", saveLiterals true and blank " ". Without
  // a third section, blank keeps "_".
  const qsizetype sep = fieldSeparator(editMask);
  if (sep < 0) {
    parts.mask = editMask.toString();
    return parts;
  }
  parts.mask = editMask.left(sep).toString();
  const QStringView rest = editMask.mid(sep + 1);
  if (!rest.isEmpty() && rest[0] == u'0') parts.saveLiterals = false;
  const qsizetype blankSep = rest.indexOf(u';');
  if (blankSep >= 0 && blankSep + 1 < rest.size()) parts.blank = rest[blankSep + 1];
  return parts;
}

QString QtInputMask(QStringView editMask) {
  const TEditMaskParts parts = SplitEditMask(editMask);
  if (parts.mask.isEmpty()) return {};
  const QStringView m = parts.mask;
  // Literal characters of a stored mask that Qt reads as mask characters.
  const QStringView qtOnly = u"NnXxDdHhBb[]{}";
  QString out;
  // Example: "!99/99/9999;1; " becomes "00/00/0000; ": "!" is dropped, each optional 9 becomes
  // Qt's optional 0, and the blank follows the final ";".
  for (qsizetype i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    switch (c.unicode()) {
      case u'\\':
        if (i + 1 < m.size()) {
          out += u'\\';
          out += m[++i];
        }
        break;
      case u'<':
        // "<>" switches case conversion off, which Qt writes as "!"; a lone "<" passes through as
        // Qt's lower-case switch.
        if (i + 1 < m.size() && m[i + 1] == u'>') {
          out += u'!';
          ++i;
        } else {
          out += u'<';
        }
        break;
      case u'>': out += u'>'; break;
      case u'!': break;
      case u'0': out += u'9'; break;
      case u'9': out += u'0'; break;
      case u'#': out += u'#'; break;
      case u'L': out += u'A'; break;
      case u'l': out += u'a'; break;
      case u'A': out += u'N'; break;
      case u'a': out += u'n'; break;
      case u'C': out += u'X'; break;
      case u'c': out += u'x'; break;
      case u'_': out += u' '; break;
      case u'/': out += kDateSeparator; break;
      case u':': out += pf::formatSettings().timeSeparator; break;
      default:
        if (qtOnly.contains(c)) out += u'\\';
        out += c;
    }
  }
  // Qt takes the character after ";" as its blank, so the stored third section carries over, or
  // "_" when there was none.
  out += u';';
  out += parts.blank;
  return out;
}

QString GetDigitsText(QStringView displayText) {
  // Only the ends are trimmed: "12/ 3/    " gives "12 3", and an untouched mask gives an empty
  // text.
  return displayText.toString().remove(kDateSeparator).trimmed();
}

QString InvalidFieldTypeMessage(const QString& field, const QString& dataSet,
                                const QString& control) {
  return QStringLiteral("Invalid field type. Field \"%1\", DataSet \"%2\" - Control \"%3\"")
      .arg(field, dataSet, control);
}

// ---------------------------------------------------------------------------------------
// List kind: code and description

namespace {

// The text before the first separator; empty when there is none.
QString textBefore(QStringView entry, QStringView separator) {
  const qsizetype at = entry.indexOf(separator);
  return at < 0 ? QString() : entry.left(at).toString();
}

qint64 integerOrZero(QStringView text) {
  qint64 value = 0;
  // Unreadable text counts as 0, so under stInteger "abc" and "0" match each other.
  return pf::parseInteger(text.trimmed(), value) ? value : 0;
}

}  // namespace

TCodeSplit SplitCodeAndDescription(QStringView text, QStringView separator) {
  TCodeSplit out;
  out.code = text.toString();
  // A separator found at index 0 or not at all leaves the whole text as the code. Example: "01 -
  // Red" with " - " gives code "01" and description "Red".
  if (separator.isEmpty()) return out;
  const qsizetype at = text.indexOf(separator);
  if (at < 1) return out;
  out.split = true;
  out.code = text.left(at).toString();
  out.description = text.mid(at + separator.size()).toString();
  return out;
}

QString EntryCode(QStringView entry, QStringView separator) {
  // With a separator of only blanks the whole entry is the code here, while TypedItemLookup still
  // cuts at its first occurrence.
  if (separator.trimmed().isEmpty()) return entry.toString();
  return textBefore(entry, separator);
}

bool CodeMatches(QStringView code, QStringView text, TListDataType type, bool trimValue) {
  if (type == TListDataType::stInteger) return integerOrZero(code) == integerOrZero(text);
  return trimValue ? code.trimmed() == text.trimmed() : code == text;
}

int ItemLookup(const QStringList& items, QStringView separator, QStringView text,
               TListDataType type, bool trimValue) {
  for (qsizetype i = 0; i < items.size(); ++i)
    if (CodeMatches(EntryCode(items[i], separator), text, type, trimValue)) return int(i);
  return -1;
}

int TypedItemLookup(const QStringList& items, QStringView separator, QStringView text,
                    TListDataType type, bool trimValue) {
  if (separator.isEmpty()) return -1;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (CodeMatches(textBefore(items[i], separator), text, type, trimValue)) return int(i);
  return -1;
}

int ValueLookup(const QStringList& values, QStringView text, TListDataType mapDataType) {
  for (qsizetype i = 0; i < values.size(); ++i) {
    const bool match = mapDataType == TListDataType::stInteger
                           ? integerOrZero(values[i]) == integerOrZero(text)
                           : QStringView(values[i]).compare(text, Qt::CaseInsensitive) == 0;
    if (match) return int(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// Numeric editor

QString BuildFormatMask(const TFloatLayout& layout) {
  // Negative IntegerPlaces counts as 0. With the defaults, 12 places give "###########0", grouped
  // below into "###,###,###,##0", then ".00".
  const int places = std::max(layout.IntegerPlaces, 0);
  QString digits;
  if (layout.LeftZeros)
    digits = QString(places, u'0');
  else
    digits = QString(std::max(places - 1, 0), u'#') + u'0';
  QString mask;
  if (layout.UseSeparator) {
    for (qsizetype i = 0; i < digits.size(); ++i) {
      // A comma goes before position i when the digits left from i are a multiple of three: for 12
      // digits, at i = 3, 6 and 9.
      if (i > 0 && (digits.size() - i) % 3 == 0) mask += u',';
      mask += digits[i];
    }
  } else {
    mask = digits;
  }
  if (layout.ShowsDecimals() && layout.DecimalPlaces > 0)
    mask += u'.' + QString(layout.DecimalPlaces, layout.RightZeros ? u'0' : u'#');
  return mask;
}

QString FormatValue(const TFloatLayout& layout, bool isNull, double value, bool focused) {
  if (isNull) {
    // A focused editor is never empty: null is shown as zero, and zero is formatted rather than
    // hidden. Unfocused null without NullEmpty becomes zero, which ZeroEmpty can still hide.
    if (layout.NullEmpty && !focused) return {};
    value = 0;
  }
  if (value == 0 && layout.ZeroEmpty && !focused) return {};
  return pf::formatFloatPattern(BuildFormatMask(layout), value);
}

QString FloatDisplayText(const TFloatLayout& layout, bool isNull, double value) {
  return FormatValue(layout, isNull, value, false);
}

QString FloatEditText(const TFloatLayout& layout, bool isNull, double value) {
  // Strips the thousands separators the pattern put in, so the edit text holds only digits, sign
  // and decimal separator.
  return withoutThousands(FormatValue(layout, isNull, value, true));
}

double ParseText(QStringView text, bool* ok) {
  double value = 0;
  const bool read = pf::parseFloat(withoutThousands(text), value);
  if (ok) *ok = read;
  return read ? value : 0;
}

QString ReplaceSelection(QStringView text, int selStart, int selLength, QStringView insert) {
  // Both ends are clamped into the text and a negative length counts as 0: in "12,5", selStart 1
  // and selLength 10 keep "1".
  const qsizetype start = std::clamp<qsizetype>(selStart, 0, text.size());
  const qsizetype end = std::clamp<qsizetype>(start + std::max(selLength, 0), start, text.size());
  QString out = text.left(start).toString();
  out += insert;
  out += text.mid(end);
  return out;
}

bool IsValidInput(const TFloatLayout& layout, QStringView text, int selStart, int selLength,
                  QChar key) {
  QString candidate =
      withoutThousands(ReplaceSelection(text, selStart, selLength, QStringView(&key, 1)));
  if (candidate != u"-" && !IsFloatText(candidate)) return false;
  // The sign is dropped so it takes no integer place. Example with the defaults: "123,45" has 3
  // integer digits and 2 decimals and passes; a third decimal is refused.
  if (candidate.contains(u'-')) candidate.remove(0, 1);
  const qsizetype sep = candidate.indexOf(decimalSeparator());
  const qsizetype integerDigits = sep < 0 ? candidate.size() : sep;
  const qsizetype decimals = sep < 0 ? 0 : candidate.size() - sep - 1;
  if (decimals > layout.DecimalPlaces) return false;
  return layout.IntegerPlaces <= 0 || integerDigits <= layout.IntegerPlaces;
}

TKeyOutcome FloatKeyPress(const TFloatLayout& layout, QStringView text, int selStart, int selLength,
                          QChar key) {
  TKeyOutcome out;
  out.key = key;
  if (key.unicode() < 32) {
    out.accepted = true;
    return out;
  }
  const QChar dec = decimalSeparator();
  // Both "," and "." mean the decimal separator; with no decimal places they are refused without a
  // beep.
  if (key == u',' || key == u'.') {
    if (layout.DecimalPlaces <= 0) return out;
    out.key = dec;
  }
  // Only a bound editor beeps, for keys its field cannot take; an unbound one, and any key that
  // IsValidInput refuses, stays silent.
  if (layout.FieldKind != TFloatFieldKind::Unbound) {
    const bool digit = out.key >= u'0' && out.key <= u'9';
    const bool fieldTakes = digit || out.key == u'+' || out.key == u'-' ||
                            (layout.FieldKind == TFloatFieldKind::Float && out.key == dec);
    if (!fieldTakes) {
      out.beep = true;
      return out;
    }
  }
  if (!IsValidInput(layout, text, selStart, selLength, out.key)) return out;
  out.accepted = true;
  out.text = ReplaceSelection(text, selStart, selLength, QStringView(&out.key, 1));
  return out;
}

QString FloatStoreText(const TFloatLayout& layout, QStringView text) {
  if (text == u"-") {
    // Zero as the field reads it: an integer field takes no decimal separator.
    if (layout.FieldKind == TFloatFieldKind::Integer) return QStringLiteral("0");
    return QStringLiteral("0") + decimalSeparator() + QStringLiteral("00");
  }
  return withoutThousands(text);
}

QString FloatTrimmedText(const TFloatLayout& layout, bool isNull, QStringView text, bool focused) {
  if (isNull) {
    // Both separators are stripped and the rest read as an integer. Text that reads as zero or not
    // at all gives an empty result; any other number gives FormatValue's null form, which follows
    // the null and zero rules there.
    const QString plain = withoutThousands(text).remove(decimalSeparator());
    qint64 number = 0;
    if (!pf::parseInteger(plain, number) || number == 0) return {};
    return FormatValue(layout, true, 0, focused);
  }
  // Texts that read as the same number give the same result, whatever grouping or trailing zeros
  // were typed.
  return FormatValue(layout, false, ParseText(text), focused);
}

// ---------------------------------------------------------------------------------------
// Date editor

QDate TDateRules::Today() const { return today_.isValid() ? today_ : QDate::currentDate(); }

// 0 marks each default as unset; the month and year then come from Today(), and the day is the
// first.
int TDateRules::DayDefault() const { return DefaultDay != 0 ? DefaultDay : 1; }

int TDateRules::MonthDefault() const { return DefaultMonth != 0 ? DefaultMonth : Today().month(); }

int TDateRules::YearDefault() const { return DefaultYear != 0 ? DefaultYear : Today().year(); }

int TDateRules::CenturyPivot() const {
  // Example: with BaseYear 0, a current year ending in 07 gives pivot 27.
  return BaseYear != 0 ? BaseYear : (Today().year() + 20) % 100;
}

QString TDateRules::EditMask() const {
  switch (DisplayFormat) {
    case TCmDisplayFormat::dfMMAAAA: return QStringLiteral("!99/9999;1; ");
    case TCmDisplayFormat::dfDDMM: return QStringLiteral("!99/99;1; ");
    case TCmDisplayFormat::dfDDMMAAAA: break;
  }
  return QStringLiteral("!99/99/9999;1; ");
}

QString TDateRules::QtEditMask() const { return QtInputMask(EditMask()); }

QString TDateRules::BlankTemplate() const {
  switch (DisplayFormat) {
    case TCmDisplayFormat::dfMMAAAA: return QStringLiteral("  /    ");
    case TCmDisplayFormat::dfDDMM: return QStringLiteral("  /  ");
    case TCmDisplayFormat::dfDDMMAAAA: break;
  }
  return QStringLiteral("  /  /    ");
}

QString TDateRules::SpreadDigits(QStringView digits) const {
  // Example, full layout: digits "1203" give "12/03/    "; template separators are stepped over
  // and later positions keep their blanks.
  QString out = BlankTemplate();
  qsizetype next = 0;
  for (qsizetype i = 0; i < out.size() && next < digits.size(); ++i) {
    if (out[i] == kDateSeparator) continue;
    if (digits[next] == kDateSeparator) ++next;
    if (next < digits.size()) out[i] = digits[next++];
  }
  return out;
}

QDate TDateRules::ParseDisplay(QStringView text, bool* ok) const {
  if (ok) *ok = false;
  // Parts a layout lacks keep these values: the day for dfMMAAAA, the year for dfDDMM.
  std::optional<int> day = DayDefault();
  std::optional<int> month = 0;
  std::optional<int> year = YearDefault();
  switch (DisplayFormat) {
    case TCmDisplayFormat::dfDDMMAAAA:
      if (text.size() < 10) return {};
      // A blank year becomes YearDefault, a blank month 0 (then MonthDefault), and a blank day 0,
      // which buildDate rejects. Example: "12/  /    " is day 12 of the default month and year.
      year = readPart(text, 7, 4, YearDefault());
      month = readPart(text, 4, 2, 0);
      day = readPart(text, 1, 2, 0);
      break;
    case TCmDisplayFormat::dfMMAAAA:
      if (text.size() < 7) return {};
      year = readPart(text, 4, 4, YearDefault());
      month = readPart(text, 1, 2, 0);
      break;
    case TCmDisplayFormat::dfDDMM:
      if (text.size() < 5) return {};
      month = readPart(text, 4, 2, 0);
      day = readPart(text, 1, 2, 0);
      break;
  }
  // A part with a blank between its digits is no number: no date rather than a default.
  if (!day || !month || !year) return {};
  if (*month == 0) month = MonthDefault();
  return buildDate(ExpandYear(*year, CenturyPivot()), *month, *day, ok);
}

QString TDateRules::FormatDisplay(bool isNull, const QDate& date, bool focused) const {
  // An invalid date shows like null, and ZeroEmpty turns only ZeroDate() into null. Focused, null
  // shows the blank template so the mask keeps its positions.
  const bool null = isNull || !date.isValid() || (ZeroEmpty && date == ZeroDate());
  if (null) return NullEmpty && !focused ? QString() : BlankTemplate();
  switch (DisplayFormat) {
    case TCmDisplayFormat::dfMMAAAA: return date.toString(QStringLiteral("MM/yyyy"));
    case TCmDisplayFormat::dfDDMM: return date.toString(QStringLiteral("dd/MM"));
    case TCmDisplayFormat::dfDDMMAAAA: break;
  }
  return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate TDateRules::ParseStorage(QStringView text, bool* ok) const {
  if (ok) *ok = false;
  // tooShort always throws, so a short text leaves ok false and never reaches buildDate.
  auto tooShort = [](const char* layout) {
    throw pf::Error(
        QStringLiteral("Invalid string size for \"%1\" date storage format").arg(layout));
  };
  // Every layout lacks one part; it comes from the defaults, never 0 for "not set".
  int day = DayDefault();
  int month = 0;
  int year = YearDefault();
  switch (StorageFormat) {
    case TCmStorageFormat::sfAAAAMMDD:
      if (text.size() < 8) tooShort("AAAAMMDD");
      // Unlike ParseDisplay, a blank or non-digit part becomes 0 rather than a default, so
      // buildDate rejects it; the year is used as written, without the pivot.
      year = readPart(text, 1, 4, 0).value_or(0);
      month = readPart(text, 5, 2, 0).value_or(0);
      day = readPart(text, 7, 2, 0).value_or(0);
      break;
    case TCmStorageFormat::sfAAAAMM:
      if (text.size() < 6) tooShort("AAAAMM");
      year = readPart(text, 1, 4, 0).value_or(0);
      month = readPart(text, 5, 2, 0).value_or(0);
      break;
    case TCmStorageFormat::sfMMDD:
      if (text.size() < 4) tooShort("MMDD");
      month = readPart(text, 1, 2, 0).value_or(0);
      day = readPart(text, 3, 2, 0).value_or(0);
      break;
  }
  return buildDate(year, month, day, ok);
}

QString TDateRules::FormatStorage(bool isNull, const QDate& date) const {
  switch (StorageFormat) {
    case TCmStorageFormat::sfAAAAMM:
      // Null or invalid dates are stored as blanks of the layout's width, which ParseStorage reads
      // back with ok false.
      return isNull || !date.isValid() ? QString(6, u' ') : date.toString(u"yyyyMM");
    case TCmStorageFormat::sfMMDD:
      return isNull || !date.isValid() ? QString(4, u' ') : date.toString(u"MMdd");
    case TCmStorageFormat::sfAAAAMMDD: break;
  }
  return isNull || !date.isValid() ? QString(8, u' ') : date.toString(u"yyyyMMdd");
}

QString TDateRules::StorageToDisplay(bool fieldIsNull, QStringView text, bool focused) const {
  // A null field skips ParseStorage; a text holding no date shows as null, while one too short for
  // the layout still throws.
  if (fieldIsNull) return FormatDisplay(true, {}, focused);
  bool ok = false;
  const QDate date = ParseStorage(text, &ok);
  return FormatDisplay(!ok, date, focused);
}

bool DateKeyAccepted(QChar key) {
  return key == u'\b' || key == u'\r' || key == QChar(27) || key == kDateSeparator ||
         (key >= u'0' && key <= u'9');
}

QString DateTrimmedText(QStringView displayText) {
  // Example: the untouched "  /  /    " gives an empty text; a text with any digit is returned
  // whole, blanks included.
  return GetDigitsText(displayText).isEmpty() ? QString() : displayText.toString();
}
