#pragma once

// The base of every dialog of the program. A dialog is made from its template,
// runs modally on the device screen (stacked over the dialog that opened it, in a
// loop of its own until it ends) and reaches its controls by id. Initialisation,
// OK, Cancel and size changes are overridable operations; every other event goes
// through HandleEvent, which a dialog answers from its event table:
//
//     bool CMyDlg::HandleEvent(const Event& event) {
//         static const EventTable<CMyDlg> table{
//             OnCommand(1054, &CMyDlg::OnSwap),
//             OnCommandRange(1010, 1025, &CMyDlg::OnKey),
//         };
//         return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
//     }

#include "toolkit/DialogLayout.h"
#include "toolkit/DialogTemplate.h"
#include "toolkit/EventTable.h"
#include "toolkit/WindowTimers.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;
class QKeyEvent;

namespace kvx {

class Menu;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Dialog : public QWidget {
public:
    explicit Dialog(uint16_t templateId);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Shows the dialog on the device screen and returns the result it ended with.
    int DoModal();
    void EndDialog(int result);
    bool IsRunning() const { return running_; }
    bool HasEnded() const { return ended_; }

    // The dialog's initialisation; this base makes the dialog full-screen, which
    // delivers its first size change. Returns true; a dialog that set the focus
    // itself returns false, else the first control that takes the focus gets it.
    virtual bool OnInitDialog();
    virtual void OnOK();     // ends with kIdOk
    virtual void OnCancel(); // ends with kIdCancel
    // The screen's size changed (the device turned), or the dialog became full-screen.
    virtual void OnSize(int screenWidth, int screenHeight);
    // Every other event; this base sends the commands kIdOk and kIdCancel to OnOK
    // and OnCancel.
    virtual bool HandleEvent(const Event& event);
    // A key pressed anywhere in the dialog, before the control with the focus gets
    // it; true when the dialog took it. This base answers Escape with the Cancel
    // command, as a desktop dialog does, unless Escape is switched off.
    virtual bool PreTranslateKey(const QKeyEvent& key);
    // The main window switches Escape off: its Cancel would end the program.
    void SetEscapeCancels(bool cancels) { escapeCancels_ = cancels; }
    bool EscapeCancels() const { return escapeCancels_; }

    // The template the controls are laid out from. Re-laying out moves and sizes
    // every control to the new template's rectangles and puts the template's texts
    // back on statics and buttons; edits and lists keep their content. False for an
    // unknown template.
    uint16_t TemplateId() const { return templateId_; }
    // The template of TemplateId(); null when no table held it.
    const DialogTemplate* CurrentTemplate() const { return template_; }
    bool ApplyTemplate(uint16_t templateId);
    // Picks the template by the screen's shape and applies it; returns its id.
    uint16_t ApplyTemplateForScreen(uint16_t portrait, uint16_t landscape, uint16_t square);

    std::u16string Caption() const { return caption_; }
    void SetCaption(std::u16string_view caption);
    // The title bar's OK button, shown for dialogs; the main window hides it.
    void SetDoneButtonVisible(bool visible);
    bool IsDoneButtonVisible() const { return doneButtonVisible_; }

    // Null when the dialog has no control with that id.
    QWidget* Control(int id) const;
    template <class T> T* ControlAs(int id) const { return dynamic_cast<T*>(Control(id)); }
    // The control's text; nothing when the control doesn't exist.
    std::optional<std::u16string> ControlText(int id) const;
    bool SetControlText(int id, std::u16string_view text);
    // The control's font: the dialog's, with another weight (700 for bold). It
    // follows the dialog's font through every change of scale.
    bool SetControlFontWeight(int id, int weight);
    std::vector<int> ControlIds() const;

    Menu* MenuBar() const { return menuBar_.get(); }
    void SetMenuBar(std::unique_ptr<Menu> menu);

    // As if a button with that id was pressed or a menu item chosen.
    void SendCommand(int id);
    // Handled later, from the dialog's loop.
    void PostEvent(const Event& event);
    void SetTimer(int id, int milliseconds) { timers_.Set(id, milliseconds); }
    void KillTimer(int id) { timers_.Kill(id); }
    const WindowTimers& Timers() const { return timers_; }

    const DialogScale& Scale() const { return scale_; }
    // The font of the dialog at its current scale.
    QFont DialogFont() const;
    // The screen (the device window's client area) and this dialog's area of it.
    QSize ScreenSize() const { return screen_; }

    // Called by the device screen when the dialog is shown and at every size change.
    void ApplyScreen(QSize screen, QSize area);

private:
    struct ControlRecord {
        int id;
        ControlKind kind;
        uint32_t style;
        QWidget* widget;
        int weight;
    };

    void ApplyScreen(QSize screen, QSize area, bool deliverSize);
    void FocusFirstControl();
    void CreateControls(const DialogTemplate& from);
    QWidget* CreateControl(const ControlTemplate& from);
    void LayOut();
    void RestoreTemplateTexts();
    void ApplyFonts();
    void Notify(const Event& event);
    const ControlRecord* FindRecord(int id) const;

    uint16_t templateId_;
    const DialogTemplate* template_ = nullptr;
    std::u16string caption_;
    bool doneButtonVisible_ = true;
    bool escapeCancels_ = true;
    std::vector<ControlRecord> controls_;
    std::unique_ptr<Menu> menuBar_;
    WindowTimers timers_;
    DialogScale scale_;
    QSize screen_;
    QSize area_;
    bool running_ = false;
    bool ended_ = false;
    bool fullScreen_ = false;
    int result_ = 0;
    int runs_ = 0;
    QEventLoop* loop_ = nullptr;
};

// Called from inside each modal loop as soon as it runs (tests script dialogs so);
// returns the hook installed before.
using ModalHook = std::function<void(Dialog&)>;
ModalHook SetModalHook(ModalHook hook);

} // namespace kvx
