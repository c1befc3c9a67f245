#pragma once

// An icon of the program drawn into the control's rectangle.

#include "toolkit/Picture.h"

#include <QWidget>
#include <memory>
#include <string_view>

namespace kvx {

class IconControl : public QWidget {
public:
    explicit IconControl(QWidget* parent);

    bool SetPicture(std::u16string_view name);
    bool HasPicture() const { return static_cast<bool>(picture_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Picture> picture_;
};

} // namespace kvx
