#include "toolkit/Dialog.h"

#include "toolkit/CheckBox.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/IconControl.h"
#include "toolkit/ListBox.h"
#include "toolkit/ListView.h"
#include "toolkit/Menu.h"
#include "toolkit/OwnerDrawButton.h"
#include "toolkit/QtText.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/StaticControl.h"
#include "toolkit/TemplateRegistry.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace kvx {

namespace {

// The size a dialog without a template is laid out for: a portrait screen.
constexpr int kFallbackWidth = 160;
constexpr int kFallbackHeight = 165;

ModalHook& CurrentModalHook() {
    static ModalHook hook;
    return hook;
}

bool KeepsTemplateText(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::OwnerDrawButton:
        return true;
    default:
        return false;
    }
}

} // namespace

ModalHook SetModalHook(ModalHook hook) {
    return std::exchange(CurrentModalHook(), std::move(hook));
}

Dialog::Dialog(uint16_t templateId)
    : templateId_(templateId), template_(FindDialogTemplate(templateId)), timers_([this](int id) {
          Notify(Event{EventKind::Timer, id});
      }) {
    // The page takes the desktop's window colour, as its texts take the desktop's
    // text colour: one palette, readable under a light and a dark theme alike.
    setAutoFillBackground(true);
    if (template_) {
        caption_ = template_->caption ? template_->caption : u"";
        CreateControls(*template_);
    }
    hide();
}

Dialog::~Dialog() {
    timers_.KillAll();
    if (DeviceScreen* screen = DeviceScreen::Existing())
        screen->Remove(*this);
}

int Dialog::DoModal() {
    if (running_)
        return -1;
    running_ = true;
    ended_ = false;
    fullScreen_ = false;
    result_ = 0;
    const int run = ++runs_;
    DeviceScreen& screen = DeviceScreen::Instance();
    screen.Push(*this);
    // True asks the framework to give the focus to the first control that takes it.
    if (OnInitDialog())
        FocusFirstControl();
    if (!fullScreen_) {
        fullScreen_ = true;
        OnSize(screen_.width(), screen_.height());
    }
    if (!ended_) {
        QEventLoop loop;
        loop_ = &loop;
        if (CurrentModalHook())
            QTimer::singleShot(0, this, [this, run] {
                if (run == runs_ && running_ && !ended_ && CurrentModalHook())
                    CurrentModalHook()(*this);
            });
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    timers_.KillAll();
    running_ = false;
    screen.Pop(*this);
    return result_;
}

void Dialog::FocusFirstControl() {
    for (const ControlRecord& record : controls_) {
        QWidget* widget = record.widget;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_)
        loop_->quit();
}

bool Dialog::OnInitDialog() {
    fullScreen_ = true;
    OnSize(screen_.width(), screen_.height());
    return true;
}

void Dialog::OnOK() {
    EndDialog(kIdOk);
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

void Dialog::OnSize(int, int) {}

bool Dialog::HandleEvent(const Event& event) {
    if (event.kind != EventKind::Command)
        return false;
    if (event.id == kIdOk) {
        OnOK();
        return true;
    }
    if (event.id == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

bool Dialog::PreTranslateKey(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (escapeCancels_ && running_ && !ended_)
        SendCommand(kIdCancel);
    // Taken even when switched off, so that no control below acts on it either.
    return true;
}

bool Dialog::ApplyTemplate(uint16_t templateId) {
    const DialogTemplate* found = FindDialogTemplate(templateId);
    if (!found)
        return false;
    templateId_ = templateId;
    template_ = found;
    ApplyScreen(screen_, area_, false);
    RestoreTemplateTexts();
    return true;
}

uint16_t Dialog::ApplyTemplateForScreen(uint16_t portrait, uint16_t landscape, uint16_t square) {
    const uint16_t chosen = ChooseTemplateByShape(screen_, portrait, landscape, square);
    ApplyTemplate(chosen);
    return chosen;
}

void Dialog::SetCaption(std::u16string_view caption) {
    caption_ = caption;
    if (DeviceScreen* screen = DeviceScreen::Existing())
        screen->RefreshChrome(*this);
}

void Dialog::SetDoneButtonVisible(bool visible) {
    doneButtonVisible_ = visible;
    if (DeviceScreen* screen = DeviceScreen::Existing())
        screen->RefreshChrome(*this);
}

QWidget* Dialog::Control(int id) const {
    const ControlRecord* record = FindRecord(id);
    return record ? record->widget : nullptr;
}

std::optional<std::u16string> Dialog::ControlText(int id) const {
    QWidget* widget = Control(id);
    if (!widget)
        return std::nullopt;
    if (auto* label = dynamic_cast<StaticControl*>(widget))
        return label->Text16();
    if (auto* edit = dynamic_cast<EditControl*>(widget))
        return edit->Text16();
    if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        return ToU16String(button->text());
    if (auto* list = dynamic_cast<DropDownList*>(widget))
        return list->EntryText(list->SelectedIndex());
    return std::u16string();
}

bool Dialog::SetControlText(int id, std::u16string_view text) {
    QWidget* widget = Control(id);
    if (auto* label = dynamic_cast<StaticControl*>(widget)) {
        label->SetText(text);
        return true;
    }
    if (auto* edit = dynamic_cast<EditControl*>(widget)) {
        edit->SetText(text);
        return true;
    }
    if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
        button->setText(ToQString(text));
        return true;
    }
    return false;
}

bool Dialog::SetControlFontWeight(int id, int weight) {
    for (ControlRecord& record : controls_) {
        if (record.id == id) {
            record.weight = weight;
            ApplyFonts();
            return true;
        }
    }
    return false;
}

std::vector<int> Dialog::ControlIds() const {
    std::vector<int> ids;
    for (const ControlRecord& record : controls_)
        ids.push_back(record.id);
    return ids;
}

void Dialog::SetMenuBar(std::unique_ptr<Menu> menu) {
    menuBar_ = std::move(menu);
    if (DeviceScreen* screen = DeviceScreen::Existing())
        screen->RefreshChrome(*this);
}

void Dialog::SendCommand(int id) {
    Notify(Event{EventKind::Command, id});
}

void Dialog::PostEvent(const Event& event) {
    QMetaObject::invokeMethod(
        this, [this, event] { Notify(event); }, Qt::QueuedConnection);
}

QFont Dialog::DialogFont() const {
    QFont font = kvx::DialogFont(template_ ? template_->fontFace : nullptr);
    font.setPixelSize(scale_.fontPixelSize);
    return font;
}

void Dialog::ApplyScreen(QSize screen, QSize area) {
    ApplyScreen(screen, area, fullScreen_);
}

void Dialog::ApplyScreen(QSize screen, QSize area, bool deliverSize) {
    screen_ = screen;
    area_ = area;
    resize(area);
    const QFont face = kvx::DialogFont(template_ ? template_->fontFace : nullptr);
    const int cx = template_ ? template_->cx : kFallbackWidth;
    const int cy = template_ ? template_->cy : kFallbackHeight;
    scale_ = FitDialogScale(
        cx, cy, area,
        [&face](int pixelSize) {
            QFont sized = face;
            sized.setPixelSize(pixelSize);
            return MeasureFontUnits(sized);
        },
        LargestDialogFontPixelSize());
    ApplyFonts();
    LayOut();
    if (deliverSize)
        OnSize(screen.width(), screen.height());
}

void Dialog::CreateControls(const DialogTemplate& from) {
    for (const ControlTemplate& control : from.controls) {
        QWidget* widget = CreateControl(control);
        controls_.push_back(ControlRecord{control.id, control.kind, control.style, widget, 0});
        if (control.style & StyleHidden)
            widget->hide();
        else
            widget->show();
        if (control.style & StyleDisabled)
            widget->setEnabled(false);
    }
}

QWidget* Dialog::CreateControl(const ControlTemplate& from) {
    const int id = from.id;
    const std::u16string_view text = from.text ? from.text : u"";
    switch (from.kind) {
    case ControlKind::Static: {
        auto* label = new StaticControl(from.style, this);
        label->SetText(text);
        label->SetTapHandler([this, id] { Notify(Event{EventKind::Tap, id}); });
        return label;
    }
    case ControlKind::Edit: {
        EditControl* edit = nullptr;
        QWidget* widget = nullptr;
        if (from.style & StyleMultiLine) {
            auto* multi = new MultiLineEdit(from.style, this);
            edit = multi;
            widget = multi;
        } else {
            auto* single = new LineEdit(from.style, this);
            edit = single;
            widget = single;
        }
        edit->SetText(text);
        edit->SetChangeHandler([this, id] { Notify(Event{EventKind::EditChange, id}); });
        return widget;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(ToQString(text), this);
        button->setAutoDefault(false);
        button->setDefault((from.style & StyleDefault) != 0);
        QObject::connect(button, &QPushButton::clicked, [this, id] {
            Notify(Event{EventKind::Command, id});
        });
        return button;
    }
    case ControlKind::CheckBox: {
        auto* box = new CheckBox(ToQString(text), this);
        QObject::connect(box, &QCheckBox::clicked, [this, id] {
            Notify(Event{EventKind::Command, id});
        });
        return box;
    }
    case ControlKind::OwnerDrawButton: {
        auto* button = new OwnerDrawButton(this);
        button->setText(ToQString(text));
        QObject::connect(button, &QAbstractButton::clicked, [this, id] {
            Notify(Event{EventKind::Command, id});
        });
        return button;
    }
    case ControlKind::DropDownList: {
        auto* list = new DropDownList((from.style & StyleSorted) != 0, this);
        list->SetSelectionHandler([this, id] { Notify(Event{EventKind::SelectionChange, id}); });
        return list;
    }
    case ControlKind::ListBox: {
        auto* list = new ListBox(from.style, this);
        list->SetSelectionHandler([this, id] { Notify(Event{EventKind::SelectionChange, id}); });
        return list;
    }
    case ControlKind::ListView: {
        auto* list = new ListView(from.style, this);
        list->SetRowChangeHandler([this, id](int row) {
            Notify(Event{EventKind::ItemChange, id, row});
        });
        return list;
    }
    case ControlKind::ScrollBar: {
        auto* bar = new ScrollBar(from.style, this);
        bar->SetRequestHandler([this, id](ScrollRequest request, int where) {
            Event event{EventKind::Scroll, id, where};
            event.scroll = request;
            Notify(event);
        });
        return bar;
    }
    case ControlKind::Icon: {
        auto* icon = new IconControl(this);
        icon->SetPicture(text);
        return icon;
    }
    }
    return new QWidget(this);
}

void Dialog::LayOut() {
    if (!template_)
        return;
    for (const ControlRecord& record : controls_) {
        const ControlTemplate* place = template_->FindControl(static_cast<uint16_t>(record.id));
        if (!place)
            continue;
        QRect rect = MapDialogRect(scale_, place->x, place->y, place->cx, place->cy);
        if (auto* list = dynamic_cast<DropDownList*>(record.widget)) {
            // The template's height is the open list's; the closed box is one line.
            const int closed = list->sizeHint().height();
            list->SetOpenListHeight(rect.height() - closed);
            rect.setHeight(closed);
        }
        record.widget->setGeometry(rect);
    }
}

void Dialog::RestoreTemplateTexts() {
    if (!template_)
        return;
    for (const ControlRecord& record : controls_) {
        if (!KeepsTemplateText(record.kind))
            continue;
        if (const ControlTemplate* place = template_->FindControl(static_cast<uint16_t>(record.id)))
            SetControlText(record.id, place->text ? place->text : u"");
    }
}

void Dialog::ApplyFonts() {
    const QFont font = DialogFont();
    setFont(font);
    for (const ControlRecord& record : controls_) {
        if (record.weight <= 0)
            continue;
        QFont weighted = font;
        weighted.setWeight(static_cast<QFont::Weight>(record.weight));
        record.widget->setFont(weighted);
    }
}

void Dialog::Notify(const Event& event) {
    HandleEvent(event);
}

const Dialog::ControlRecord* Dialog::FindRecord(int id) const {
    for (const ControlRecord& record : controls_)
        if (record.id == id)
            return &record;
    return nullptr;
}

} // namespace kvx
