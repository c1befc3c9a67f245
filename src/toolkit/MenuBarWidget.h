#pragma once

// The menu bar at the bottom of the device screen and the popups it opens. The
// bar shows the top dialog's menu; a popup tells the dialog that it is about to
// open (so the dialog can fill or change it), then opens above the bar, in as
// many columns as its column breaks ask for. Choosing an item closes the menus
// and sends the item's command to the dialog.

#include "toolkit/Accessibility.h"

#include <QFont>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace kvx {

class Dialog;
class Menu;

// A popup describes itself to screen readers as a popup menu whose children are
// its items, with the highlighted one focused.
class MenuPopupPanel : public QWidget, public AccessibleProvider {
public:
    MenuPopupPanel(Menu& menu, const QFont& font, QWidget* layer,
                   std::function<void(MenuPopupPanel&, int position)> onTap);

    Menu& GetMenu() const { return menu_; }
    int ColumnCount() const { return columns_; }
    // The item's rectangle in the panel, empty for a position outside the menu.
    QRect ItemRect(int position) const;
    int ItemAt(QPoint point) const;
    // As a tap on the item.
    void ActivateItem(int position);
    // The item the pointer or the keyboard marks, -1 for none.
    int Highlighted() const { return highlighted_; }
    void SetHighlighted(int position);
    // The next item from the highlighted one in that direction (1 down, -1 up)
    // that can be chosen, round the end of the menu; -1 when there is none.
    int NextChoosable(int direction) const;

    QAccessibleInterface* CreateAccessible() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The press is kept, so that its release comes back here and chooses the item
    // instead of reaching the layer below, which would close the menus.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LayOutItems();

    Menu& menu_;
    std::function<void(MenuPopupPanel&, int)> onTap_;
    std::vector<QRect> rects_;
    std::vector<int> columnEdges_;
    int columns_ = 1;
    int highlighted_ = -1;
    // Where the pointer was when the popup opened: a popup that opens under a
    // resting pointer gets a move event from it, which must not take the
    // highlight from the item the keyboard chose.
    QPoint restingPointer_;
};

class MenuBarWidget : public QWidget, public AccessibleProvider {
public:
    // `layer` is the transparent widget over the whole screen that holds the popups.
    MenuBarWidget(QWidget* parent, QWidget* layer);

    // Shows the dialog's menu bar, or an empty bar.
    void SetDialog(Dialog* dialog);
    Dialog* GetDialog() const { return dialog_; }

    // One per item of the bar; null for a separator.
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    QToolButton* Button(int index) const;

    // As a tap on the bar's button: opens its popup (and returns it) or sends its
    // command (and returns null).
    MenuPopupPanel* OpenPopup(int index);
    // The open popup at a depth (0 for the bar's), or null.
    MenuPopupPanel* OpenPanel(int depth = 0) const;
    void CloseMenus();

    void SetChromeFont(const QFont& font);

    // The keyboard of a desktop menu bar: F10 opens the first popup, Alt with a
    // letter the popup whose text has that access key ("&" before it, else its
    // first letter); while a popup is open, Up and Down move within it, Right
    // and Left open the next popup or a submenu, Enter chooses and Escape closes.
    // True when the key was taken.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    QAccessibleInterface* CreateAccessible() override;

private:
    void Rebuild();
    void OnPanelTap(MenuPopupPanel& panel, int position);
    MenuPopupPanel* ShowPanel(Menu& popup, QRect anchor, bool above);
    int OpenBarIndex() const { return openBarIndex_; }
    // Opens the bar's popup at index + step, passing over the items that open none.
    void OpenNeighbour(int step);
    // Tells screen readers that the panel closes, hides it and lets it go.
    void ClosePanel(MenuPopupPanel* panel);
    int BarIndexForAccessKey(QChar letter) const;

    QWidget* layer_;
    Dialog* dialog_ = nullptr;
    Menu* shownMenu_ = nullptr;
    std::vector<QToolButton*> buttons_;
    std::vector<MenuPopupPanel*> panels_;
    int openBarIndex_ = -1;
    QFont font_;
};

} // namespace kvx
