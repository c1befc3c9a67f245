#include "currencies/CCurrenciesUpdateDlg.h"

#include "currencies/AutomaticUpdate.h"
#include "currencies/CheckBoxLabel.h"
#include "currencies/CurrencyDialogTemplates.h"
#include "currencies/RatesLine.h"
#include "currencies/RatesUpdate.h"
#include "currencies/SourceOutcomeText.h"
#include "language/LanguageLocale.h"
#include "language/LanguageModule.h"
#include "language/LocaliseWindow.h"
#include "platform/ProgramInfo.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "toolkit/CheckBox.h"
#include "toolkit/Cursors.h"
#include "toolkit/QtText.h"
#include "toolkit/TemplateRegistry.h"
#include "toolkit/WaitForWork.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>

namespace kvx {

namespace {

constexpr uint16_t kLastUpdatePattern = 5008;
constexpr uint16_t kNeverUpdatedText = 5009;
constexpr uint16_t kPurgeToolTipText = 356;
constexpr uint16_t kCancelText = 5050;
constexpr uint16_t kUpdatedText = 5007;
constexpr uint16_t kPurgeQuestion = 5010;
constexpr uint16_t kRatesStampPattern = 5023;
constexpr uint16_t kEcbName = 5024;
constexpr uint16_t kTimeFormat = 5026;
constexpr size_t kDateTimeWidth = 32;

constexpr uint16_t kRelayoutList[] = {
    CCurrenciesUpdateDlg::kExplanation,   CCurrenciesUpdateDlg::kAutoUpdateNote,
    CCurrenciesUpdateDlg::kPurgeNote,     CCurrenciesUpdateDlg::kUpdateNow,
    CCurrenciesUpdateDlg::kAutoUpdateBox, 0};

void ReplaceFirst(std::u16string& text, std::u16string_view marker, std::u16string_view by) {
    const size_t at = text.find(marker);
    if (at != std::u16string::npos)
        text.replace(at, marker.size(), by);
}

std::u16string CutTo(const QString& text, size_t width) {
    std::u16string cut = ToU16String(text);
    if (cut.size() > width)
        cut.resize(width);
    return cut;
}

// The locale's short time format without its seconds (and their fraction), with
// the separator before them: "HH:mm:ss" gives "HH:mm", "h:mm:ss AP" "h:mm AP".
QString TimeFormatWithoutSeconds(const QLocale& locale) {
    static const QRegularExpression seconds(QStringLiteral("[^HhmAaPpt ]?s{1,2}(\\.z{1,3})?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
}

// One line per source: its rates and their day, or why it failed.
std::u16string DescribeOutcomes(const std::vector<SourceOutcome>& outcomes) {
    const auto text = [](uint16_t id) { return Language().GetText(id); };
    const auto day = [](const std::string& isoDay) {
        const QDate date = QDate::fromString(QString::fromStdString(isoDay), Qt::ISODate);
        return ToU16String(
            LanguageLocale().toString(date, ToQString(Language().GetText(kRatesDayFormatText))));
    };
    std::u16string lines;
    for (const SourceOutcome& outcome : outcomes) {
        if (!lines.empty())
            lines += u"\n";
        lines += DescribeSourceOutcome(outcome, text, day);
    }
    return lines;
}

} // namespace

std::u16string FormatLastUpdateText(const QDateTime& local, std::u16string_view pattern,
                                    const QLocale& locale) {
    std::u16string text(pattern);
    ReplaceFirst(text, u"%D%",
                 CutTo(locale.toString(local.date(), QLocale::ShortFormat), kDateTimeWidth));
    ReplaceFirst(
        text, u"%T%",
        CutTo(locale.toString(local.time(), TimeFormatWithoutSeconds(locale)), kDateTimeWidth));
    return text;
}

std::optional<std::u16string> FormatLastUpdateText(int64_t time) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
    if (!local.isValid() || !local.date().isValid())
        return std::nullopt;
    return FormatLastUpdateText(local, Language().GetText(kLastUpdatePattern), QLocale());
}

std::u16string FormatRatesStampText(std::u16string_view pattern, const QDate& ratesDay,
                                    std::u16string_view source, const QDateTime& downloaded,
                                    const QLocale& locale, const QString& dayFormat,
                                    const QString& timeFormat) {
    std::u16string text(pattern);
    ReplaceFirst(text, u"%D%", CutTo(locale.toString(ratesDay, dayFormat), kDateTimeWidth));
    ReplaceFirst(text, u"%S%", source);
    ReplaceFirst(text, u"%E%",
                 CutTo(locale.toString(downloaded.date(), dayFormat), kDateTimeWidth));
    ReplaceFirst(text, u"%T%",
                 CutTo(locale.toString(downloaded.time(), timeFormat), kDateTimeWidth));
    return text;
}

std::optional<std::u16string> DescribeStoredRates(const SettingsStore& settings) {
    const auto last = ReadLastCurrencyUpdate(settings);
    if (!last)
        return std::nullopt;
    const std::string day = ToUtf8(settings.Read(stored::RatesDate()));
    const std::string source = ToUtf8(settings.Read(stored::RatesSource()));
    const QDateTime downloaded = QDateTime::fromSecsSinceEpoch(*last, Qt::LocalTime);
    const QDate ratesDay = QDate::fromString(QString::fromStdString(day), Qt::ISODate);
    if (!IsIsoDate(day) || source.empty() || !ratesDay.isValid() || !downloaded.isValid() ||
        !downloaded.date().isValid())
        return FormatLastUpdateText(*last);
    const std::u16string sourceName =
        source == kEcbSource ? Language().GetText(kEcbName) : FromUtf8(source);
    return FormatRatesStampText(Language().GetText(kRatesStampPattern), ratesDay, sourceName,
                                downloaded, LanguageLocale(),
                                ToQString(Language().GetText(kRatesDayFormatText)),
                                ToQString(Language().GetText(kTimeFormat)));
}

CCurrenciesUpdateDlg::CCurrenciesUpdateDlg(SettingsStore& settings,
                                           AutomaticUpdate& automaticUpdate,
                                           std::function<RatesUpdateResult()> updateRates)
    : Dialog(RegisterDialogTemplatesOnce(CurrencyDialogTemplates(),
                                         CCurrenciesUpdateDlg::kPortraitTemplate)),
      settings_(settings), automaticUpdate_(automaticUpdate), updateRates_(std::move(updateRates)) {
}

CCurrenciesUpdateDlg::~CCurrenciesUpdateDlg() = default;

bool CCurrenciesUpdateDlg::OnInitDialog() {
    LocaliseWindow(*this, true, nullptr);
    Dialog::OnInitDialog();

    // A stored time that is no record of an update, or has no calendar date,
    // counts as no update at all.
    const std::optional<std::u16string> text = DescribeStoredRates(settings_);
    lastUpdateText_ = text ? *text : Language().GetText(kNeverUpdatedText);

    if (auto* box = ControlAs<CheckBox>(kAutoUpdateBox))
        box->setChecked(automaticUpdate_.IsEnabled());
    purgeButton_.Bind(kPurgeButton, *this);
    purgeButton_.SetToolTipText(Language().GetText(kPurgeToolTipText));
    // The first layout ran before the text existed.
    SetControlText(kLastUpdate, lastUpdateText_);
    return true;
}

void CCurrenciesUpdateDlg::OnSize(int, int) {
    ApplyTemplateForScreen(kPortraitTemplate, kLandscapeTemplate, kSquareTemplate);
    LocaliseWindow(*this, false, kRelayoutList);
    if (auto* box = ControlAs<CheckBox>(kAutoUpdateBox))
        WrapCheckBoxLabel(*box);
    SetControlText(kLastUpdate, lastUpdateText_);
}

bool CCurrenciesUpdateDlg::HandleEvent(const Event& event) {
    static const EventTable<CCurrenciesUpdateDlg> table{
        OnCommand(kUpdateNow, &CCurrenciesUpdateDlg::OnUpdateNow),
        OnCommand(kPurgeButton, &CCurrenciesUpdateDlg::OnPurge),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

void CCurrenciesUpdateDlg::ShowMessage(uint16_t textId, MessageIcon icon) {
    ShowMessageBox(
        {Language().GetText(textId), std::u16string(kProgramName), icon, MessageButtons::Ok});
}

void CCurrenciesUpdateDlg::OnUpdateNow() {
    // The button turns into the wait's Cancel; everything else ignores the user.
    const std::u16string label = ControlText(kUpdateNow).value_or(u"");
    SetControlText(kUpdateNow, Language().GetText(kCancelText));
    ShowWaitCursor();
    RatesUpdateResult updated = Failed(RatesUpdateFailure::Other);
    // The whole update, the store's writes included, runs off the window's
    // thread: another program holding the store makes the wait longer, never
    // the window frozen, and Cancel ends that wait too. The result, with its
    // cause, comes back from that thread.
    const bool cancelled = RunWhileWaiting(
        [&](std::stop_token) {
            if (updateRates_)
                updated = updateRates_();
        },
        Control(kUpdateNow));
    RestoreArrowCursor();
    SetControlText(kUpdateNow, label);
    if (!updated && !cancelled && IsPartialUpdate(updated.sources)) {
        // The sources that answered were stored: say which, and why the others were not.
        if (const auto text = DescribeStoredRates(settings_))
            lastUpdateText_ = *text;
        SetControlText(kLastUpdate, lastUpdateText_);
        ShowMessageBox({DescribeOutcomes(updated.sources), std::u16string(kProgramName),
                        MessageIcon::Warning, MessageButtons::Ok});
        return;
    }
    if (!updated) {
        // Given up: nothing was stored, and the user knows why.
        if (!cancelled && updated.GetCause() != RatesUpdateFailure::Cancelled)
            ShowMessage(DescribeRatesUpdateFailure(updated.GetCause()).textId, MessageIcon::Error);
        return;
    }
    if (const auto text = DescribeStoredRates(settings_))
        lastUpdateText_ = *text;
    SetControlText(kLastUpdate, lastUpdateText_);
    ShowMessage(kUpdatedText, MessageIcon::Information);
}

void CCurrenciesUpdateDlg::OnPurge() {
    const MessageRequest question{Language().GetText(kPurgeQuestion), std::u16string(kProgramName),
                                  MessageIcon::Question, MessageButtons::YesNo};
    if (ShowMessageBox(question) != MessageAnswer::Yes)
        return;
    automaticUpdate_.Purge();
}

void CCurrenciesUpdateDlg::OnOK() {
    const auto* box = ControlAs<CheckBox>(kAutoUpdateBox);
    automaticUpdate_.SetEnabled(box && box->isChecked());
    Dialog::OnOK();
}

} // namespace kvx
