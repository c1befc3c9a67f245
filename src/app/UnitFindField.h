#pragma once

// The grid window's find field: a line of text over the grid and, below it, the
// units of every rubric that the text finds ("Foot (ft) — Length"). The arrows
// move in the list, Enter or a click opens the conversion screen of the unit's
// rubric with the unit as the source, Escape closes the field. A whole request
// ("12 ft in m") shows its result in its row and opens the screen with the entry
// and both units chosen; Ctrl+C copies the result. One across two rubrics shows
// why in the list instead.
//
// Opened empty, the list holds what the user converts often: the favourite pairs,
// then the recent conversions. Enter opens a row's pair (with its entry), Delete
// removes the row, Alt+Up and Alt+Down move a favourite.

#include "conversion/CConvertDlg.h"
#include "history/ConversionMemory.h"
#include "session/ConversionSession.h"
#include "session/UnitFinder.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace kvx {

class UnitCatalogue;

// The rows of the empty field and what the keys do to them.
struct RememberedRows {
    std::function<std::vector<RememberedRow>()> list;
    std::function<void(const RememberedRow&)> remove;
    // A favourite moved to the place of the one listed above or below it (a
    // favourite whose units are hidden is not listed and keeps its place).
    std::function<void(const RememberedRow& row, const RememberedRow& to)> move;
    // What a screen reader hears before a favourite's row.
    std::u16string favouriteName;
};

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
    void SetRememberedRows(RememberedRows rows) { rememberedRows_ = std::move(rows); }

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
    void ListRemembered();
    // Delete, Alt+Up and Alt+Down on a row of the empty field; false for any
    // other key.
    bool EditRemembered(const QKeyEvent& key);
    const RememberedRow* CurrentRemembered() const;

    const ConversionSession& session_;
    const UnitCatalogue& catalogue_;
    // Indexed at each opening: the catalogue may have been rebuilt since.
    std::optional<UnitNames> names_;
    Opener open_;
    std::u16string mismatchText_;
    char16_t decimalSign_ = u'.';
    QLineEdit* line_;
    QListWidget* list_;
    RememberedRows rememberedRows_;
    std::vector<RememberedRow> remembered_;
};

} // namespace kvx
