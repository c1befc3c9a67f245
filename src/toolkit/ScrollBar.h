#pragma once

// A scroll bar in the pocket computer's model: a range of 0 to count − 1 with a
// page, so that the highest position is count − page. The bar does not move
// itself: each request (line, page, thumb, ends) goes to the dialog, which sets
// the new position.

#include "toolkit/EventTable.h"

#include <QScrollBar>
#include <cstdint>
#include <functional>

namespace kvx {

class ScrollBar : public QScrollBar {
public:
    ScrollBar(uint32_t style, QWidget* parent);

    void SetScrollInfo(int count, int page, int position);
    // Clamped to 0 … count − page.
    void SetPosition(int position);
    int Position() const { return value(); }
    int RangeMaximum() const { return count_ - 1; }
    int Page() const { return page_; }

    // A request as the user's gesture makes it: the dialog's handler decides.
    void Request(ScrollRequest request, int thumbPosition = 0);
    void SetRequestHandler(std::function<void(ScrollRequest, int)> handler) {
        onRequest_ = std::move(handler);
    }

private:
    int count_ = 1;
    int page_ = 1;
    std::function<void(ScrollRequest, int)> onRequest_;
};

} // namespace kvx
