#pragma once

// The version check: downloads the maker's version file as soon as it is shown,
// tells whether a newer version than the running one exists, and then offers two
// buttons that open the links the file gives.

#include "dialogs/VersionCheckTemplates.h"
#include "toolkit/Dialog.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr std::string_view kVersionCheckPath = "/cvf/kvxconverter.cvf";
inline constexpr std::u16string_view kVersionCheckMarker = u"##KVXDivaderar-CheckVersionFile##";

// The version file's address on the maker's server (ServerAddressInForce);
// nothing without a server: there is nothing to check against.
std::optional<std::string> VersionCheckUrl(const std::optional<std::string>& server);

// A link of the version file may be opened: its scheme is http, https or mailto
// (in any letter case). A file: address, a script or a bare name could start
// anything on the desktop.
bool IsOpenableLink(std::u16string_view link);

// What a version file says. The links are empty when the file names no newer
// version or ends before them.
struct VersionCheckFile {
    bool newer = false;
    std::u16string version; // line 2 as it is written
    std::u16string firstLink;
    std::u16string secondLink;
};

// Reads a downloaded version file (8-bit text: UTF-8, or Latin-1 where it isn't
// valid UTF-8), comparing its version with runningVersion. Nothing when the file
// can't be opened.
std::optional<VersionCheckFile> ReadVersionCheckFile(const std::filesystem::path& file,
                                                     std::u16string_view runningVersion);

// The longest leading decimal number of a text (after blanks), 0 without one.
double ReadLeadingDecimal(std::u16string_view text);

class CCheckVersionDlg : public Dialog, public VersionCheckIds {
public:
    static constexpr uint16_t kCheckingText = 5000;
    static constexpr uint16_t kLatestText = 5001;
    static constexpr uint16_t kNewerText = 5002;
    static constexpr uint16_t kFailedText = 5003;

    // Checks at url; without one, the check fails at once.
    explicit CCheckVersionDlg(std::optional<std::string> url);

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& VersionLine() const { return versionLine_; }
    const std::u16string& Status() const { return status_; }
    const std::u16string& FirstLink() const { return firstLink_; }
    const std::u16string& SecondLink() const { return secondLink_; }

private:
    void RunCheck();
    void ShowTexts();
    void ShowLinkButtons();
    void OnFirstLink();
    void OnSecondLink();

    std::optional<std::string> url_;
    std::u16string versionLine_;
    std::u16string status_;
    std::u16string firstLink_;
    std::u16string secondLink_;
};

} // namespace kvx
