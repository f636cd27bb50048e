/*
 * Constructs the memo and the rich edit, each handing itself to its common properties.
 */
#include "CmTextWrappers.h"

TCmMemo::TCmMemo(QWidget* parent) : QPlainTextEdit(parent), common_(this) {}

TCmRichEdit::TCmRichEdit(QWidget* parent) : QTextEdit(parent), common_(this) {}
