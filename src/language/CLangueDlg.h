#pragma once

// The language picker of the first start. It lists every language module of the
// program folder, five at a time, each drawn as the module's own banner, with the
// header and footer texts of the selected one; it preselects the language of the
// user (or of the system), and records the chosen module's file name as
// "LanguageDLLName" in section "Settings". It takes no wording from a language
// module of its own: none is in use yet.

#include "language/LanguageEntry.h"
#include "language/LanguagePickerTemplate.h"
#include "toolkit/Dialog.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace kvx {

class SettingsStore;

// Where the picker learns the device's language; tests give their own.
struct DeviceLanguages {
    std::function<uint16_t()> user;
    std::function<uint16_t()> system;

    // The user's locale from the environment, the system's from its locale files.
    static DeviceLanguages OfThisComputer();
};

// The language picker of the first start: one banner per installed language.
class CLangueDlg : public Dialog, public LanguagePickerIds {
public:
    static constexpr int kSlotCount = 5;

    CLangueDlg(SettingsStore& settings, std::filesystem::path programFolder,
               DeviceLanguages languages = DeviceLanguages::OfThisComputer());

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;
    // The keys of a list on the banners: arrows, Page Up and Down, Home, End and
    // a language's first letter select and show the language.
    bool PreTranslateKey(const QKeyEvent& key) override;

    // The file names of the entries in list order; empty once OK released them.
    std::vector<std::u16string> EntryFileNames() const;
    int Selection() const { return selection_; }
    // The entry shown in the first slot.
    int TopIndex() const;
    // Pixels of the banner per pixel of its bitmap: the largest factor at which
    // the banner fits its slot, not a whole number in general.
    double BannerScale() const { return scale_; }
    // Where the banner is drawn in a slot: centred, at the banner scale.
    QRectF BannerRect() const;

private:
    void OnSlot(int id);
    void OnVScroll(const Event& event);
    void SelectEntry(int index);
    int EntryByFirstLetter(const QString& typed) const;
    void DrawSlot(int k, QPainter& painter, const QRect& item) const;
    void RepaintSlots();
    void ShowSelectedTexts();
    void ComputeBannerScale();

    SettingsStore& settings_;
    std::filesystem::path programFolder_;
    DeviceLanguages languages_;
    std::vector<LanguageEntry> entries_;
    std::vector<QImage> banners_; // decoded once, beside the entries
    int selection_ = -1;
    double scale_ = 1.0;
};

} // namespace kvx
