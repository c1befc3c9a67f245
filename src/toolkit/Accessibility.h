#pragma once

// What screen readers learn of the widget kit. Qt describes a plain widget as a
// nameless "filler"; the kit's hand-drawn widgets (the device window, the menu
// bar and its popups, a static that shows a value) describe themselves instead,
// through the interface they make here.

#include <QAccessible>
#include <QColor>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace kvx {

// A widget of the kit that describes itself to assistive technologies.
class AccessibleProvider {
public:
    virtual ~AccessibleProvider() = default;
    // Made once, when a screen reader first asks; Qt owns it.
    virtual QAccessibleInterface* CreateAccessible() = 0;
};

// Lets the providers answer for themselves; once per process, from anywhere.
void InstallAccessibleFactory();

// Tells a screen reader that a control's text changed from `before` to `after`.
void NotifyTextChanged(QObject* control, const QString& before, const QString& after);
// Sees every such change, with or without a screen reader (tests, which run
// where Qt has no bridge to one); returns the observer installed before.
using TextChangeObserver =
    std::function<void(QObject* control, const QString& before, const QString& after)>;
TextChangeObserver SetTextChangeObserver(TextChangeObserver observer);

// The contrast of two colours as the web's accessibility guidelines define it,
// from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// `wanted`, made darker or lighter as little as needed for a contrast of at
// least `ratio` with `background`; `wanted` itself when it already has it.
QColor ReadableColour(const QColor& wanted, const QColor& background, double ratio = 4.5);

// A label's text without the colon and blanks that end it ("De :" → "De"), for
// naming the control that the label stands before.
QString NameFromLabel(const QString& label);

} // namespace kvx
