#include "currencies/CheckBoxLabel.h"

#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace kvx {

void WrapCheckBoxLabel(QCheckBox& box) {
    const QString text = box.text().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    QStyleOptionButton option;
    option.initFrom(&box);
    const int indicator = box.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &box) +
                          box.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, &box);
    const int room = box.width() - indicator - 2;
    const QFontMetrics metrics(box.font());
    const int lines = std::max(1, box.height() / std::max(1, metrics.lineSpacing()));
    QStringList wrapped{QString()};
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString& line = wrapped.last();
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room || wrapped.size() >= lines)
            line = longer;
        else
            wrapped.append(word);
    }
    box.setText(wrapped.join(QLatin1Char('\n')));
}

} // namespace kvx
