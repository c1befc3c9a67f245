#pragma once

// A static text: aligned left, centred or right at the top of its rectangle, words
// wrapped unless it is a one-line static, "&" shown as it is. A static that reports
// taps tells its dialog when it is tapped.

#include "toolkit/Accessibility.h"

#include <QColor>
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class StaticControl : public QLabel, public AccessibleProvider {
public:
    StaticControl(uint32_t style, QWidget* parent);

    // The control's text, whatever it shows of it.
    std::u16string Text16() const;
    void SetText(std::u16string_view text);
    // Keeps `text` as the control's text but shows `shown`, the same characters
    // with line breaks put in where they must wrap.
    void SetText(std::u16string_view text, const QString& shown);

    // The text can be selected with the mouse and copied from a context menu,
    // whose one item carries `copyLabel`. The copy is of the selection, or of the
    // whole text when nothing is selected, without the line breaks put in for
    // showing it.
    void SetCopyable(const QString& copyLabel);
    bool IsCopyable() const { return !copyLabel_.isEmpty(); }
    // What the context menu's item copies.
    std::u16string CopiedText() const;

    // The colour the text is drawn in; the background stays the dialog's. Where the
    // colour would not read well on the dialog's background (a dark theme), a
    // darker or lighter one of its hue is drawn instead. An invalid colour gives
    // the theme's text colour back.
    void SetTextColour(const QColor& colour);
    // The colour asked for, and the one drawn.
    QColor TextColour() const;
    QColor DrawnTextColour() const;

    // The static shows a value the user reads (a result): it takes the focus by
    // Tab, shows a focus ring, reads to screen readers as a read-only text named
    // `name`, and tells them of every new text.
    void SetReadOnlyValue(const QString& name);
    bool IsReadOnlyValue() const { return readOnlyValue_; }
    QAccessibleInterface* CreateAccessible() override;

    bool ReportsTaps() const { return reportsTaps_; }
    void SetTapHandler(std::function<void()> handler) { onTap_ = std::move(handler); }
    // A static that reports taps and does something the keyboard must reach too:
    // it takes the focus by Tab, shows a focus ring, taps on Return or Space, and
    // reads to screen readers as a link named by its text that can be pressed.
    void SetTappableByKeyboard();
    bool IsTappableByKeyboard() const { return tappableByKeyboard_; }
    void Tap();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyTextColour();

    QString logical_;
    bool shownDiffers_ = false;
    QString copyLabel_;
    bool reportsTaps_ = false;
    bool readOnlyValue_ = false;
    bool tappableByKeyboard_ = false;
    QColor wantedColour_;
    bool applyingColour_ = false;
    bool pressed_ = false;
    std::function<void()> onTap_;
};

} // namespace kvx
