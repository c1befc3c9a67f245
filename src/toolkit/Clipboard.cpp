#include "toolkit/Clipboard.h"

#include "toolkit/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kvx {

bool ClipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

std::optional<std::u16string> ReadClipboardText() {
    if (!ClipboardHasText())
        return std::nullopt;
    return ToU16String(QGuiApplication::clipboard()->text());
}

bool WriteClipboardText(std::u16string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setText(ToQString(text));
    return true;
}

} // namespace kvx
