#pragma once

// The about box: the program's version and year, texts of the language module, and
// the author's e-mail address and the maker's web site in blue, each of which opens
// the mail program or the browser when tapped.

#include "dialogs/AboutTemplates.h"
#include "platform/ProgramInfo.h"
#include "toolkit/Dialog.h"

#include <string>
#include <string_view>

namespace kvx {

inline constexpr std::u16string_view kProgramYear = u"2012";
inline constexpr std::u16string_view kAuthorAddress = u"author@tervaluna.example";
inline constexpr std::u16string_view kWebAddress = u"http://www.tervaluna.example/";

class CAboutDlg : public Dialog, public AboutIds {
public:
    CAboutDlg();

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& VersionLine() const { return versionLine_; }
    const std::u16string& YearLine() const { return yearLine_; }

private:
    void OnTapAuthor();
    void OnTapWeb();

    std::u16string versionLine_;
    std::u16string yearLine_;
};

// The first "%s" of a text replaced by the value, literally; a text without one is
// returned as it is.
std::u16string FillPlaceholder(std::u16string_view format, std::u16string_view value);

} // namespace kvx
