#include "language/CLangueDlg.h"

#include "language/LanguageIdentifiers.h"
#include "language/LanguageModule.h"
#include "language/LanguagePickerTemplate.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "settings/SettingsStore.h"
#include "toolkit/OwnerDrawButton.h"
#include "toolkit/PngImage.h"
#include "toolkit/QtText.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/TemplateRegistry.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace kvx {

namespace {

constexpr int kBannerWidth = 200;
constexpr int kBannerHeight = 18;
constexpr int kLinePage = 4; // paging moves by 4 entries although 5 are visible
constexpr uint16_t kFallbackLanguage = 1033;

void InvertColours(QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            line[x] ^= 0x00FFFFFFu;
    }
}

} // namespace

DeviceLanguages DeviceLanguages::OfThisComputer() {
    return {[] { return UserDefaultLanguageId(); }, [] { return SystemDefaultLanguageId(); }};
}

CLangueDlg::CLangueDlg(SettingsStore& settings, std::filesystem::path programFolder,
                       DeviceLanguages languages)
    : Dialog(RegisterDialogTemplatesOnce(LanguagePickerTemplates(), CLangueDlg::kTemplate)),
      settings_(settings), programFolder_(std::move(programFolder)),
      languages_(std::move(languages)) {
    for (int k = 0; k < kSlotCount; ++k) {
        if (auto* slot = ControlAs<OwnerDrawButton>(kFirstSlot + k))
            slot->SetItemDrawer([this, k](QPainter& painter, const QRect& item,
                                          const ButtonDrawState&) { DrawSlot(k, painter, item); });
    }
}

bool CLangueDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetCaption(kProgramName);
    ComputeBannerScale();

    entries_ = CollectLanguageEntries(programFolder_);
    for (const LanguageEntry& entry : entries_) {
        const QImage banner =
            ReadPngData(QByteArray::fromRawData(reinterpret_cast<const char*>(entry.banner.data()),
                                                static_cast<qsizetype>(entry.banner.size())));
        banners_.push_back(banner.convertToFormat(QImage::Format_RGB32));
    }

    if (entries_.empty()) {
        ShowMessageBox({std::u16string(kDamagedMessage), std::u16string(kProgramName),
                        MessageIcon::Error, MessageButtons::Ok});
        OnOK();
        return true;
    }
    // A single language is no choice: it is recorded without the user seeing the
    // dialog.
    if (entries_.size() == 1) {
        selection_ = 0;
        OnOK();
        return true;
    }

    const int count = static_cast<int>(entries_.size());
    for (int k = 0; k < std::min(count, kSlotCount); ++k)
        if (QWidget* slot = Control(kFirstSlot + k))
            slot->show();
    if (count > kSlotCount) {
        if (auto* bar = ControlAs<ScrollBar>(kScrollBar)) {
            bar->show();
            bar->SetScrollInfo(count, kSlotCount, 0);
        }
    }

    uint16_t language = languages_.user ? languages_.user() : 0;
    if (language == 0)
        language = languages_.system ? languages_.system() : 0;
    if (language == 0)
        language = kFallbackLanguage;
    selection_ = PreselectedLanguageEntry(entries_, language);
    // The preselected entry shows in the last slot.
    if (selection_ >= kSlotCount) {
        if (auto* bar = ControlAs<ScrollBar>(kScrollBar))
            bar->SetPosition(selection_ - (kSlotCount - 1));
    }
    // The banners are named after their languages from now on.
    RepaintSlots();
    return true;
}

void CLangueDlg::OnOK() {
    if (HasEnded())
        return;
    if (entries_.empty()) {
        settings_.Delete(stored::LanguageModule());
        EndDialog(kIdOk);
        return;
    }
    // Without a selection the dialog can't be dismissed.
    if (selection_ < 0)
        return;
    const std::u16string chosen = entries_[static_cast<size_t>(selection_)].fileName;
    banners_.clear();
    entries_.clear();
    settings_.Write(stored::LanguageModule(), chosen);
    EndDialog(kIdOk);
}

void CLangueDlg::OnCancel() {
    OnOK();
}

void CLangueDlg::OnSize(int, int) {
    ApplyTemplate(kTemplate);
    ComputeBannerScale();
    if (selection_ >= 0)
        ShowSelectedTexts();
    RepaintSlots();
}

bool CLangueDlg::HandleEvent(const Event& event) {
    static const EventTable<CLangueDlg> table{
        OnCommandRange(kFirstSlot, kFirstSlot + kSlotCount, &CLangueDlg::OnSlot),
        OnScroll(kScrollBar, &CLangueDlg::OnVScroll),
    };
    return table.Dispatch(*this, event) || Dialog::HandleEvent(event);
}

std::vector<std::u16string> CLangueDlg::EntryFileNames() const {
    std::vector<std::u16string> names;
    for (const LanguageEntry& entry : entries_)
        names.push_back(entry.fileName);
    return names;
}

int CLangueDlg::TopIndex() const {
    const auto* bar = ControlAs<ScrollBar>(kScrollBar);
    return bar ? bar->Position() : 0;
}

void CLangueDlg::OnSlot(int id) {
    const int index = TopIndex() + (id - kFirstSlot);
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return;
    selection_ = index;
    RepaintSlots();
    ShowSelectedTexts();
}

bool CLangueDlg::PreTranslateKey(const QKeyEvent& key) {
    const int count = static_cast<int>(entries_.size());
    const Qt::KeyboardModifiers plain = key.modifiers() & ~Qt::KeypadModifier;
    // The keys of a list, while the focus is on a banner (or on none).
    const QWidget* focused = focusWidget();
    const bool onBanners =
        !focused || dynamic_cast<const OwnerDrawButton*>(focused) || focused == this;
    if (count == 0 || !onBanners || (plain != Qt::NoModifier && plain != Qt::ShiftModifier))
        return Dialog::PreTranslateKey(key);
    const int current = std::max(selection_, 0);
    int target = -1;
    switch (key.key()) {
    case Qt::Key_Up:
        target = current - 1;
        break;
    case Qt::Key_Down:
        target = current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - kLinePage;
        break;
    case Qt::Key_PageDown:
        target = current + kLinePage;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        target = EntryByFirstLetter(key.text());
        if (target < 0)
            return Dialog::PreTranslateKey(key);
        break;
    }
    SelectEntry(std::clamp(target, 0, count - 1));
    return true;
}

int CLangueDlg::EntryByFirstLetter(const QString& typed) const {
    if (typed.size() != 1 || !typed[0].isLetter())
        return -1;
    const QString letter = typed.toCaseFolded();
    // The next language with that letter after the selected one, round the end,
    // so that pressing the letter again steps through them.
    const int count = static_cast<int>(entries_.size());
    for (int step = 1; step <= count; ++step) {
        const int index = (std::max(selection_, 0) + step) % count;
        const QString name = ToQString(entries_[static_cast<size_t>(index)].name);
        if (name.left(1).toCaseFolded() == letter)
            return index;
    }
    return -1;
}

void CLangueDlg::SelectEntry(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return;
    selection_ = index;
    // The list scrolls, and its bar with it, just far enough to show the entry.
    int top = TopIndex();
    if (index < top)
        top = index;
    else if (index >= top + kSlotCount)
        top = index - (kSlotCount - 1);
    if (auto* bar = ControlAs<ScrollBar>(kScrollBar))
        bar->SetPosition(top);
    RepaintSlots();
    ShowSelectedTexts();
    if (QWidget* slot = Control(kFirstSlot + (index - TopIndex())))
        slot->setFocus(Qt::OtherFocusReason);
}

void CLangueDlg::OnVScroll(const Event& event) {
    auto* bar = ControlAs<ScrollBar>(kScrollBar);
    if (!bar)
        return;
    int position = bar->Position();
    switch (event.scroll) {
    case ScrollRequest::LineUp:
        position -= 1;
        break;
    case ScrollRequest::LineDown:
        position += 1;
        break;
    case ScrollRequest::PageUp:
        position -= kLinePage;
        break;
    case ScrollRequest::PageDown:
        position += kLinePage;
        break;
    case ScrollRequest::ThumbPosition:
        position = event.value;
        break;
    case ScrollRequest::Top:
        position = 0;
        break;
    case ScrollRequest::Bottom:
        position = bar->RangeMaximum();
        break;
    case ScrollRequest::ThumbTrack:
    case ScrollRequest::EndScroll:
        // The list moves when the thumb is released, not while it is dragged.
        return;
    }
    // The bar keeps the position within 0 … count − 5 itself.
    bar->SetPosition(std::clamp(position, 0, bar->RangeMaximum()));
    RepaintSlots();
}

void CLangueDlg::DrawSlot(int k, QPainter& painter, const QRect& item) const {
    painter.fillRect(item, Qt::white);
    const int index = TopIndex() + k;
    if (index < 0 || index >= static_cast<int>(banners_.size()))
        return;

    QImage slot(item.size(), QImage::Format_RGB32);
    slot.fill(Qt::white);
    const QRectF banner = BannerRect();
    {
        QPainter canvas(&slot);
        // The whole bitmap, scaled to fill the slot as far as its shape allows; the
        // factor is seldom whole, so the pixels are smoothed rather than repeated
        // unevenly.
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(banner, banners_[static_cast<size_t>(index)]);
    }
    if (index == selection_) {
        // Inverse colours, except the inner rectangle (4, 3)-(22, 15) of the banner,
        // which keeps the language's badge as it is.
        const QRectF inner(banner.left() + 4 * scale_, banner.top() + 3 * scale_, 18 * scale_,
                           12 * scale_);
        InvertColours(slot, slot.rect());
        InvertColours(slot, inner.toRect());
    }
    painter.drawImage(item.topLeft(), slot);
}

QRectF CLangueDlg::BannerRect() const {
    const QWidget* slot = Control(kFirstSlot);
    const QSizeF area = slot ? QSizeF(slot->size()) : QSizeF(kBannerWidth, kBannerHeight);
    const QSizeF size(kBannerWidth * scale_, kBannerHeight * scale_);
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                  size);
}

void CLangueDlg::RepaintSlots() {
    const int top = TopIndex();
    for (int k = 0; k < kSlotCount; ++k) {
        QWidget* slot = Control(kFirstSlot + k);
        if (!slot)
            continue;
        // A screen reader reads the banner, a picture, by its language's name.
        const int index = top + k;
        const bool listed = index >= 0 && index < static_cast<int>(entries_.size());
        slot->setAccessibleName(listed ? ToQString(entries_[static_cast<size_t>(index)].name)
                                       : QString());
        slot->update();
    }
}

void CLangueDlg::ShowSelectedTexts() {
    if (selection_ < 0 || selection_ >= static_cast<int>(entries_.size()))
        return;
    const LanguageEntry& entry = entries_[static_cast<size_t>(selection_)];
    SetControlText(kHeader, entry.header);
    SetControlText(kFooter, entry.footer);
}

void CLangueDlg::ComputeBannerScale() {
    // The largest factor that keeps the whole banner inside the slot: the slots
    // are wider than 200:18 on every screen, so the height decides in general
    // and the banner fills most of the slot's width.
    const QWidget* slot = Control(kFirstSlot);
    if (!slot || slot->width() <= 0 || slot->height() <= 0) {
        scale_ = 1.0;
        return;
    }
    scale_ = std::min(static_cast<double>(slot->width()) / kBannerWidth,
                      static_cast<double>(slot->height()) / kBannerHeight);
}

} // namespace kvx
