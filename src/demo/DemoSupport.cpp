#include "demo/DemoSupport.h"

#include "demo/UiDriver.h"
#include "language/LanguageModule.h"
#include "toolkit/DesktopHandlers.h"
#include "toolkit/Dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace kvx {

namespace {

bool ParseSize(const char* text, QSize& size) {
    int width = 0;
    int height = 0;
    if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 1 || height < 1)
        return false;
    size = QSize(width, height);
    return true;
}

// Lets the window system catch up with a new screen size before drawing.
void Pause(int milliseconds) {
    QTimer pause;
    pause.setSingleShot(true);
    QEventLoop wait;
    QObject::connect(&pause, &QTimer::timeout, &wait, &QEventLoop::quit);
    pause.start(milliseconds);
    wait.exec();
}

} // namespace

int ShowDemoUsage(const char* program, const char* arguments) {
    std::fprintf(stderr,
                 "usage: %s %s [--module <file>] [--size <w>x<h>] "
                 "[--screenshot <prefix> <w>x<h>...]\n",
                 program, arguments);
    return 2;
}

bool ReadDemoOption(int argc, char** argv, int& i, DemoOptions& options) {
    if (i + 1 >= argc)
        return false;
    if (!std::strcmp(argv[i], "--module")) {
        options.module = argv[++i];
        return true;
    }
    if (!std::strcmp(argv[i], "--size"))
        return ParseSize(argv[++i], options.size);
    if (std::strcmp(argv[i], "--screenshot"))
        return false;
    options.prefix = argv[++i];
    QSize shot;
    while (i + 1 < argc && ParseSize(argv[i + 1], shot)) {
        options.shots.push_back(shot);
        ++i;
    }
    return true;
}

bool ReadDemoCommandLine(int argc, char** argv, std::string& choice, DemoOptions& options) {
    if (argc < 2)
        return false;
    choice = argv[1];
    for (int i = 2; i < argc; ++i)
        if (!ReadDemoOption(argc, argv, i, options))
            return false;
    return true;
}

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x2b, 0x2d, 0x31);
    const QColor base(0x1e, 0x1f, 0x22);
    const QColor text(0xe8, 0xea, 0xed);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x42));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa4, 0xab));
    dark.setColor(QPalette::Highlight, QColor(0x4a, 0x8b, 0xdf));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x84, 0x8a));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x84, 0x8a));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x84, 0x8a));
    return dark;
}

void PrepareDemo(const char* program, const DemoOptions& options) {
    InstallDesktopHandlers();
    // KVX_DEMO_PALETTE=dark shows the screens as under a dark desktop theme, for
    // looking at them without changing the desktop's.
    if (qEnvironmentVariable("KVX_DEMO_PALETTE") == QStringLiteral("dark")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(DarkPalette());
    }
    std::filesystem::path module = options.module;
    if (!module.has_parent_path())
        module = std::filesystem::path(KVX_DEMO_PROGRAM_DIR) / module;
    if (auto loaded = LoadLanguageModuleFile(module))
        Language().Adopt(std::move(loaded));
    else
        std::fprintf(stderr, "%s: no language module at %s; showing text ids\n", program,
                     module.c_str());
    DeviceScreen::Instance().ResizeScreen(options.shots.empty() ? options.size
                                                                : options.shots.front());
}

void ScreenshotNextDialog(const char* program, const DemoOptions& options,
                          std::function<void(Dialog&)> beforeShot) {
    if (options.shots.empty())
        return;
    SetModalHook([program, options, beforeShot = std::move(beforeShot)](Dialog& dialog) {
        DeviceScreen& screen = DeviceScreen::Instance();
        for (const QSize& shot : options.shots) {
            screen.ResizeScreen(shot);
            if (beforeShot)
                beforeShot(dialog);
            Pause(300);
            const QString file = QString::fromStdString(options.prefix) +
                                 QStringLiteral("-%1x%2.png").arg(shot.width()).arg(shot.height());
            if (!screen.grab().save(file))
                std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(file));
        }
        dialog.EndDialog(kIdCancel);
    });
}

} // namespace kvx
