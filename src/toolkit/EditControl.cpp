#include "toolkit/EditControl.h"

#include "toolkit/DialogTemplate.h"
#include "toolkit/QtText.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace kvx {

namespace {

constexpr char16_t kBackspace = 8;

Qt::Alignment HorizontalAlignment(uint32_t style) {
    if (style & StyleCentre)
        return Qt::AlignHCenter;
    if (style & StyleRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A selection that stays visible when the control loses the focus.
void KeepSelectionVisible(QWidget& widget) {
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    widget.setPalette(colours);
}

} // namespace

LineEdit::LineEdit(uint32_t style, QWidget* parent) : QLineEdit(parent) {
    setAlignment(HorizontalAlignment(style) | Qt::AlignVCenter);
    setFrame((style & StyleBorder) != 0);
    setReadOnly((style & StyleReadOnly) != 0);
    setTextMargins(0, 0, 0, 0);
    KeepSelectionVisible(*this);
    QObject::connect(this, &QLineEdit::textChanged, [this] { NotifyChange(); });
}

std::u16string LineEdit::Text16() const {
    return ToU16String(text());
}

void LineEdit::SetText(std::u16string_view text) {
    setText(ToQString(text));
    setModified(false);
}

void LineEdit::TypeCharacter(char16_t character) {
    const QString before = text();
    if (character == kBackspace) {
        if (hasSelectedText())
            del();
        else
            backspace();
    } else {
        insert(QString(QChar(character)));
    }
    if (text() != before)
        setModified(true);
}

void LineEdit::Paste() {
    const QString before = text();
    paste();
    if (text() != before)
        setModified(true);
}

void LineEdit::SetSelection(int start, int end) {
    if (start == end) {
        setCursorPosition(start);
        return;
    }
    setSelection(start, end - start);
}

int LineEdit::SelectionStart() const {
    return hasSelectedText() ? QLineEdit::selectionStart() : cursorPosition();
}

int LineEdit::SelectionEnd() const {
    return hasSelectedText() ? QLineEdit::selectionEnd() : cursorPosition();
}

MultiLineEdit::MultiLineEdit(uint32_t style, QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode((style & StyleHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    setReadOnly((style & StyleReadOnly) != 0);
    setFrameStyle((style & StyleBorder) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setVerticalScrollBarPolicy((style & StyleVScroll) ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((style & StyleHScroll) ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    KeepSelectionVisible(*this);
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] { NotifyChange(); });
}

std::u16string MultiLineEdit::Text16() const {
    return ToU16String(toPlainText());
}

void MultiLineEdit::SetText(std::u16string_view text) {
    setPlainText(ToQString(text));
    document()->setModified(false);
}

void MultiLineEdit::TypeCharacter(char16_t character) {
    // The document sets its modified flag itself when its text changes.
    QTextCursor cursor = textCursor();
    if (character == kBackspace) {
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deletePreviousChar();
    } else if (character == u'\r' || character == u'\n') {
        cursor.insertText(QStringLiteral("\n"));
    } else {
        cursor.insertText(QString(QChar(character)));
    }
    setTextCursor(cursor);
}

void MultiLineEdit::Paste() {
    paste();
}

int MultiLineEdit::CaretPosition() const {
    return textCursor().position();
}

void MultiLineEdit::SetSelection(int start, int end) {
    QTextCursor cursor = textCursor();
    const int last = std::max(0, document()->characterCount() - 1);
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int MultiLineEdit::SelectionStart() const {
    return textCursor().selectionStart();
}

int MultiLineEdit::SelectionEnd() const {
    return textCursor().selectionEnd();
}

bool MultiLineEdit::IsModified() const {
    return document()->isModified();
}

void MultiLineEdit::SetModified(bool modified) {
    document()->setModified(modified);
}

} // namespace kvx
