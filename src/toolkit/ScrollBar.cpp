#include "toolkit/ScrollBar.h"

#include "toolkit/DialogTemplate.h"

#include <algorithm>

namespace kvx {

ScrollBar::ScrollBar(uint32_t style, QWidget* parent)
    : QScrollBar((style & StyleVertical) ? Qt::Vertical : Qt::Horizontal, parent) {
    // The thumb moves the content only when it is released.
    setTracking(false);
    QObject::connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
        // Keep the bar where it is: the request decides the new position.
        const int current = value();
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            setSliderPosition(current);
            Request(ScrollRequest::LineDown);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            setSliderPosition(current);
            Request(ScrollRequest::LineUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            setSliderPosition(current);
            Request(ScrollRequest::PageDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            setSliderPosition(current);
            Request(ScrollRequest::PageUp);
            break;
        case QAbstractSlider::SliderToMinimum:
            setSliderPosition(current);
            Request(ScrollRequest::Top);
            break;
        case QAbstractSlider::SliderToMaximum:
            setSliderPosition(current);
            Request(ScrollRequest::Bottom);
            break;
        case QAbstractSlider::SliderMove:
            // The wheel moves the thumb without a drag: ask as a drag would.
            if (!isSliderDown()) {
                const int where = sliderPosition();
                setSliderPosition(current);
                Request(ScrollRequest::ThumbPosition, where);
            }
            break;
        default:
            break;
        }
    });
    QObject::connect(this, &QAbstractSlider::sliderMoved,
                     [this](int where) { Request(ScrollRequest::ThumbTrack, where); });
    QObject::connect(this, &QAbstractSlider::sliderReleased, [this] {
        const int where = sliderPosition();
        setSliderPosition(value());
        Request(ScrollRequest::ThumbPosition, where);
        Request(ScrollRequest::EndScroll);
    });
}

void ScrollBar::SetScrollInfo(int count, int page, int position) {
    count_ = std::max(1, count);
    page_ = std::clamp(page, 1, count_);
    setRange(0, count_ - page_);
    setPageStep(page_);
    setSingleStep(1);
    SetPosition(position);
}

void ScrollBar::SetPosition(int position) {
    const int clamped = std::clamp(position, 0, count_ - page_);
    setSliderPosition(clamped);
    setValue(clamped);
}

void ScrollBar::Request(ScrollRequest request, int thumbPosition) {
    if (onRequest_)
        onRequest_(request, thumbPosition);
}

} // namespace kvx
