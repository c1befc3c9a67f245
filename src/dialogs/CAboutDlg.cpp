#include "dialogs/CAboutDlg.h"

#include "language/LocaliseWindow.h"
#include "platform/Shell.h"
#include "toolkit/StaticControl.h"
#include "toolkit/TemplateRegistry.h"

namespace kvx {

namespace {

constexpr uint16_t kInitialisationList[] = {AboutIds::kVersionLine, AboutIds::kYearLine, 0};
constexpr uint16_t kRelayoutList[] = {AboutIds::kDescription,
                                      AboutIds::kAuthorLabel,
                                      AboutIds::kCommentsLine,
                                      AboutIds::kThanksLine,
                                      AboutIds::kRatesNote,
                                      AboutIds::kWarrantyNote,
                                      0};

const QColor kLinkColour(0, 0, 238);

bool OpenWithShell(std::u16string_view target) {
    return RunShellRequest({ShellRequest::Kind::OpenTarget, std::u16string(target)});
}

} // namespace

std::u16string FillPlaceholder(std::u16string_view format, std::u16string_view value) {
    std::u16string filled(format);
    const size_t at = filled.find(u"%s");
    if (at != std::u16string::npos)
        filled.replace(at, 2, value);
    return filled;
}

CAboutDlg::CAboutDlg() : Dialog(RegisterDialogTemplatesOnce(AboutTemplates(), kPortraitTemplate)) {
    // The links keep their colour through every re-layout, which only resets texts.
    for (int link : {kAuthorLink, kWebLink})
        if (auto* label = ControlAs<StaticControl>(link))
            label->SetTextColour(kLinkColour);
}

bool CAboutDlg::OnInitDialog() {
    LocaliseWindow(*this, true, kInitialisationList);
    versionLine_ = FillPlaceholder(ControlText(kVersionLine).value_or(u""), kProgramVersion);
    yearLine_ = FillPlaceholder(ControlText(kYearLine).value_or(u""), kProgramYear);
    Dialog::OnInitDialog();
    return true;
}

void CAboutDlg::OnSize(int, int) {
    ApplyTemplateForScreen(kPortraitTemplate, kLandscapeTemplate, kSquareTemplate);
    SetControlText(kVersionLine, versionLine_);
    SetControlText(kYearLine, yearLine_);
    SetControlText(kAuthorLink, kAuthorAddress);
    SetControlText(kWebLink, kWebAddress);
    LocaliseWindow(*this, false, kRelayoutList);
}

bool CAboutDlg::HandleEvent(const Event& event) {
    static const EventTable<CAboutDlg> table{
        OnTap(kAuthorLink, &CAboutDlg::OnTapAuthor),
        OnTap(kWebLink, &CAboutDlg::OnTapWeb),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CAboutDlg::OnTapAuthor() {
    OpenWithShell(u"mailto:" + ControlText(kAuthorLink).value_or(u""));
}

void CAboutDlg::OnTapWeb() {
    OpenWithShell(ControlText(kWebLink).value_or(u""));
}

} // namespace kvx
