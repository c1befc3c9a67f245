#include "custom/CEditCustomUnitsDlg.h"

#include "custom/CustomDialogTemplates.h"
#include "language/CreateMenuBar.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "toolkit/EditControl.h"
#include "toolkit/QtText.h"
#include "toolkit/TemplateRegistry.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace kvx {

namespace {

constexpr uint16_t kRelayoutList[] = {CEditCustomUnitsDlg::kHelpButton, 0};

MessageAnswer Ask(uint16_t textId, MessageIcon icon, MessageButtons buttons) {
    return ShowMessageBox({Language().GetText(textId),
                           Language().GetText(CEditCustomUnitsDlg::kTitleText), icon, buttons});
}

} // namespace

CEditCustomUnitsDlg::CEditCustomUnitsDlg() : CEditCustomUnitsDlg(UserDocumentsFolder()) {}

CEditCustomUnitsDlg::CEditCustomUnitsDlg(std::optional<std::filesystem::path> documentsFolder,
                                         size_t editableUnits)
    : Dialog(RegisterDialogTemplatesOnce(CustomDialogTemplates(), CEditCustomUnitsDlg::kTemplate)),
      documentsFolder_(std::move(documentsFolder)), editableUnits_(editableUnits) {}

EditControl* CEditCustomUnitsDlg::TextBox() const {
    return ControlAs<EditControl>(kTextBox);
}

bool CEditCustomUnitsDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();
    CreateMenuBar(*this, kMenuBarFromMenuResource, kMenuBar);
    filePath_ = CustomUnitsFilePath(documentsFolder_);

    EditControl* box = TextBox();
    if (!box)
        return true;
    if (const auto content = ReadCustomUnitsFile(filePath_, editableUnits_)) {
        box->SetText(content->text);
        original_ = content->text;
        editable_ = content->complete;
        if (!editable_)
            if (auto* plain = ControlAs<QPlainTextEdit>(kTextBox))
                plain->setReadOnly(true);
    }
    shownAtLoad_ = RawText();
    box->SetModified(false);
    box->SetSelection(0, 0);
    return true;
}

std::u16string CEditCustomUnitsDlg::RawText() const {
    // The raw text, not the plain one: that would turn no-break spaces into
    // spaces and U+2028 into line feeds.
    const auto* plain = ControlAs<QPlainTextEdit>(kTextBox);
    return plain ? ToU16String(plain->document()->toRawText()) : std::u16string();
}

void CEditCustomUnitsDlg::OnSize(int, int) {
    ApplyTemplate(kTemplate);
    LocaliseWindow(*this, false, kRelayoutList);
}

bool CEditCustomUnitsDlg::HandleEvent(const Event& event) {
    static const EventTable<CEditCustomUnitsDlg> table{
        OnCommand(kHelpButton, &CEditCustomUnitsDlg::OnHelp),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CEditCustomUnitsDlg::OnHelp() {
    if (openHelp_)
        openHelp_(u"EditCustomUnits");
}

void CEditCustomUnitsDlg::OnOK() {
    // Only a part of a too large file is in the box: writing it would cut the file.
    if (!editable_) {
        Dialog::OnOK();
        return;
    }
    if (Ask(kSaveQuestionText, MessageIcon::Question, MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return;
    const std::u16string text = MergeEditedText(original_, shownAtLoad_, RawText());
    if (!WriteCustomUnitsFile(filePath_, text)) {
        Ask(kSaveFailedText, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    Dialog::OnOK();
}

void CEditCustomUnitsDlg::OnCancel() {
    const EditControl* box = TextBox();
    if (box && box->IsModified() &&
        Ask(kDiscardQuestionText, MessageIcon::Question, MessageButtons::OkCancel) !=
            MessageAnswer::Ok)
        return;
    Dialog::OnCancel();
}

} // namespace kvx
