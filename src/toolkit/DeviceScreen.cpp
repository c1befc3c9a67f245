#include "toolkit/DeviceScreen.h"

#include "platform/ProgramInfo.h"
#include "toolkit/Dialog.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/Picture.h"
#include "toolkit/QtText.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kvx {

namespace {

DeviceScreen* g_screen = nullptr;

// Holds the open popups over the whole screen; a tap beside them closes them.
class PopupLayer : public QWidget {
public:
    explicit PopupLayer(QWidget* parent) : QWidget(parent) { hide(); }
    void SetCloser(std::function<void()> close) { close_ = std::move(close); }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (close_)
            close_();
    }

private:
    std::function<void()> close_;
};

// The caption of the top dialog, cut with an ellipsis where the title bar ends
// rather than pushing the OK button off the screen.
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
};

QPixmap ProgramIcon() {
    const auto picture = Picture::Load(u"ICON128");
    return picture ? QPixmap::fromImage(picture->Render(QSize(64, 64))) : QPixmap();
}

// Return and Enter press the button with the focus, as Space does: keyboard
// users expect both. Check boxes keep Space alone for their mark.
bool PressFocusedButton(const QKeyEvent& key) {
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key.isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->isCheckable() || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

} // namespace

DeviceScreen& DeviceScreen::Instance() {
    if (!g_screen) {
        g_screen = new DeviceScreen();
        // Gone before the application object, whose fonts and windows it uses.
        qAddPostRoutine([] {
            delete g_screen;
            g_screen = nullptr;
        });
    }
    return *g_screen;
}

DeviceScreen* DeviceScreen::Existing() {
    return g_screen;
}

DeviceScreen::DeviceScreen() : QWidget(nullptr) {
    // The desktop entry the window belongs to (Wayland's application id); on X11
    // the entry names the window class, the application's name, instead.
    if (QGuiApplication::desktopFileName().isEmpty())
        QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopIdUtf8));
    InstallAccessibleFactory();
    setWindowTitle(QString::fromUtf8(kProgramNameUtf8));
    setAccessibleName(windowTitle());
    setWindowIcon(ProgramIcon());
    setMinimumSize(160, 160);
    setAutoFillBackground(true);

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("TitleBar"));
    titleBar_->setAttribute(Qt::WA_StyledBackground);
    titleBar_->setStyleSheet(
        QStringLiteral("#TitleBar { background: #1f4e8c; }"
                       "QLabel { color: white; }"
                       "QToolButton { color: white; border: 1px solid rgba(255,255,255,150);"
                       " border-radius: 4px; padding: 0px 8px; }"
                       "QToolButton:pressed { background: rgba(255,255,255,60); }"));
    caption_ = new CaptionLabel(titleBar_);
    done_ = new QToolButton(titleBar_);
    done_->setText(QStringLiteral("ok"));
    done_->hide();
    QObject::connect(done_, &QToolButton::clicked, [this] {
        if (Dialog* top = TopDialog())
            top->SendCommand(kIdOk);
    });
    auto* row = new QHBoxLayout(titleBar_);
    row->addWidget(caption_, 1);
    row->addWidget(done_);

    content_ = new QWidget(this);
    auto* layer = new PopupLayer(this);
    layer_ = layer;
    menuBar_ = new MenuBarWidget(this, layer_);
    layer->SetCloser([this] { menuBar_->CloseMenus(); });

    resize(kDefaultSize);
    LayOutScreen();
    // Keys reach the focused control first and come back here only when it leaves
    // them; the window's own keys (menus, Escape) are looked at before that.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool DeviceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // Message boxes and a list's open drop-down are windows of their own.
    if (receiver->window() != this || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    return HandleKey(*static_cast<QKeyEvent*>(event));
}

bool DeviceScreen::HandleKey(const QKeyEvent& key) {
    if (menuBar_->HandleKey(key.key(), key.modifiers(), key.text()))
        return true;
    Dialog* top = TopDialog();
    if (top && top->PreTranslateKey(key))
        return true;
    return PressFocusedButton(key);
}

QAccessibleInterface* DeviceScreen::CreateAccessible() {
    return new QAccessibleWidget(this, QAccessible::Window);
}

QRect FitIntoScreen(QRect window, QRect available, QSize minimum) {
    if (available.isEmpty())
        return window;
    const int width =
        std::clamp(window.width(), std::min(minimum.width(), available.width()), available.width());
    const int height = std::clamp(window.height(), std::min(minimum.height(), available.height()),
                                  available.height());
    const int left = std::clamp(window.left(), available.left(), available.right() + 1 - width);
    const int top = std::clamp(window.top(), available.top(), available.bottom() + 1 - height);
    return QRect(left, top, width, height);
}

QSize FirstWindowSize(QRect available, QSize minimum) {
    constexpr QSize portrait = DeviceScreen::kDefaultSize;
    const QSize landscape = portrait.transposed();
    if (available.isEmpty())
        return portrait;
    const QSize room = available.size();
    if (portrait.width() <= room.width() && portrait.height() <= room.height())
        return portrait;
    if (landscape.width() <= room.width() && landscape.height() <= room.height())
        return landscape;
    const QSize shape = room.width() > room.height() ? landscape : portrait;
    return shape.boundedTo(room).expandedTo(minimum.boundedTo(room));
}

bool IsOnAScreen(QRect window) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->geometry().intersects(window);
    });
}

WindowPlacement DeviceScreen::Placement() const {
    const bool maximised = isMaximized();
    QRect normal = maximised ? normalGeometry() : geometry();
    if (normal.isEmpty())
        normal = geometry();
    return WindowPlacement{normal, maximised};
}

void DeviceScreen::RestorePlacement(const WindowPlacement& placement) {
    if (placement.normal.isEmpty())
        return;
    QScreen* screen = QGuiApplication::screenAt(placement.normal.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect fitted =
        screen ? FitIntoScreen(placement.normal, screen->availableGeometry(), minimumSize())
               : placement.normal;
    setGeometry(fitted);
    if (placement.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (laidOut_ != size())
        LayOutScreen();
}

void DeviceScreen::FitFirstPlacement() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = FirstWindowSize(available, minimumSize());
    // In the middle of the free area, where a desktop would put a new window.
    QRect first(QPoint(), size);
    first.moveCenter(available.center());
    setGeometry(FitIntoScreen(first, available, minimumSize()));
    if (laidOut_ != this->size())
        LayOutScreen();
}

QRect DeviceScreen::DialogArea() const {
    return content_->geometry();
}

void DeviceScreen::ResizeScreen(QSize size) {
    resize(size);
    // A hidden window gets its resize event only when shown.
    if (laidOut_ != this->size())
        LayOutScreen();
}

QString DeviceScreen::TitleText() const {
    return caption_->text();
}

void DeviceScreen::Push(Dialog& dialog) {
    Remove(dialog);
    menuBar_->CloseMenus();
    // The dialog below gets its focus back when it is on top again.
    if (Dialog* below = TopDialog())
        coveredFocus_[below] = below->focusWidget();
    dialog.setParent(content_);
    dialog.setGeometry(QRect(QPoint(0, 0), content_->size()));
    dialogs_.push_back(&dialog);
    dialog.ApplyScreen(ScreenSize(), content_->size());
    ShowTop();
    if (!isVisible())
        show();
}

void DeviceScreen::Pop(Dialog& dialog) {
    Remove(dialog);
    if (!closing_)
        return;
    if (dialogs_.empty()) {
        closing_ = false;
        return;
    }
    // The dialog below is still inside its own loop: cancel it from there.
    QTimer::singleShot(0, this, [this] { CancelTopForClose(); });
}

void DeviceScreen::Remove(Dialog& dialog) {
    const auto it = std::find(dialogs_.begin(), dialogs_.end(), &dialog);
    if (it == dialogs_.end())
        return;
    const bool wasTop = &dialog == TopDialog();
    dialogs_.erase(it);
    coveredFocus_.erase(&dialog);
    dialog.hide();
    // A dialog belongs to whoever made it, never to the screen.
    dialog.setParent(nullptr);
    if (!wasTop)
        return;
    menuBar_->CloseMenus();
    ShowTop();
    if (Dialog* top = TopDialog()) {
        const auto saved = coveredFocus_.find(top);
        if (saved != coveredFocus_.end() && saved->second)
            saved->second->setFocus(Qt::OtherFocusReason);
    }
}

void DeviceScreen::RefreshChrome(const Dialog& dialog) {
    if (&dialog == TopDialog())
        ShowTop();
}

void DeviceScreen::ShowTop() {
    Dialog* top = TopDialog();
    for (Dialog* dialog : dialogs_)
        if (dialog != top)
            dialog->hide();
    if (!top) {
        caption_->clear();
        done_->hide();
        menuBar_->SetDialog(nullptr);
        return;
    }
    top->show();
    top->raise();
    caption_->setText(ToQString(top->Caption()));
    done_->setVisible(top->IsDoneButtonVisible());
    menuBar_->SetDialog(top);
}

void DeviceScreen::LayOutScreen() {
    laidOut_ = size();
    menuBar_->CloseMenus();
    const int bar = CappedBarHeight(size());
    titleBar_->setGeometry(0, 0, width(), bar);
    content_->setGeometry(0, bar, width(), std::max(0, height() - 2 * bar));
    menuBar_->setGeometry(0, height() - bar, width(), bar);
    layer_->setGeometry(rect());

    QFont chrome = QApplication::font();
    chrome.setPixelSize(std::max(8, bar * 2 / 5));
    QFont title = chrome;
    title.setWeight(QFont::Bold);
    caption_->setFont(title);
    done_->setFont(title);
    titleBar_->layout()->setContentsMargins(bar / 4, bar / 8, bar / 4, bar / 8);
    menuBar_->SetChromeFont(chrome);

    for (Dialog* dialog : dialogs_) {
        dialog->setGeometry(QRect(QPoint(0, 0), content_->size()));
        dialog->ApplyScreen(size(), content_->size());
    }
}

void DeviceScreen::resizeEvent(QResizeEvent*) {
    if (laidOut_ != size())
        LayOutScreen();
}

void DeviceScreen::closeEvent(QCloseEvent* event) {
    if (dialogs_.empty()) {
        event->accept();
        return;
    }
    event->ignore();
    // A message box is waiting for its answer: it has to be answered first.
    if (QApplication::activeModalWidget() || closing_)
        return;
    closing_ = true;
    CancelTopForClose();
}

void DeviceScreen::CancelTopForClose() {
    Dialog* top = TopDialog();
    if (!closing_ || !top)
        return;
    menuBar_->CloseMenus();
    top->SendCommand(kIdCancel);
    // A dialog may refuse to close (it asks first, and the user said no).
    if (!top->HasEnded())
        closing_ = false;
}

QSize ScreenSize() {
    return DeviceScreen::Instance().ScreenSize();
}

} // namespace kvx
