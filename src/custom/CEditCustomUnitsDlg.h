#pragma once

// The editor of the custom units file: one text box showing the whole file, saved
// on OK after a question, dropped on Cancel after a question when it was edited.

#include "custom/CustomDialogTemplates.h"
#include "custom/CustomUnitsFile.h"
#include "toolkit/Dialog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace kvx {

class EditControl;

class CEditCustomUnitsDlg : public Dialog, public CustomUnitsIds {
public:
    static constexpr uint16_t kMenuBar = 3002;

    static constexpr uint16_t kTitleText = 550;
    static constexpr uint16_t kSaveQuestionText = 5012;
    static constexpr uint16_t kSaveFailedText = 5013;
    static constexpr uint16_t kDiscardQuestionText = 5014;

    // The file lies in the user's documents folder.
    CEditCustomUnitsDlg();
    // The file lies in the given folder; none: the file can't be opened or written.
    // A file longer than editableUnits code units is shown in part, read-only.
    explicit CEditCustomUnitsDlg(std::optional<std::filesystem::path> documentsFolder,
                                 size_t editableUnits = kEditableCustomUnits);

    // Opens the help page at an anchor; the grid window hands in the application's.
    using HelpOpener = std::function<void(std::u16string_view anchor)>;
    void SetHelpOpener(HelpOpener opener) { openHelp_ = std::move(opener); }

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;
    void OnOK() override;
    void OnCancel() override;

    const std::filesystem::path& FilePath() const { return filePath_; }
    // False when the file was too large to be edited whole: it is then shown in
    // part, read-only, and never written.
    bool IsEditable() const { return editable_; }

private:
    std::u16string RawText() const;
    void OnHelp();
    EditControl* TextBox() const;

    std::optional<std::filesystem::path> documentsFolder_;
    size_t editableUnits_;
    std::filesystem::path filePath_;
    bool editable_ = true;
    // The file's text as read and the box's raw text right after showing it: a
    // save keeps the file's own characters wherever the user did not edit.
    std::u16string original_;
    std::u16string shownAtLoad_;
    HelpOpener openHelp_;
};

} // namespace kvx
