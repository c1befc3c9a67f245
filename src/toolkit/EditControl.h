#pragma once

// Edit controls, one line or several. Characters from an on-screen keypad and
// pastes arrive exactly as if the user had typed them: at the caret, replacing
// the selection; a backspace (character 8) removes the selection or else the
// character before the caret. The modified flag is set by such edits and cleared
// when the program sets the text.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx {

class EditControl {
public:
    virtual ~EditControl() = default;

    virtual std::u16string Text16() const = 0;
    virtual void SetText(std::u16string_view text) = 0;

    virtual void TypeCharacter(char16_t character) = 0;
    virtual void Paste() = 0;

    virtual int CaretPosition() const = 0;
    // Selects from start to end (code units); start = end places the caret.
    virtual void SetSelection(int start, int end) = 0;
    virtual int SelectionStart() const = 0;
    virtual int SelectionEnd() const = 0;

    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;

    // Called after every change of the text, by the user or by the program.
    void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

protected:
    void NotifyChange() {
        if (onChange_)
            onChange_();
    }

private:
    std::function<void()> onChange_;
};

class LineEdit : public QLineEdit, public EditControl {
public:
    LineEdit(uint32_t style, QWidget* parent);

    std::u16string Text16() const override;
    void SetText(std::u16string_view text) override;
    void TypeCharacter(char16_t character) override;
    void Paste() override;
    int CaretPosition() const override { return cursorPosition(); }
    void SetSelection(int start, int end) override;
    int SelectionStart() const override;
    int SelectionEnd() const override;
    bool IsModified() const override { return QLineEdit::isModified(); }
    void SetModified(bool modified) override { setModified(modified); }
};

class MultiLineEdit : public QPlainTextEdit, public EditControl {
public:
    MultiLineEdit(uint32_t style, QWidget* parent);

    std::u16string Text16() const override;
    void SetText(std::u16string_view text) override;
    void TypeCharacter(char16_t character) override;
    void Paste() override;
    int CaretPosition() const override;
    void SetSelection(int start, int end) override;
    int SelectionStart() const override;
    int SelectionEnd() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;
};

} // namespace kvx
