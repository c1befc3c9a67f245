#include "dialogs/CCheckVersionDlg.h"

#include "dialogs/CAboutDlg.h"
#include "dialogs/VersionCheckTemplates.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "toolkit/Cursors.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/TemplateRegistry.h"
#include "toolkit/WaitForWork.h"

#include <QCoreApplication>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kvx {

namespace {

constexpr size_t kLineBytes = 511;

constexpr uint16_t kInitialisationList[] = {CCheckVersionDlg::kVersionLine, 0};
constexpr uint16_t kRelayoutList[] = {CCheckVersionDlg::kFirstLinkButton,
                                      CCheckVersionDlg::kSecondLinkButton,
                                      CCheckVersionDlg::kLinkNote, 0};

// Bytes in Latin-1 where they are not UTF-8: every byte keeps a character.
std::u16string FromEightBit(std::string_view bytes) {
    if (auto text = FromUtf8Strictly(bytes))
        return *std::move(text);
    std::u16string text;
    for (const char byte : bytes)
        text.push_back(static_cast<unsigned char>(byte));
    return text;
}

// One line of at most 511 bytes (a longer line goes on as the next one), without
// its trailing LF and CR characters. False at the end of the file.
bool ReadLine(std::FILE* in, std::u16string& line) {
    std::string bytes;
    int ch = 0;
    while (bytes.size() < kLineBytes && (ch = std::fgetc(in)) != EOF) {
        bytes.push_back(static_cast<char>(ch));
        if (ch == '\n')
            break;
    }
    if (bytes.empty())
        return false;
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    line = FromEightBit(bytes);
    return true;
}

bool OpenWithShell(std::u16string_view target) {
    return RunShellRequest({ShellRequest::Kind::OpenTarget, std::u16string(target)});
}

} // namespace

std::optional<std::string> VersionCheckUrl(const std::optional<std::string>& server) {
    if (!server)
        return std::nullopt;
    return *server + std::string(kVersionCheckPath);
}

bool IsOpenableLink(std::u16string_view link) {
    for (const std::u16string_view scheme : {u"http://", u"https://", u"mailto:"}) {
        if (link.size() > scheme.size() &&
            EqualsIgnoringAsciiCase(link.substr(0, scheme.size()), scheme))
            return true;
    }
    return false;
}

double ReadLeadingDecimal(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    // Only ASCII can belong to a number: the rest of the text is cut at the first
    // other character.
    std::string ascii;
    for (; at < text.size() && text[at] < 0x80; ++at)
        ascii.push_back(static_cast<char>(text[at]));
    const char* first = ascii.c_str();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] =
        std::from_chars(first, ascii.c_str() + ascii.size(), value, std::chars_format::general);
    return error == std::errc() ? value : 0.0;
}

std::optional<VersionCheckFile> ReadVersionCheckFile(const std::filesystem::path& file,
                                                     std::u16string_view runningVersion) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return std::nullopt;
    VersionCheckFile result;
    std::u16string line;
    if (ReadLine(in, line) && EqualsIgnoringAsciiCase(line, kVersionCheckMarker)) {
        if (ReadLine(in, line))
            result.version = line;
        result.newer = ReadLeadingDecimal(result.version) > ReadLeadingDecimal(runningVersion);
        if (result.newer && ReadLine(in, line)) {
            result.firstLink = line;
            if (ReadLine(in, line))
                result.secondLink = line;
        }
    }
    std::fclose(in);
    return result;
}

CCheckVersionDlg::CCheckVersionDlg(std::optional<std::string> url)
    : Dialog(RegisterDialogTemplatesOnce(VersionCheckTemplates(),
                                         CCheckVersionDlg::kPortraitTemplate)),
      url_(std::move(url)) {}

bool CCheckVersionDlg::OnInitDialog() {
    LocaliseWindow(*this, true, kInitialisationList);
    versionLine_ = FillPlaceholder(ControlText(kVersionLine).value_or(u""), kProgramVersion);
    Dialog::OnInitDialog();
    status_ = Language().GetText(kCheckingText);
    ShowTexts();
    RunCheck();
    return true;
}

void CCheckVersionDlg::RunCheck() {
    // The status and the wait cursor are on screen before the download starts.
    DeviceScreen::Instance().repaint();
    ShowWaitCursor();
    DeviceScreen::Instance().repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::optional<VersionCheckFile> file;
    if (url_) {
        if (const auto cacheFile = DownloadWhileWaiting(*url_)) {
            file = ReadVersionCheckFile(*cacheFile, kProgramVersion);
            if (file)
                DeleteFile(*cacheFile);
        }
    }
    RestoreArrowCursor();
    if (!file) {
        status_ = Language().GetText(kFailedText);
        ShowTexts();
        return;
    }
    if (!file->newer) {
        status_ = Language().GetText(kLatestText);
        ShowTexts();
        return;
    }
    status_ = FillPlaceholder(Language().GetText(kNewerText), file->version);
    // A link that may not be opened gets no button.
    firstLink_ = IsOpenableLink(file->firstLink) ? file->firstLink : std::u16string();
    secondLink_ = IsOpenableLink(file->secondLink) ? file->secondLink : std::u16string();
    ShowTexts();
    ShowLinkButtons();
}

void CCheckVersionDlg::ShowTexts() {
    SetControlText(kVersionLine, versionLine_);
    SetControlText(kStatus, status_);
}

// A file that ends before a link gives no button for it.
void CCheckVersionDlg::ShowLinkButtons() {
    if (QWidget* button = Control(kFirstLinkButton); button && !firstLink_.empty())
        button->show();
    if (QWidget* button = Control(kSecondLinkButton); button && !secondLink_.empty())
        button->show();
    if (QWidget* note = Control(kLinkNote); note && !(firstLink_.empty() && secondLink_.empty()))
        note->show();
}

void CCheckVersionDlg::OnSize(int, int) {
    ApplyTemplateForScreen(kPortraitTemplate, kLandscapeTemplate, kSquareTemplate);
    LocaliseWindow(*this, false, kRelayoutList);
    ShowTexts();
}

bool CCheckVersionDlg::HandleEvent(const Event& event) {
    static const EventTable<CCheckVersionDlg> table{
        OnCommand(kFirstLinkButton, &CCheckVersionDlg::OnFirstLink),
        OnCommand(kSecondLinkButton, &CCheckVersionDlg::OnSecondLink),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CCheckVersionDlg::OnFirstLink() {
    OpenWithShell(firstLink_);
}

void CCheckVersionDlg::OnSecondLink() {
    OpenWithShell(secondLink_);
}

} // namespace kvx
