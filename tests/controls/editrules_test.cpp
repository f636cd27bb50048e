// The edit family's text rules: stored masks in Qt, the numeric editor's forms and key
// rule, the date editor's layouts, defaults and storage texts.
#include "controls/CmEditRules.h"
#include "datasets/Locale.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <optional>

// These printers let gtest show QString and QDate values readably in failure messages. An invalid
// date prints as "(no date)".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) {
  *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}

namespace {

// ---------------------------------------------------------------------------------------
// Masks

TEST(EditMaskTest, StoredMasksTranslateToQtMasks) {
  // Each case pairs a stored mask (mask;save-literals;blank) with the Qt input mask it must
  // become.
  struct Case {
    const char16_t* stored;
    const char16_t* qt;
  };
  const Case cases[] = {
      // The date editor's three layouts: optional digits, blanks shown as spaces.
      {u"!99/99/9999;1; ", u"00/00/0000; "},
      {u"!99/9999;1; ", u"00/0000; "},
      {u"!99/99;1; ", u"00/00; "},
      // Required digits, literals left out of the text, "_" blanks.
      {u"000.000.000-00;0;_", u"999.999.999-99;_"},
      {u"(99) 9999-9999;0;_", u"(00) 0000-0000;_"},
      // No sections: the stored default blank "_".
      {u">LL-0000", u">AA-9999;_"},
      {u"<>AaCc#;1;*", u"!NnXx#;*"},
      // Escaped mask characters stay literal; letters Qt reads as mask characters are
      // escaped; ":" is the time separator and "_" a literal blank.
      {u"\\0\\9:00;1;_", u"\\0\\9:99;_"},
      {u"NX 00_00", u"\\N\\X 99 99;_"},
      {u"[0]{0}", u"\\[9\\]\\{9\\};_"},
      {u"\\;00;1;_", u"\\;99;_"},
      {u"", u""},
  };
  // The loop runs under the Brazilian locale settings, which the translations are checked against.
  testing_support::BrazilianLocale locale;
  for (const Case& c : cases)
    EXPECT_EQ(QtInputMask(QStringView(c.stored)), QString::fromUtf16(c.qt))
        << QString::fromUtf16(c.stored).toStdString();
}

// The stored mask is split on unescaped ';' into mask, save-literals flag and blank. The flag is
// true unless the second section is "0". When the sections are missing, the flag is true and the
// blank is '_'. An escaped "\;" stays inside the mask.
TEST(EditMaskTest, SectionsOfAStoredMask) {
  struct Case {
    const char16_t* stored;
    const char16_t* mask;
    bool saveLiterals;
    QChar blank;
  };
  const Case cases[] = {
      {u"!99/99/9999;1; ", u"!99/99/9999", true, u' '},
      {u"000-00;0;*", u"000-00", false, u'*'},
      {u"000-00;0", u"000-00", false, u'_'},
      {u"000-00", u"000-00", true, u'_'},
      {u"0\\;0;1;#", u"0\\;0", true, u'#'},
  };
  for (const Case& c : cases) {
    // The mask section keeps its "!" and escapes; only the Qt translation drops or rewrites them.
    const TEditMaskParts parts = SplitEditMask(QStringView(c.stored));
    EXPECT_EQ(parts.mask, QString::fromUtf16(c.mask));
    EXPECT_EQ(parts.saveLiterals, c.saveLiterals) << QString::fromUtf16(c.stored).toStdString();
    EXPECT_EQ(parts.blank, c.blank) << QString::fromUtf16(c.stored).toStdString();
  }
}

// The translated masks in a real QLineEdit: the date masks take a partly typed date,
// required digits hold the text back until all are typed, and only displayText() keeps
// the positions that the date rules count on.
TEST(EditMaskTest, TranslatedMasksBehaveInQLineEdit) {
  QLineEdit edit;
  // Stored optional digits '9' become Qt '0' (optional digit), so a partly typed date is still
  // acceptable input.
  edit.setInputMask(QtInputMask(u"!99/99/9999;1; "));
  edit.show();
  edit.setFocus();
  edit.setCursorPosition(0);
  // The mask rejects 'a', so the remaining digits fill the day, the month and the first two year
  // positions.
  QTest::keyClicks(&edit, QStringLiteral("25a1224"));
  // displayText() keeps the two unfilled year positions as spaces, keeping the fixed ten-character
  // layout.
  EXPECT_EQ(edit.displayText(), QStringLiteral("25/12/24  "));
  // text() strips the trailing blanks, leaving eight characters.
  EXPECT_EQ(edit.text(), QStringLiteral("25/12/24"));
  EXPECT_TRUE(edit.hasAcceptableInput());
  // Separators and outer blanks are removed, leaving only the typed digits.
  EXPECT_EQ(GetDigitsText(edit.displayText()), QStringLiteral("251224"));

  TDateRules rules;
  rules.setToday(QDate(2026, 6, 15));
  bool ok = false;
  // The two-digit year 24 lies below the pivot for the injected year, so it reads as 2024.
  EXPECT_EQ(rules.ParseDisplay(edit.displayText(), &ok), QDate(2024, 12, 25));
  EXPECT_TRUE(ok);
  // Eight characters is shorter than the layout, the same as the "too short" parse case.
  rules.ParseDisplay(edit.text(), &ok);
  EXPECT_FALSE(ok) << "text() drops the blanks the year position needs";

  edit.clear();
  // An empty edit shows exactly the rules' blank template, so the two can be compared to detect an
  // empty date.
  EXPECT_EQ(edit.displayText(), rules.BlankTemplate());
  EXPECT_EQ(GetDigitsText(edit.displayText()), QString());

  QLineEdit cpf;
  // Stored '0' means a required digit and becomes Qt '9'. Literals are not saved, and '_' is shown
  // for the blanks.
  cpf.setInputMask(QtInputMask(u"000.000.000-00;0;_"));
  cpf.show();
  cpf.setFocus();
  cpf.setCursorPosition(0);
  QTest::keyClicks(&cpf, QStringLiteral("12345"));
  // Only five of the eleven required digits are in, so the input is not yet acceptable.
  EXPECT_FALSE(cpf.hasAcceptableInput());
  EXPECT_EQ(cpf.displayText(), QStringLiteral("123.45_.___-__"));
  QTest::keyClicks(&cpf, QStringLiteral("678901"));
  EXPECT_TRUE(cpf.hasAcceptableInput());
}

TEST(EditMaskTest, DigitsTextOfADisplayText) {
  // GetDigitsText drops the '/' separators and trims the outer blanks but keeps the inner ones.
  // For example, " 5/ 1/    " gives "5 1".
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"25/12/2024", u"25122024"}, {u"25/12/24  ", u"251224"}, {u"  /  /    ", u""},
      {u" 5/ 1/    ", u"5 1"},      {u"12/2024", u"122024"},    {u"", u""},
  };
  for (const auto& [text, digits] : cases)
    EXPECT_EQ(GetDigitsText(QStringView(text)), QString::fromUtf16(digits));
  // Only the bare blank template trims to empty; a partly typed date comes back unchanged, blanks
  // included.
  EXPECT_EQ(DateTrimmedText(u"  /  /    "), QString());
  EXPECT_EQ(DateTrimmedText(u"25/12/24  "), QStringLiteral("25/12/24  "));
}

// The message names the field, the dataset and the control in that order, each in double quotes.
TEST(EditMaskTest, InvalidFieldTypeMessage) {
  EXPECT_EQ(
      InvalidFieldTypeMessage(QStringLiteral("NOME"), QStringLiteral("dsUsuario"),
                              QStringLiteral("edtValor")),
      QStringLiteral(
          "Invalid field type. Field \"NOME\", DataSet \"dsUsuario\" - Control \"edtValor\""));
}

// ---------------------------------------------------------------------------------------
// List kind

TEST(ListRulesTest, CodeAndDescriptionSplit) {
  // Each case gives the entry, the separator, whether a split happens, and the expected code and
  // description.
  struct Case {
    const char16_t* text;
    const char16_t* separator;
    bool split;
    const char16_t* code;
    const char16_t* description;
  };
  // The split is at the first separator, and the rest keeps any later separators. A separator at
  // position 0, a missing separator or an empty separator gives no split, and the whole text
  // becomes the code.
  const Case cases[] = {
      {u"01 - Caixa", u" - ", true, u"01", u"Caixa"},
      {u"01 - Caixa - Central", u" - ", true, u"01", u"Caixa - Central"},
      {u"01 - ", u" - ", true, u"01", u""},
      {u" - Caixa", u" - ", false, u" - Caixa", u""},  // the separator must follow a character
      {u"01", u" - ", false, u"01", u""},
      {u"01 - Caixa", u"", false, u"01 - Caixa", u""},
      {u"01 Caixa Central", u" ", true, u"01", u"Caixa Central"},
  };
  for (const Case& c : cases) {
    const TCodeSplit split = SplitCodeAndDescription(c.text, c.separator);
    EXPECT_EQ(split.split, c.split) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(split.code, QString::fromUtf16(c.code));
    EXPECT_EQ(split.description, QString::fromUtf16(c.description));
  }
}

// ItemLookup compares the typed text with each entry's code and returns the first matching index,
// or -1.
TEST(ListRulesTest, EntriesFoundByCode) {
  using enum TListDataType;
  // Entries whose code reads as an integer, so "1" finds "01" and " 10 " finds "10".
  const QStringList numbered = {QStringLiteral("01 - Um"), QStringLiteral("2 - Dois"),
                                QStringLiteral("10 - Dez")};
  // Entries that cover no separator, case differences and a code with a leading blank.
  const QStringList named = {QStringLiteral("Sem código"), QStringLiteral("A - Alfa"),
                             QStringLiteral("a - alfa"), QStringLiteral(" B - Beta")};
  struct Case {
    const char* what;
    const QStringList& items;
    const char16_t* separator;
    const char16_t* text;
    TListDataType type;
    bool trimValue;
    int found;
  };
  // With stInteger both sides are read as integers. Unreadable text reads 0, and so does the empty
  // code of an entry without the separator, so "x" finds entry 0. With stString the match is exact
  // and case-sensitive. trimValue trims both the typed text and the code. A separator made only of
  // blanks counts as none, so the whole entry is compared.
  const Case cases[] = {
      {"integer codes", numbered, u" - ", u"2", stInteger, true, 1},
      {"integer codes, leading zero", numbered, u" - ", u"1", stInteger, true, 0},
      {"integer codes, blanks", numbered, u" - ", u" 10 ", stInteger, false, 2},
      {"integer codes, none", numbered, u" - ", u"3", stInteger, true, -1},
      {"unreadable text reads 0", named, u" - ", u"x", stInteger, true, 0},
      {"as text, no integer reading", numbered, u" - ", u"1", stString, true, -1},
      {"as text", numbered, u" - ", u"01", stString, true, 0},
      {"case counts", named, u" - ", u"a", stString, true, 2},
      {"trimmed", named, u" - ", u"B ", stString, true, 3},
      {"untrimmed", named, u" - ", u"B ", stString, false, -1},
      {"untrimmed, exact", named, u" - ", u" B", stString, false, 3},
      {"entry without the separator: empty code", named, u" - ", u"", stString, true, 0},
      {"no separator: the whole entry", numbered, u"", u"2 - Dois", stString, true, 1},
      {"blank separator: the whole entry", numbered, u"   ", u"10 - Dez", stString, true, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ItemLookup(c.items, c.separator, c.text, c.type, c.trimValue), c.found) << c.what;

  // Typing highlights by the text before the separator, even a blank one.
  const QStringList spaced = {QStringLiteral("01 Um"), QStringLiteral("02 Dois")};
  // TypedItemLookup splits on a blank separator that ItemLookup ignores: "02" finds "02 Dois"
  // while typing, but ItemLookup compares the whole entry and misses. With an empty separator,
  // typing finds no integer code.
  EXPECT_EQ(TypedItemLookup(spaced, u" ", u"02", stString, true), 1);
  EXPECT_EQ(ItemLookup(spaced, u" ", u"02", stString, true), -1);
  EXPECT_EQ(TypedItemLookup(numbered, u"", u"2", stInteger, true), -1);
  EXPECT_EQ(TypedItemLookup(numbered, u" - ", u"2", stInteger, true), 1);
}

// ValueLookup compares the typed text with the stored values themselves, not with codes.
TEST(ListRulesTest, StoredValuesFound) {
  using enum TListDataType;
  const QStringList flags = {QStringLiteral("T"), QStringLiteral("F")};
  // String values match without regard to case, but a trailing blank prevents the match.
  EXPECT_EQ(ValueLookup(flags, u"F", stString), 1);
  EXPECT_EQ(ValueLookup(flags, u"f", stString), 1);
  EXPECT_EQ(ValueLookup(flags, u"F ", stString), -1);
  EXPECT_EQ(ValueLookup(flags, u"X", stString), -1);
  const QStringList numbers = {QStringLiteral("x"), QStringLiteral("01"), QStringLiteral("2")};
  // Integer reading parses each stored value: " 1" finds "01". The unreadable "x" reads 0, so "0"
  // finds index 0.
  EXPECT_EQ(ValueLookup(numbers, u" 1", stInteger), 1);
  EXPECT_EQ(ValueLookup(numbers, u"2", stInteger), 2);
  EXPECT_EQ(ValueLookup(numbers, u"0", stInteger), 0);
  EXPECT_EQ(ValueLookup(numbers, u"9", stInteger), -1);
}

// ---------------------------------------------------------------------------------------
// Numeric editor

class FloatRulesTest : public ::testing::Test {
  // The Brazilian locale supplies the decimal comma and the dot as the group separator in every
  // expected text below.
  testing_support::BrazilianLocale locale_;
};

// Returns the default layout with one change applied; a null change leaves the defaults.
TFloatLayout layoutWith(void (*change)(TFloatLayout&)) {
  TFloatLayout layout;
  if (change) change(layout);
  return layout;
}

TEST_F(FloatRulesTest, DisplayAndEditForms) {
  struct Case {
    const char* what;
    TFloatLayout layout;
    bool isNull;
    double value;
    const char16_t* display;
    const char16_t* edit;
  };
  // The display form groups thousands, and the edit form never does. Null shows empty but edits as
  // "0,00". A rounded -0.001 loses its sign. With no places there is no bare comma. Left zeros pad
  // the integer part to IntegerPlaces; with the separator on, 42 gives "000.042,00".
  const Case cases[] = {
      {"defaults", {}, false, 1234567.5, u"1.234.567,50", u"1234567,50"},
      {"negative", {}, false, -1234.5, u"-1.234,50", u"-1234,50"},
      {"rounded to the places", {}, false, 2.999, u"3,00", u"3,00"},
      {"small negative rounds to zero", {}, false, -0.001, u"0,00", u"0,00"},
      {"null", {}, true, 0, u"", u"0,00"},
      {"null shown", layoutWith([](TFloatLayout& l) { l.NullEmpty = false; }), true, 0, u"0,00",
       u"0,00"},
      {"zero", {}, false, 0, u"0,00", u"0,00"},
      {"zero empty", layoutWith([](TFloatLayout& l) { l.ZeroEmpty = true; }), false, 0, u"",
       u"0,00"},
      {"no right zeros, whole", layoutWith([](TFloatLayout& l) { l.RightZeros = false; }), false, 2,
       u"2", u"2"},
      {"no right zeros, half", layoutWith([](TFloatLayout& l) { l.RightZeros = false; }), false,
       1234.5, u"1.234,5", u"1234,5"},
      {"no separator", layoutWith([](TFloatLayout& l) { l.UseSeparator = false; }), false,
       1234567.5, u"1234567,50", u"1234567,50"},
      {"left zeros", layoutWith([](TFloatLayout& l) {
         l.LeftZeros = true;
         l.IntegerPlaces = 6;
       }),
       false, 42, u"000.042,00", u"000042,00"},
      {"left zeros, no separator", layoutWith([](TFloatLayout& l) {
         l.LeftZeros = true;
         l.IntegerPlaces = 6;
         l.UseSeparator = false;
       }),
       false, 42, u"000042,00", u"000042,00"},
      {"three places", layoutWith([](TFloatLayout& l) { l.DecimalPlaces = 3; }), false, 1.2344,
       u"1,234", u"1,234"},
      {"no places: no bare separator", layoutWith([](TFloatLayout& l) { l.DecimalPlaces = 0; }),
       false, 1234.6, u"1.235", u"1235"},
      {"integer field", layoutWith([](TFloatLayout& l) { l.FieldKind = TFloatFieldKind::Integer; }),
       false, 1234567, u"1.234.567", u"1234567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatDisplayText(c.layout, c.isNull, c.value), QString::fromUtf16(c.display))
        << c.what;
    EXPECT_EQ(FloatEditText(c.layout, c.isNull, c.value), QString::fromUtf16(c.edit)) << c.what;
  }
}

// FloatKeyPress applies one key to the text with its selection. It returns whether the key is
// taken, whether to beep, and the resulting text.
TEST_F(FloatRulesTest, TypedKeys) {
  const TFloatLayout defaults;
  const TFloatLayout noPlaces = layoutWith([](TFloatLayout& l) { l.DecimalPlaces = 0; });
  const TFloatLayout noLimit = layoutWith([](TFloatLayout& l) { l.IntegerPlaces = 0; });
  const TFloatLayout floatField =
      layoutWith([](TFloatLayout& l) { l.FieldKind = TFloatFieldKind::Float; });
  const TFloatLayout integerField =
      layoutWith([](TFloatLayout& l) { l.FieldKind = TFloatFieldKind::Integer; });
  struct Case {
    const char* what;
    const TFloatLayout& layout;
    const char16_t* text;
    int selStart;
    int selLength;
    QChar key;
    bool accepted;
    bool beep;
    // nullptr means the resulting text is not checked.
    const char16_t* after;  // the text after an accepted key
  };
  // By default at most twelve integer digits are allowed, counted without group dots; a digit
  // typed over a selection adds none, and IntegerPlaces 0 lifts the limit. Decimals stop at
  // DecimalPlaces. '.' is entered as ','. Letters are refused silently on an unbound editor but
  // with a beep on a float or integer field, and an integer field also refuses the comma with a
  // beep. Backspace is accepted without a text, because the widget itself applies it.
  const Case cases[] = {
      {"second decimal", defaults, u"12,3", 4, 0, u'4', true, false, u"12,34"},
      {"third decimal", defaults, u"12,34", 5, 0, u'5', false, false, nullptr},
      {"decimal over a selected decimal", defaults, u"12,34", 4, 1, u'9', true, false, u"12,39"},
      {"integer digit before decimals", defaults, u"12,34", 0, 0, u'9', true, false, u"912,34"},
      {"dot becomes comma", defaults, u"12", 2, 0, u'.', true, false, u"12,"},
      {"comma", defaults, u"12", 2, 0, u',', true, false, u"12,"},
      {"second separator", defaults, u"12,5", 4, 0, u',', false, false, nullptr},
      {"dot without places", noPlaces, u"12", 2, 0, u'.', false, false, nullptr},
      {"comma without places", noPlaces, u"12", 2, 0, u',', false, false, nullptr},
      {"minus alone", defaults, u"", 0, 0, u'-', true, false, u"-"},
      {"digit after minus", defaults, u"-", 1, 0, u'5', true, false, u"-5"},
      {"minus in front of twelve digits", defaults, u"123456789012,5", 0, 0, u'-', true, false,
       u"-123456789012,5"},
      {"twelfth integer digit", defaults, u"12345678901", 11, 0, u'2', true, false,
       u"123456789012"},
      {"thirteenth integer digit", defaults, u"123456789012", 12, 0, u'3', false, false, nullptr},
      {"thirteenth digit, separators in the text", defaults, u"123.456.789.012", 15, 0, u'3', false,
       false, nullptr},
      {"thirteenth digit over a selection", defaults, u"123456789012", 0, 1, u'9', true, false,
       u"923456789012"},
      {"no integer limit", noLimit, u"123456789012", 12, 0, u'3', true, false, u"1234567890123"},
      {"separator alone", defaults, u"", 0, 0, u',', false, false, nullptr},
      {"letter, unbound", defaults, u"1", 1, 0, u'a', false, false, nullptr},
      {"exponent, unbound", defaults, u"1", 1, 0, u'e', false, false, nullptr},
      {"letter, float field", floatField, u"1", 1, 0, u'a', false, true, nullptr},
      {"exponent, float field", floatField, u"1", 1, 0, u'E', false, true, nullptr},
      {"comma, float field", floatField, u"1", 1, 0, u'.', true, false, u"1,"},
      {"comma, integer field", integerField, u"1", 1, 0, u',', false, true, nullptr},
      {"digit, integer field", integerField, u"1", 1, 0, u'7', true, false, u"17"},
      {"backspace is the shell's", defaults, u"12,34", 5, 0, QChar(8), true, false, nullptr},
  };
  for (const Case& c : cases) {
    const TKeyOutcome out = FloatKeyPress(c.layout, c.text, c.selStart, c.selLength, c.key);
    EXPECT_EQ(out.accepted, c.accepted) << c.what;
    EXPECT_EQ(out.beep, c.beep) << c.what;
    // Text is compared only for accepted keys that have an expected result.
    if (c.accepted && c.after) {
      EXPECT_EQ(out.text, QString::fromUtf16(c.after)) << c.what;
    }
  }
}

TEST_F(FloatRulesTest, EditTextReadBack) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  };
  // Group dots are skipped and the comma is the decimal mark. A bare minus, empty text, letters or
  // a second comma give no number.
  const Case cases[] = {
      {u"1.234.567,50", true, 1234567.5},
      {u"1234567,5", true, 1234567.5},
      {u"-12,5", true, -12.5},
      {u"0,00", true, 0},
      {u"-", false, 0},
      {u"", false, 0},
      {u"12a", false, 0},
      {u"1,2,3", false, 0},
  };
  for (const Case& c : cases) {
    // ok starts opposite to the expected result, so each case proves that ParseText sets it both
    // ways.
    bool ok = !c.ok;
    EXPECT_DOUBLE_EQ(ParseText(c.text, &ok), c.value) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(ok, c.ok) << QString::fromUtf16(c.text).toStdString();
  }
}

// FloatStoreText removes group dots before the text goes to the field. A bare minus becomes zero
// in the field's own form, and empty text stays empty.
TEST_F(FloatRulesTest, TextWrittenToTheField) {
  const TFloatLayout floatField =
      layoutWith([](TFloatLayout& l) { l.FieldKind = TFloatFieldKind::Float; });
  const TFloatLayout integerField =
      layoutWith([](TFloatLayout& l) { l.FieldKind = TFloatFieldKind::Integer; });
  EXPECT_EQ(FloatStoreText(floatField, u"-"), QStringLiteral("0,00"));
  // An integer field reads "0,00" as no number: "-" must still store zero there.
  EXPECT_EQ(FloatStoreText(integerField, u"-"), QStringLiteral("0"));
  qint64 stored = -1;
  // Checks that the integer field's zero is text that integer parsing accepts.
  EXPECT_TRUE(pf::parseInteger(FloatStoreText(integerField, u"-"), stored));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(FloatStoreText(floatField, u"1.234.567,50"), QStringLiteral("1234567,50"));
  EXPECT_EQ(FloatStoreText(floatField, u"-12,5"), QStringLiteral("-12,5"));
  EXPECT_EQ(FloatStoreText(floatField, u""), QString());
}

// With the second argument clear, the typed text comes back in display form whatever the last
// flag. With it set, the typed digits are not used: the result is empty or "0,00", never "5".
TEST_F(FloatRulesTest, TrimmedTextAgainstTheField) {
  const TFloatLayout defaults;
  EXPECT_EQ(FloatTrimmedText(defaults, false, u"1234,5", false), QStringLiteral("1.234,50"));
  EXPECT_EQ(FloatTrimmedText(defaults, false, u"1234,5", true), QStringLiteral("1.234,50"));
  EXPECT_EQ(FloatTrimmedText(defaults, true, u"0,00", true), QString());
  EXPECT_EQ(FloatTrimmedText(defaults, true, u"", false), QString());
  EXPECT_EQ(FloatTrimmedText(defaults, true, u"5", true), QStringLiteral("0,00"));
}

// ---------------------------------------------------------------------------------------
// Date editor

TDateRules dateRules(TCmDisplayFormat display, QDate today = QDate(2026, 6, 15)) {
  TDateRules rules;
  rules.DisplayFormat = display;
  rules.setToday(today);
  return rules;
}

TEST(DateRulesTest, TypedTextRead) {
  using enum TCmDisplayFormat;
  struct Case {
    const char* what;
    TDateRules rules;
    const char16_t* text;
    std::optional<QDate> date;  // none: the text holds no date
  };
  // Builds rules for a layout with one setting changed by the given function.
  auto with = [](TCmDisplayFormat display, void (*change)(TDateRules&)) {
    TDateRules rules = dateRules(display);
    change(rules);
    return rules;
  };
  const TDateRules dmy = dateRules(dfDDMMAAAA);
  const TDateRules my = dateRules(dfMMAAAA);
  const TDateRules dm = dateRules(dfDDMM);
  // A two-digit year up to the pivot lands in the 2000s, and above it in the 1900s. BaseYear
  // replaces the pivot using only its low 8 bits: 1950 - 7*256 = 158, so 70 reads as 2070. A blank
  // year takes DefaultYear or today's year. A blank or zero month takes DefaultMonth or today's
  // month. A blank day, an impossible date, a short text or a year split by a blank gives no date.
  const Case cases[] = {
      // Two-digit years around the pivot (2026 + 20: 46).
      {"two-digit year", dmy, u"25/12/24  ", QDate(2024, 12, 25)},
      {"two-digit year above the pivot", dmy, u"25/12/70  ", QDate(1970, 12, 25)},
      {"the pivot itself", dmy, u"25/12/46  ", QDate(2046, 12, 25)},
      {"one past the pivot", dmy, u"25/12/47  ", QDate(1947, 12, 25)},
      {"one-digit year", dmy, u"05/01/5   ", QDate(2005, 1, 5)},
      {"four-digit year", dmy, u"25/12/1970", QDate(1970, 12, 25)},
      {"three-digit year", dmy, u"25/12/950 ", QDate(1950, 12, 25)},
      {"base year", with(dfDDMMAAAA, [](TDateRules& r) { r.BaseYear = 80; }), u"25/12/70  ",
       QDate(2070, 12, 25)},
      {"above the base year", with(dfDDMMAAAA, [](TDateRules& r) { r.BaseYear = 80; }),
       u"25/12/81  ", QDate(1981, 12, 25)},
      {"base year: low 8 bits only", with(dfDDMMAAAA, [](TDateRules& r) { r.BaseYear = 1950; }),
       u"25/12/70  ", QDate(2070, 12, 25)},
      // Defaults.
      {"blank year", dmy, u"25/12/    ", QDate(2026, 12, 25)},
      {"blank year, default year", with(dfDDMMAAAA, [](TDateRules& r) { r.DefaultYear = 2020; }),
       u"25/12/    ", QDate(2020, 12, 25)},
      {"blank month", dmy, u"25/  /2024", QDate(2024, 6, 25)},
      {"month 0", dmy, u"25/00/2024", QDate(2024, 6, 25)},
      {"blank month, default month", with(dfDDMMAAAA, [](TDateRules& r) { r.DefaultMonth = 3; }),
       u"25/  /2024", QDate(2024, 3, 25)},
      {"one digit each", dmy, u" 5/ 1/2024", QDate(2024, 1, 5)},
      // No date.
      {"blank day", dmy, u"  /12/2024", std::nullopt},
      {"31 February", dmy, u"31/02/2024", std::nullopt},
      {"29 February, leap year", dmy, u"29/02/2024", QDate(2024, 2, 29)},
      {"29 February, common year", dmy, u"29/02/2023", std::nullopt},
      {"month 13", dmy, u"25/13/2024", std::nullopt},
      {"day 0", dmy, u"00/12/2024", std::nullopt},
      {"too short", dmy, u"25/12/24", std::nullopt},
      {"blank template", dmy, u"  /  /    ", std::nullopt},
      {"year split by a blank", dmy, u"25/12/2 24", std::nullopt},
      {"month split by a blank", dmy, u"25/1 /2024", QDate(2024, 1, 25)},
      // Month and year: the first day unless a default day is set.
      {"month and year", my, u"12/2024", QDate(2024, 12, 1)},
      {"February on the 31st", dateRules(dfMMAAAA, QDate(2026, 1, 31)), u"02/2024",
       QDate(2024, 2, 1)},
      {"default day", with(dfMMAAAA, [](TDateRules& r) { r.DefaultDay = 15; }), u"12/2024",
       QDate(2024, 12, 15)},
      {"default day past the month's end", with(dfMMAAAA, [](TDateRules& r) { r.DefaultDay = 31; }),
       u"02/2024", std::nullopt},
      {"two-digit year, month and year", my, u"12/70  ", QDate(1970, 12, 1)},
      {"blank month, month and year", my, u"  /2024", QDate(2024, 6, 1)},
      {"blank year, month and year", my, u"12/    ", QDate(2026, 12, 1)},
      {"month and year too short", my, u"12/202", std::nullopt},
      // Day and month: this year unless a default year is set.
      {"day and month", dm, u"25/12", QDate(2026, 12, 25)},
      {"blank month, day and month", dm, u"25/  ", QDate(2026, 6, 25)},
      {"default year, day and month", with(dfDDMM, [](TDateRules& r) { r.DefaultYear = 2020; }),
       u"25/12", QDate(2020, 12, 25)},
      {"31 February, day and month", dm, u"31/02", std::nullopt},
      {"day and month too short", dm, u"25/1", std::nullopt},
  };
  for (const Case& c : cases) {
    // ok is preset to the opposite of the expected result so that a ParseDisplay that never writes
    // it fails.
    bool ok = !c.date.has_value();
    const QDate date = c.rules.ParseDisplay(c.text, &ok);
    EXPECT_EQ(ok, c.date.has_value()) << c.what;
    EXPECT_EQ(date, c.date.value_or(QDate())) << c.what;
  }
}

// The pivot follows the injected year: in 2030 it is 50.
TEST(DateRulesTest, PivotFollowsTheCurrentYear) {
  const TDateRules rules = dateRules(TCmDisplayFormat::dfDDMMAAAA, QDate(2030, 3, 1));
  EXPECT_EQ(rules.CenturyPivot(), 50);
  EXPECT_EQ(rules.ParseDisplay(u"25/12/50  "), QDate(2050, 12, 25));
  EXPECT_EQ(rules.ParseDisplay(u"25/12/51  "), QDate(1951, 12, 25));
  EXPECT_EQ(dateRules(TCmDisplayFormat::dfDDMMAAAA, QDate(2085, 1, 1)).CenturyPivot(), 5);
}

TEST(DateRulesTest, DisplayLayouts) {
  using enum TCmDisplayFormat;
  struct Case {
    TCmDisplayFormat display;
    const char16_t* mask;
    const char16_t* qtMask;
    const char16_t* blank;
    const char16_t* shown;   // 25/12/2024
    const char16_t* spread;  // the digits 251224 over the mask
  };
  const Case cases[] = {
      {dfDDMMAAAA, u"!99/99/9999;1; ", u"00/00/0000; ", u"  /  /    ", u"25/12/2024",
       u"25/12/24  "},
      {dfMMAAAA, u"!99/9999;1; ", u"00/0000; ", u"  /    ", u"12/2024", u"25/1224"},
      {dfDDMM, u"!99/99;1; ", u"00/00; ", u"  /  ", u"25/12", u"25/12"},
  };
  // SpreadDigits fills the mask's digit positions from left to right and blanks the rest. In the
  // month/year layout, "251224" therefore becomes "25/1224", and this step does not check that the
  // month 25 is valid.
  for (const Case& c : cases) {
    const TDateRules rules = dateRules(c.display);
    EXPECT_EQ(rules.EditMask(), QString::fromUtf16(c.mask));
    EXPECT_EQ(rules.QtEditMask(), QString::fromUtf16(c.qtMask));
    EXPECT_EQ(rules.BlankTemplate(), QString::fromUtf16(c.blank));
    EXPECT_EQ(rules.FormatDisplay(false, QDate(2024, 12, 25), false), QString::fromUtf16(c.shown));
    EXPECT_EQ(rules.FormatDisplay(false, QDate(2024, 12, 25), true), QString::fromUtf16(c.shown));
    EXPECT_EQ(rules.SpreadDigits(u"251224"), QString::fromUtf16(c.spread));
    EXPECT_EQ(rules.SpreadDigits(u""), QString::fromUtf16(c.blank));
  }
  // Eight digits fill all ten positions of the full layout.
  EXPECT_EQ(dateRules(dfDDMMAAAA).SpreadDigits(u"25122024"), QStringLiteral("25/12/2024"));
}

// The third argument turns an empty result into the blank template. With NullEmpty set, a null
// value ignores its date. An invalid date shows empty. The zero date is shown as a normal date
// until ZeroEmpty is set.
TEST(DateRulesTest, NullAndZeroShown) {
  TDateRules rules = dateRules(TCmDisplayFormat::dfDDMMAAAA);
  const QString blank = rules.BlankTemplate();
  EXPECT_EQ(rules.FormatDisplay(true, QDate(), false), QString());
  EXPECT_EQ(rules.FormatDisplay(true, QDate(), true), blank);
  EXPECT_EQ(rules.FormatDisplay(true, QDate(2024, 12, 25), false), QString());
  EXPECT_EQ(rules.FormatDisplay(false, QDate(), false), QString());
  EXPECT_EQ(rules.FormatDisplay(false, TDateRules::ZeroDate(), false),
            QStringLiteral("30/12/1899"));
  rules.ZeroEmpty = true;
  EXPECT_EQ(rules.FormatDisplay(false, TDateRules::ZeroDate(), false), QString());
  EXPECT_EQ(rules.FormatDisplay(false, TDateRules::ZeroDate(), true), blank);
  // Once NullEmpty is cleared, a null value shows the blank template even when the third argument
  // is false.
  rules.NullEmpty = false;
  EXPECT_EQ(rules.FormatDisplay(true, QDate(), false), blank);
}

TEST(DateRulesTest, TypedKeys) {
  // Digits, '/', backspace (8), return (13) and escape (27) are the only keys taken.
  for (const QChar key : {QChar(u'0'), QChar(u'9'), QChar(u'/'), QChar(8), QChar(13), QChar(27)})
    EXPECT_TRUE(DateKeyAccepted(key)) << int(key.unicode());
  // Ctrl+V arrives as character 22 and is dropped like any other key.
  for (const QChar key :
       {QChar(22), QChar(u'a'), QChar(u'-'), QChar(u'.'), QChar(u' '), QChar(10), QChar(u'\u0661')})
    EXPECT_FALSE(DateKeyAccepted(key)) << int(key.unicode());
}

// Full day/month/year display rules with the given storage layout.
TDateRules storageRules(TCmStorageFormat storage) {
  TDateRules rules = dateRules(TCmDisplayFormat::dfDDMMAAAA);
  rules.StorageFormat = storage;
  return rules;
}

TEST(DateRulesTest, StorageTexts) {
  using enum TCmStorageFormat;
  struct Case {
    TCmStorageFormat storage;
    const char16_t* written;  // 25/12/2024
    const char16_t* null;
    QDate readBack;  // the written text read again
  };
  // Stored texts are fixed-width digits without separators, and a null value is written as spaces
  // of the same width. Reading back fills the missing parts: day 1 for year/month, today's year
  // for month/day.
  const Case cases[] = {
      {sfAAAAMMDD, u"20241225", u"        ", QDate(2024, 12, 25)},
      {sfAAAAMM, u"202412", u"      ", QDate(2024, 12, 1)},
      {sfMMDD, u"1225", u"    ", QDate(2026, 12, 25)},
  };
  for (const Case& c : cases) {
    const TDateRules rules = storageRules(c.storage);
    const QString written = rules.FormatStorage(false, QDate(2024, 12, 25));
    EXPECT_EQ(written, QString::fromUtf16(c.written));
    EXPECT_EQ(rules.FormatStorage(true, QDate(2024, 12, 25)), QString::fromUtf16(c.null));
    bool ok = false;
    EXPECT_EQ(rules.ParseStorage(written, &ok), c.readBack) << written.toStdString();
    EXPECT_TRUE(ok);
    // The blanks of a null value hold no date.
    rules.ParseStorage(rules.FormatStorage(true, QDate()), &ok);
    EXPECT_FALSE(ok);
  }
}

TEST(DateRulesTest, StorageDefaultsAndBadTexts) {
  using enum TCmStorageFormat;
  // DefaultDay and DefaultYear replace those fills when a stored layout leaves the part out.
  TDateRules yearMonth = storageRules(sfAAAAMM);
  yearMonth.DefaultDay = 10;
  EXPECT_EQ(yearMonth.ParseStorage(u"202412"), QDate(2024, 12, 10));
  TDateRules monthDay = storageRules(sfMMDD);
  monthDay.DefaultYear = 2020;
  EXPECT_EQ(monthDay.ParseStorage(u"1225"), QDate(2020, 12, 25));
  // A stored month-only value never depends on today's day.
  EXPECT_EQ(storageRules(sfAAAAMM).ParseStorage(u"202402"), QDate(2024, 2, 1));

  const TDateRules full = storageRules(sfAAAAMMDD);
  bool ok = true;
  // An impossible date or non-digit characters give an invalid date with ok cleared. Characters
  // beyond the layout's width are ignored.
  EXPECT_EQ(full.ParseStorage(u"20240231", &ok), QDate());
  EXPECT_FALSE(ok);
  ok = true;
  full.ParseStorage(u"2024AB01", &ok);
  EXPECT_FALSE(ok);
  // ok starts false here so the call must set it.
  ok = false;
  EXPECT_EQ(full.ParseStorage(u"20241225XYZ", &ok), QDate(2024, 12, 25));
  EXPECT_TRUE(ok);
}

TEST(DateRulesTest, StorageSizeMessages) {
  using enum TCmStorageFormat;
  struct Case {
    TCmStorageFormat storage;
    const char16_t* text;  // one character short
    const char* message;
  };
  const Case cases[] = {
      {sfAAAAMMDD, u"2024122", "Invalid string size for \"AAAAMMDD\" date storage format"},
      {sfAAAAMM, u"20241", "Invalid string size for \"AAAAMM\" date storage format"},
      {sfMMDD, u"122", "Invalid string size for \"MMDD\" date storage format"},
  };
  // ADD_FAILURE runs only if ParseStorage returns normally; otherwise the thrown pf::Error must
  // name the storage layout.
  for (const Case& c : cases) {
    try {
      storageRules(c.storage).ParseStorage(c.text);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const pf::Error& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
}

// StorageToDisplay reads the stored text and formats it for display. The last flag again turns
// empty into the blank template. A text that is too short throws rather than showing empty.
TEST(DateRulesTest, TextFieldShown) {
  const TDateRules rules = storageRules(TCmStorageFormat::sfAAAAMMDD);
  EXPECT_EQ(rules.StorageToDisplay(false, u"20241225", false), QStringLiteral("25/12/2024"));
  EXPECT_EQ(rules.StorageToDisplay(false, u"20241225", true), QStringLiteral("25/12/2024"));
  // A null field is not read, so an empty text raises no size error.
  EXPECT_EQ(rules.StorageToDisplay(true, u"", false), QString());
  EXPECT_EQ(rules.StorageToDisplay(true, u"", true), rules.BlankTemplate());
  // A text that holds no date shows as null, never as the date 0.
  EXPECT_EQ(rules.StorageToDisplay(false, u"20240231", false), QString());
  EXPECT_EQ(rules.StorageToDisplay(false, u"        ", true), rules.BlankTemplate());
  EXPECT_THROW(rules.StorageToDisplay(false, u"2024", false), pf::Error);
}

// The typed text of the editor written to a text field and shown again.
TEST(DateRulesTest, TypedDateToTextFieldAndBack) {
  TDateRules rules = storageRules(TCmStorageFormat::sfAAAAMMDD);
  bool ok = false;
  // The display text's year 24 is read through the pivot before it is written in storage form.
  const QDate typed = rules.ParseDisplay(u"25/12/24  ", &ok);
  ASSERT_TRUE(ok);
  const QString stored = rules.FormatStorage(false, typed);
  EXPECT_EQ(stored, QStringLiteral("20241225"));
  EXPECT_EQ(rules.StorageToDisplay(false, stored, false), QStringLiteral("25/12/2024"));
}

}  // namespace
