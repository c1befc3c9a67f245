#include "toolkit/ListOrder.h"

#include "platform/Text.h"
#include "toolkit/QtText.h"

#include <QCollator>
#include <QLocale>

namespace kvx {

namespace {

const QCollator& ListCollator() {
    static const QCollator collator = [] {
        QCollator made{QLocale(QLocale::English, QLocale::UnitedStates)};
        // Names that differ only in case collate alike (ICU ignores case at
        // this strength, as full case folding does).
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(false);
        return made;
    }();
    return collator;
}

} // namespace

int CompareListTexts(const QString& a, const QString& b) {
    return ListCollator().compare(a, b);
}

int SortedInsertPosition(int count, const std::function<QString(int)>& textAt,
                         const QString& text) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareListTexts(textAt(middle), text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool StartsWithIgnoringCase(const QString& text, const QString& prefix) {
    // The one folding of names, as the hidden units and the unit names' checks use.
    return FoldUnicodeCase(ToU16String(text)).starts_with(FoldUnicodeCase(ToU16String(prefix)));
}

} // namespace kvx
