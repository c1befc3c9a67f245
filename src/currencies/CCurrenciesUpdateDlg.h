#pragma once

// The rates update dialog: when the rates were last updated, an update on
// request under the wait cursor (run off the window's thread, with the button
// turned into its Cancel, and a failure named by its cause), the switch of the
// automatic update on connection, and a clean-up of every trace the automatic
// update left.

#include "currencies/CurrencyDialogTemplates.h"
#include "currencies/RatesUpdate.h"
#include "platform/MessageBox.h"
#include "toolkit/CToolTipBitmapButton.h"
#include "toolkit/Dialog.h"

#include <QDateTime>
#include <QLocale>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class AutomaticUpdate;
class SettingsStore;

// The pattern with its first "%D%" replaced by the locale's short date and then
// its first "%T%" by the locale's time without seconds, each cut to 32
// characters. Further markers stay as they are.
std::u16string FormatLastUpdateText(const QDateTime& local, std::u16string_view pattern,
                                    const QLocale& locale);
// The same for a time in seconds since 1970, in local time, with the language's
// pattern and the user's locale. Nothing when the time has no calendar date.
std::optional<std::u16string> FormatLastUpdateText(int64_t time);

// The pattern (text 5023) with its first "%D%" replaced by the day of the
// rates, "%S%" by their source, "%E%" by the day of the download and "%T%" by its
// time, days written in `dayFormat` and the time in `timeFormat`, with the
// month names of `locale`.
std::u16string FormatRatesStampText(std::u16string_view pattern, const QDate& ratesDay,
                                    std::u16string_view source, const QDateTime& downloaded,
                                    const QLocale& locale, const QString& dayFormat,
                                    const QString& timeFormat);
// What the dialog says of the stored rates: their day and source and the time of
// their download, in the language's words and date format; the plain time of the
// last update when the store lacks the day or the source of its rates (a store
// of an older version); nothing when no update is on record.
std::optional<std::u16string> DescribeStoredRates(const SettingsStore& settings);

class CCurrenciesUpdateDlg : public Dialog, public RatesUpdateIds {
public:
    // updateRates downloads and stores the rates, or says why it could not. It
    // runs on a worker thread inside a CancellationScope, so it must not touch
    // widgets.
    CCurrenciesUpdateDlg(SettingsStore& settings, AutomaticUpdate& automaticUpdate,
                         std::function<RatesUpdateResult()> updateRates);
    ~CCurrenciesUpdateDlg() override;

    bool OnInitDialog() override;
    void OnSize(int screenWidth, int screenHeight) override;
    bool HandleEvent(const Event& event) override;
    // Switches the automatic update on or off as the check box says.
    void OnOK() override;

    const std::u16string& LastUpdateText() const { return lastUpdateText_; }
    CToolTipBitmapButton& PurgeButton() { return purgeButton_; }

private:
    void OnUpdateNow();
    void OnPurge();
    void ShowMessage(uint16_t textId, MessageIcon icon);

    SettingsStore& settings_;
    AutomaticUpdate& automaticUpdate_;
    std::function<RatesUpdateResult()> updateRates_;
    std::u16string lastUpdateText_;
    CToolTipBitmapButton purgeButton_;
};

} // namespace kvx
