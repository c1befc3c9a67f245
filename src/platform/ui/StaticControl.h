#pragma once

// A static text: aligned left, centred or right at the top of its rectangle, words
// wrapped unless it is a one-line static, "&" shown as it is. A static that reports
// taps tells its dialog when it is tapped.

#include <QColor>
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class StaticControl : public QLabel {
public:
    StaticControl(uint32_t style, QWidget* parent);

    std::u16string text16() const;
    void SetText(std::u16string_view text);

    // The colour the text is drawn in; the background stays the dialog's.
    void SetTextColour(const QColor& colour);
    QColor textColour() const;

    bool reportsTaps() const { return reportsTaps_; }
    void SetTapHandler(std::function<void()> handler) { onTap_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool reportsTaps_ = false;
    bool pressed_ = false;
    std::function<void()> onTap_;
};

} // namespace kvx
