#pragma once
// The multi-line Spock edit: a QPlainTextEdit shell over the family's core, with Enter
// and line feeds reaching the text, and its lines as a string list.

#include "CmSpockEdit.h"

#include <QPlainTextEdit>
#include <QString>

class TCmSpockMemo;

// The memo's lines. Stored texts break lines with CR LF; the lines themselves hold none.
class TCmMemoStrings {
 public:
  explicit TCmMemoStrings(TCmSpockMemo& memo) : memo_(memo) {}
  TCmMemoStrings(const TCmMemoStrings&) = delete;
  TCmMemoStrings& operator=(const TCmMemoStrings&) = delete;

  // The memo's lines, less a last empty one (the text ends with a line break).
  int Count() const;
  // Line i; empty when there is none.
  QString Get(int index) const;
  // Replaces line i when it exists.
  void Put(int index, const QString& line);
  // Before line i when it exists; else after line i - 1 when that exists and is not
  // empty; else nothing.
  void Insert(int index, const QString& line);
  void Add(const QString& line) { Insert(Count(), line); }
  // Line i with its line break.
  void Delete(int index);
  void Clear();
  // The memo's text, lines broken by CR LF.
  QString Text() const;
  // Line breaks become CR LF; the same text again changes nothing.
  void setText(const QString& text);
  // Nesting; the memo repaints at the last end.
  void BeginUpdate();
  void EndUpdate();

 private:
  // The edit control's own line count, a last empty line included.
  int rawCount() const;
  void replaceText(const QString& text);

  TCmSpockMemo& memo_;
  int updating_ = 0;
};

class TCmSpockMemo : public QPlainTextEdit, public TCmSpockCore {
  Q_OBJECT
 public:
  enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

  explicit TCmSpockMemo(QWidget* parent = nullptr);
  ~TCmSpockMemo() override;

  using TCmSpockCore::setReadOnly;

  TCmMemoStrings& Lines() { return lines_; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void setScrollBars(TScrollStyle style);
  // Long lines wrap at the memo's width; off, the text scrolls sideways.
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool wrap);
  // Typed and pasted text is converted to this case.
  TEditCharCase CharCase() const { return charCase_; }
  void setCharCase(TEditCharCase value) { charCase_ = value; }
  // Of every line.
  Qt::Alignment Alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  // 0: no limit; a string field's size otherwise. Line breaks count two characters.
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int length) { maxLength_ = qMax(0, length); }
  void FitMaxLength() override;

  // Memo and blob fields show their whole text, not the field's display word.
  QString GetFieldText() const override;

 protected:
  QString EditText() const override;
  void ShowEditText(const QString& text) override;
  void SelectAllText() override { selectAll(); }
  void setEditReadOnly(bool value) override;
  bool EditModified() const override;
  void setEditModified(bool value) override;
  void ApplyFieldFormat(const pf::Field& field) override;
  void SetEditRect() override;
  void PlatformPaste() override { paste(); }
  void PlatformCut() override { cut(); }
  void PlatformCopy() override { copy(); }
  void PlatformUndo() override { undo(); }
  void PlatformDelete() override { textCursor().removeSelectedText(); }

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  friend class TCmMemoStrings;
  // Characters that still fit under MaxLength, or -1 without a limit.
  qsizetype room() const;
  QString cased(const QString& text) const;

  TCmMemoStrings lines_{*this};
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  bool wordWrap_ = true;
  int maxLength_ = 0;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  Qt::Alignment alignment_ = Qt::AlignLeft;
};
