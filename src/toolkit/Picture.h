#pragma once

// The program's pictures (button pictures, rubric pictures, icons), compiled into
// the program and found by name. Each is drawn stretched over whatever rectangle
// it is given, so one picture serves every screen size.

#include <QImage>
#include <QRectF>
#include <QSvgRenderer>
#include <memory>
#include <string_view>

class QPainter;

namespace kvx {

class Picture {
public:
    // Null when the program has no picture of that name.
    static std::shared_ptr<const Picture> Load(std::u16string_view name);

    void Draw(QPainter& painter, const QRectF& target) const;
    QImage Render(QSize size) const;

private:
    std::unique_ptr<QSvgRenderer> vector_;
    QImage bitmap_;
};

} // namespace kvx
