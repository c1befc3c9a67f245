#include "toolkit/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kvx {

namespace {

QAccessibleInterface* FactoryOfProviders(const QString&, QObject* object) {
    if (auto* provider = dynamic_cast<AccessibleProvider*>(object))
        return provider->CreateAccessible();
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&FactoryOfProviders);
        return true;
    }();
    (void)installed;
}

TextChangeObserver& CurrentTextChangeObserver() {
    static TextChangeObserver observer;
    return observer;
}

TextChangeObserver SetTextChangeObserver(TextChangeObserver observer) {
    return std::exchange(CurrentTextChangeObserver(), std::move(observer));
}

void NotifyTextChanged(QObject* control, const QString& before, const QString& after) {
    if (before == after)
        return;
    if (CurrentTextChangeObserver())
        CurrentTextChangeObserver()(control, before, after);
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent update(control, 0, before, after);
    QAccessible::updateAccessibility(&update);
}

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableColour(const QColor& wanted, const QColor& background, double ratio) {
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    // Towards black on a light background, towards white on a dark one, keeping
    // the hue: a red result stays red.
    const bool darken = RelativeLuminance(background) > 0.18;
    const QColor end = darken ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(
            static_cast<float>(wanted.redF() + (end.redF() - wanted.redF()) * t),
            static_cast<float>(wanted.greenF() + (end.greenF() - wanted.greenF()) * t),
            static_cast<float>(wanted.blueF() + (end.blueF() - wanted.blueF()) * t));
        if (ContrastRatio(mixed, background) >= ratio)
            return mixed;
    }
    return end;
}

QString NameFromLabel(const QString& label) {
    QString name = label.trimmed();
    while (!name.isEmpty() && (name.back() == u':' || name.back().isSpace()))
        name.chop(1);
    return name;
}

} // namespace kvx
