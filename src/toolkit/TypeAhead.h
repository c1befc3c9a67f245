#pragma once

// Typing into a list jumps to an entry, as in any list of a desktop: the keys
// typed within the system's keyboard input interval make one text, and an entry
// answers to it when its text, the text in its last brackets ("Bangladeshi Taka
// (BDT)", "Foot (ft)") or its search key (a currency's name behind its code)
// begins with it, without regard to case.

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace kvx {

bool AnswersToTyped(const QString& text, const QString& searchKey, const QString& typed);

class TypeAhead {
public:
    // The row to go to after `keys` were typed, or -1 when none answers. A key
    // typed again alone moves on to the next entry that answers to it.
    int Find(const QString& keys, int rows, int current, const std::function<QString(int)>& text,
             const std::function<QString(int)>& searchKey);

private:
    QString typed_;
    QElapsedTimer last_;
};

// Whether a key press is text to search for rather than a command.
bool IsTypedText(const QString& text, Qt::KeyboardModifiers modifiers);

} // namespace kvx
