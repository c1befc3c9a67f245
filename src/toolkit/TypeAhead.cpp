#include "toolkit/TypeAhead.h"

#include <QApplication>

namespace kvx {

bool AnswersToTyped(const QString& text, const QString& searchKey, const QString& typed) {
    if (typed.isEmpty())
        return false;
    if (text.startsWith(typed, Qt::CaseInsensitive) ||
        (!searchKey.isEmpty() && searchKey.startsWith(typed, Qt::CaseInsensitive)))
        return true;
    const qsizetype open = text.lastIndexOf(u'(');
    return open >= 0 && text.endsWith(u')') &&
           QStringView(text).mid(open + 1).startsWith(typed, Qt::CaseInsensitive);
}

int TypeAhead::Find(const QString& keys, int rows, int current,
                    const std::function<QString(int)>& text,
                    const std::function<QString(int)>& searchKey) {
    const bool continued =
        last_.isValid() && last_.elapsed() < QApplication::keyboardInputInterval();
    last_.restart();
    const QString previous = typed_;
    typed_ = continued ? typed_ + keys : keys;
    // The same key again alone ("b", "b") moves on rather than spelling "bb".
    const bool again = continued && keys.size() == 1 && previous == keys;
    if (again)
        typed_ = keys;
    if (rows <= 0)
        return -1;
    const int start = current < 0 ? 0 : (again || !continued ? current + 1 : current);
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        if (AnswersToTyped(text(row), searchKey ? searchKey(row) : QString(), typed_))
            return row;
    }
    return -1;
}

bool IsTypedText(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() || c.isSpace())
            return false;
    }
    return true;
}

} // namespace kvx
