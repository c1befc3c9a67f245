// kvx_minimal_window: the smallest Qt 6 Widgets program with a window of the
// program's size, as the yardstick for the program's start-up. It is measured
// by kvx_map_watcher in the same run as the program (bench/measure-startup.sh);
// the window is filled with the colour that the watcher waits for, so its
// "first frame" means the same as the program's.

#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x8c));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(480, 640);
    window.setWindowTitle(QStringLiteral("Minimal Qt 6 window"));
    window.show();
    return QApplication::exec();
}
