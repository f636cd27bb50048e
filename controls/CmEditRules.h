#pragma once
// The text rules of the edit family, apart from any widget: stored edit masks in Qt's
// mask syntax, the list kind's code split and look-ups, the numeric editor's display and
// edit forms and its key rule, and the date editor's layouts, defaults and storage texts.
// Numbers use the separators of pf::formatSettings(), fixed at start-up (decimal ",",
// thousands "."); dates use "/".

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

// ---------------------------------------------------------------------------------------
// Masks

// A stored edit mask ("!99/99/9999;1; ") read into its three sections.
struct TEditMaskParts {
  QString mask;              // the mask proper
  bool saveLiterals = true;  // second section "0": literals are left out of the text
  QChar blank = u'_';        // third section: the character shown for an empty position
};
TEditMaskParts SplitEditMask(QStringView editMask);

// The stored mask in QLineEdit::setInputMask syntax. Stored masks mark a required digit
// with 0 and an optional one with 9, Qt the other way round; letters that are literals in
// a stored mask but mask characters in Qt are escaped; "!" (where optional positions
// sit) has no Qt counterpart and is left out. An empty mask gives an empty text.
QString QtInputMask(QStringView editMask);

// The typed digits of a masked date text: every date separator removed, trimmed. Pass
// QLineEdit::displayText(), which keeps the blanks that text() drops.
QString GetDigitsText(QStringView displayText);

// "Invalid field type. Field "F", DataSet "D" - Control "C"", raised by the numeric and
// date editors bound to a field they do not take.
QString InvalidFieldTypeMessage(const QString& field, const QString& dataSet,
                                const QString& control);

// ---------------------------------------------------------------------------------------
// List kind: code and description

// A text set as a whole is split when the separator occurs after its first character:
// the code stays in the edit, the description goes to the panel.
struct TCodeSplit {
  bool split = false;
  QString code;
  QString description;
};
TCodeSplit SplitCodeAndDescription(QStringView text, QStringView separator);

// How list codes and stored values are compared with a text.
enum class TListDataType { stString, stInteger };

// The code of a list entry: the text before the first separator (empty when the entry has
// none); the whole entry when the separator is blank.
QString EntryCode(QStringView entry, QStringView separator);
// Whether a code matches a text: stString exactly, or both trimmed with trimValue;
// stInteger both trimmed and read as integers, 0 for anything unreadable.
bool CodeMatches(QStringView code, QStringView text, TListDataType type, bool trimValue);
// The first entry whose code matches the text, or -1.
int ItemLookup(const QStringList& items, QStringView separator, QStringView text,
               TListDataType type, bool trimValue);
// The entry that typing highlights: the first whose text before the (non-empty, even
// blank) separator matches the text, or -1; -1 without a separator.
int TypedItemLookup(const QStringList& items, QStringView separator, QStringView text,
                    TListDataType type, bool trimValue);
// The first stored value matching a field text: stInteger as integers, stString
// regardless of letter case; -1 when none does.
int ValueLookup(const QStringList& values, QStringView text, TListDataType mapDataType);

// ---------------------------------------------------------------------------------------
// Numeric editor

// What the numeric editor is bound to; integer fields show and take no decimals.
enum class TFloatFieldKind { Unbound, Float, Integer };

// The numeric editor's layout settings, with its defaults.
struct TFloatLayout {
  int DecimalPlaces = 2;
  int IntegerPlaces = 12;  // 0: no limit
  bool RightZeros = true;
  bool LeftZeros = false;
  bool UseSeparator = true;
  bool ZeroEmpty = false;
  bool NullEmpty = true;
  TFloatFieldKind FieldKind = TFloatFieldKind::Unbound;

  bool ShowsDecimals() const { return FieldKind != TFloatFieldKind::Integer; }
};

// The display mask as a "#,##0.00" pattern ("," groups thousands, "." marks decimals).
// With no decimal places there is no decimal part at all.
QString BuildFormatMask(const TFloatLayout& layout);

// The value as shown: empty for a null value with NullEmpty and for zero with ZeroEmpty
// while not focused, otherwise the value in the mask.
QString FormatValue(const TFloatLayout& layout, bool isNull, double value, bool focused);
// The display form (unfocused) and the edit form (focused, no thousands separators).
QString FloatDisplayText(const TFloatLayout& layout, bool isNull, double value);
QString FloatEditText(const TFloatLayout& layout, bool isNull, double value);

// The text without thousands separators read as a number; 0 and ok false when it is none.
double ParseText(QStringView text, bool* ok = nullptr);

// The text with [selStart, selStart + selLength) replaced by insert.
QString ReplaceSelection(QStringView text, int selStart, int selLength, QStringView insert);

// Whether the text after typing key over the selection keeps the layout: "-" alone, or a
// number with at most DecimalPlaces decimals and IntegerPlaces integer digits.
bool IsValidInput(const TFloatLayout& layout, QStringView text, int selStart, int selLength,
                  QChar key);

// What becomes of a printable key typed into the numeric editor.
struct TKeyOutcome {
  bool accepted = false;
  bool beep = false;  // refused by the bound field: the platform beep
  QChar key;          // the key that goes in ("." and "," become the decimal separator)
  QString text;       // the text after the key, when accepted
};
// Control characters (below 32) are the shell's and come back accepted and unchanged.
TKeyOutcome FloatKeyPress(const TFloatLayout& layout, QStringView text, int selStart, int selLength,
                          QChar key);

// The edit text written to the field: "-" alone is zero, otherwise the text without
// thousands separators (an empty text clears the field).
QString FloatStoreText(const TFloatLayout& layout, QStringView text);

// The text compared with the field's to tell a typed change (Escape): the text re-read
// and formatted, or the null form when the editor holds null and the text reads as 0.
QString FloatTrimmedText(const TFloatLayout& layout, bool isNull, QStringView text, bool focused);

// ---------------------------------------------------------------------------------------
// Date editor

enum class TCmDisplayFormat { dfDDMMAAAA, dfMMAAAA, dfDDMM };
enum class TCmStorageFormat { sfAAAAMMDD, sfAAAAMM, sfMMDD };

// The date editor's layout settings and its text rules. A null QDate is the date 0.
class TDateRules {
 public:
  TCmDisplayFormat DisplayFormat = TCmDisplayFormat::dfDDMMAAAA;
  TCmStorageFormat StorageFormat = TCmStorageFormat::sfAAAAMMDD;
  int BaseYear = 0;      // two-digit-year pivot; 0: this year + 20
  int DefaultDay = 0;    // day of a date typed without one; 0: the first
  int DefaultMonth = 0;  // 0: this month
  int DefaultYear = 0;   // 0: this year
  bool ZeroEmpty = false;
  bool NullEmpty = true;

  // Today's date for the defaults and the pivot; the clock's when not set.
  void setToday(const QDate& today) { today_ = today; }
  QDate Today() const;

  int DayDefault() const;
  int MonthDefault() const;
  int YearDefault() const;
  int CenturyPivot() const;

  // The stored mask of the display layout, its Qt form and its blank template.
  QString EditMask() const;
  QString QtEditMask() const;
  QString BlankTemplate() const;
  // Digits (as from GetDigitsText) laid over the template, in order.
  QString SpreadDigits(QStringView digits) const;

  // The typed text read as a date; a null date and ok false when it is none.
  QDate ParseDisplay(QStringView text, bool* ok = nullptr) const;
  // The date as shown; null (or the date 0 with ZeroEmpty) is empty while not focused
  // with NullEmpty, else the blank template.
  QString FormatDisplay(bool isNull, const QDate& date, bool focused) const;

  // A text field's contents; a text too short for the layout throws pf::Error.
  QDate ParseStorage(QStringView text, bool* ok = nullptr) const;
  QString FormatStorage(bool isNull, const QDate& date) const;
  // A text field's value as shown; a text that holds no date shows as null.
  QString StorageToDisplay(bool fieldIsNull, QStringView text, bool focused) const;

  // The date 0 of the platform (30/12/1899), which ZeroEmpty shows as null.
  static QDate ZeroDate() { return QDate(1899, 12, 30); }

 private:
  QDate today_;
};

// The keys a date editor takes: Backspace, Enter, Escape, "/" and the digits.
bool DateKeyAccepted(QChar key);

// The digits text of a date editor decides whether it holds a value; the trimmed text
// is the text when it does, else empty.
QString DateTrimmedText(QStringView displayText);
