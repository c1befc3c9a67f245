#pragma once

// The grid window's find field: a line of text over the grid and, below it, the
// units of every rubric that the text finds ("Foot (ft) — Length"). The arrows
// move in the list, Enter or a click opens the conversion screen of the unit's
// rubric with the unit as the source, Escape closes the field. A whole request
// ("12 ft in m") shows its result in its row and opens the screen with the entry
// and both units chosen; Ctrl+C copies the result. One across two rubrics shows
// why in the list instead.

#include "conversion/CConvertDlg.h"
#include "session/ConversionSession.h"
#include "session/UnitFinder.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QListWidget;

namespace kvx {

class UnitCatalogue;

class UnitFindField : public QWidget {
public:
    using Opener = std::function<void(int rubricIndex, const ConversionPreset& preset)>;

    // `mismatchText` is the language's text for a request across two rubrics.
    UnitFindField(QWidget& parent, const ConversionSession& session, Opener open);

    // Shows the field with that text, over the whole of the parent. The entry of
    // a quantity is written with `decimalSign`, the key of the language's keypad.
    void Open(const QString& text, std::u16string mismatchText, char16_t decimalSign = u'.');
    void Close();
    bool IsOpen() const { return isVisible(); }
    // Runs what Enter does.
    void Activate();

    QLineEdit& Line() const { return *line_; }
    QListWidget& List() const { return *list_; }
    // Lays the field over the parent again, e.g. after the window changed size.
    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    int RowsThatFit() const;
    // The result of the typed request to the clipboard; false when there is none.
    bool CopyResult() const;

    const ConversionSession& session_;
    const UnitCatalogue& catalogue_;
    // Indexed at each opening: the catalogue may have been rebuilt since.
    std::optional<UnitNames> names_;
    Opener open_;
    std::u16string mismatchText_;
    char16_t decimalSign_ = u'.';
    QLineEdit* line_;
    QListWidget* list_;
};

} // namespace kvx
