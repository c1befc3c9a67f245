#include "dialogs/COptionsDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "catalogue/UnitCatalogue.h"
#include "conversion/CConvertDlg.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Registry.h"
#include "settings/HiddenUnits.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/DropDownList.h"
#include "toolkit/ListView.h"
#include "toolkit/Menu.h"
#include "toolkit/MenuBarWidget.h"
#include "toolkit/StaticControl.h"

#include <QFontMetrics>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr int kCurrencies = 0;
constexpr int kLength = 1;
constexpr int kArea = 2;
constexpr int kVolume = 3;
constexpr int kMagnetism = 18; // no units

using Values = std::map<std::u16string, std::u16string>;

// Every value of a section, integers written as digits.
Values ReadSection(const SettingsStore& settings, std::u16string_view section) {
    Values values;
    for (const std::u16string& name : settings.ValueNames(section)) {
        if (name == u"Count") {
            const std::string digits = std::to_string(settings.ReadInt(section, name, -1));
            values[name] = std::u16string(digits.begin(), digits.end());
        } else {
            values[name] = settings.ReadString(section, name);
        }
    }
    return values;
}

std::string Describe(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

class OptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
        for (int i = 0; i < kRubricCount; ++i)
            catalogue_[i].name = u"Rubric " + std::u16string(RubricCode[static_cast<size_t>(i)]);
        AddUnits(kCurrencies, {{u"Euro", 0}, {u"Dollar", 1}});
        // The third unit has the first name: rows and units are in different orders.
        AddUnits(kLength, {{u"Metre", 0}, {u"Inch", 0}, {u"Foot", 0}});
        AddUnits(kArea, {{u"Acre", 0}});
        AddUnits(kVolume, {{u"Litre", 0}, {u"Gallon", 0}});
    }

    void AddUnits(int rubric, std::initializer_list<std::pair<std::u16string_view, int>> units) {
        for (const auto& [name, hidden] : units) {
            UnitDef unit;
            unit.SetName(name);
            unit.SetHidden(hidden);
            catalogue_[rubric].AppendUnit(unit);
        }
    }

    // Runs the dialog with the action inside its loop and returns its result; the
    // dialog is cancelled afterwards unless the action ended it.
    int Run(COptionsDlg& dialog, const std::function<void()>& action) {
        ModalScript script;
        script.Then([&](Dialog&) { action(); });
        return dialog.DoModal();
    }

    static ListView& Units(COptionsDlg& dialog) {
        return *dialog.ControlAs<ListView>(COptionsDlg::kUnitList);
    }
    // The rows as "name:index:checked".
    static std::vector<std::u16string> Rows(COptionsDlg& dialog) {
        std::vector<std::u16string> result;
        const ListView& list = Units(dialog);
        for (int row = 0; row < list.RowCount(); ++row) {
            const std::string index = std::to_string(list.RowData(row));
            result.push_back(list.RowText(row) + u":" + std::u16string(index.begin(), index.end()) +
                             (list.IsRowChecked(row) ? u":on" : u":off"));
        }
        return result;
    }
    static std::vector<int32_t> HiddenFlags(const COptionsDlg& dialog, int rubric) {
        std::vector<int32_t> flags;
        for (const UnitDef& unit : dialog.Rubrics()[static_cast<size_t>(rubric)].units)
            flags.push_back(unit.Hidden());
        return flags;
    }
    // The row whose text is the name.
    static int RowOf(COptionsDlg& dialog, std::u16string_view name) {
        const ListView& list = Units(dialog);
        for (int row = 0; row < list.RowCount(); ++row)
            if (list.RowText(row) == name)
                return row;
        return -1;
    }
    static void PickRubric(COptionsDlg& dialog, int rubric) {
        ASSERT_TRUE(PickEntry(dialog, COptionsDlg::kRubricList, rubric));
    }

    Values Section(int rubric) const {
        return ReadSection(settings_,
                           stored::HiddenUnitsSection(RubricCode[static_cast<size_t>(rubric)]));
    }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    UnitCatalogue catalogue_;
};

TEST_F(OptionsDlgTest, StartsOnTheFirstRubricWithItsUnitsInNameOrder) {
    COptionsDlg dialog(catalogue_, settings_);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.Caption(), u"Hide units");
        EXPECT_EQ(dialog.ControlText(COptionsDlg::kRubricLabel), u"Rubric:");
        EXPECT_EQ(dialog.ControlText(COptionsDlg::kShowAll), u"Show all");
        EXPECT_EQ(dialog.ControlText(COptionsDlg::kHideAll), u"Hide all");
        ASSERT_NE(dialog.MenuBar(), nullptr);
        EXPECT_NE(dialog.MenuBar()->FindCommand(kIdOk), nullptr);
        EXPECT_NE(dialog.MenuBar()->FindCommand(kIdCancel), nullptr);

        const auto& rubricNames = *dialog.ControlAs<DropDownList>(COptionsDlg::kRubricList);
        ASSERT_EQ(rubricNames.EntryCount(), kRubricCount);
        for (int i = 0; i < kRubricCount; ++i)
            EXPECT_EQ(rubricNames.EntryText(i), catalogue_[i].name);
        EXPECT_EQ(rubricNames.SelectedIndex(), 0);
        EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"Dollar:1:off", u"Euro:0:on"}));

        PickRubric(dialog, kLength);
        EXPECT_EQ(Rows(dialog),
                  (std::vector<std::u16string>{u"Foot:2:on", u"Inch:1:on", u"Metre:0:on"}));
    });
}

TEST_F(OptionsDlgTest, ABoxHidesTheUnitOfItsRowAndOtherRowChangesHideNothing) {
    COptionsDlg dialog(catalogue_, settings_);
    Run(dialog, [&] {
        PickRubric(dialog, kLength);
        // "Foot" is the first row but the third unit.
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Foot"));
        EXPECT_EQ(HiddenFlags(dialog, kLength), (std::vector<int32_t>{0, 0, 1}));
        // Selecting rows and moving the focus changes no unit.
        for (int row : {0, 1, 2, -1})
            Units(dialog).SelectRow(row);
        EXPECT_EQ(HiddenFlags(dialog, kLength), (std::vector<int32_t>{0, 0, 1}));
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Foot"));
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Metre"));
        EXPECT_EQ(HiddenFlags(dialog, kLength), (std::vector<int32_t>{1, 0, 0}));
        EXPECT_EQ(HiddenFlags(dialog, kCurrencies), (std::vector<int32_t>{0, 1}));
    });
}

TEST_F(OptionsDlgTest, ButtonsActOnTheShownRubricAndEachRubricKeepsItsEditsAcrossSwitches) {
    COptionsDlg dialog(catalogue_, settings_);
    Run(dialog, [&] {
        PickRubric(dialog, kLength);
        TapControl(dialog, COptionsDlg::kHideAll);
        EXPECT_EQ(Rows(dialog),
                  (std::vector<std::u16string>{u"Foot:2:off", u"Inch:1:off", u"Metre:0:off"}));
        EXPECT_EQ(HiddenFlags(dialog, kLength), (std::vector<int32_t>{1, 1, 1}));

        PickRubric(dialog, kCurrencies);
        TapControl(dialog, COptionsDlg::kShowAll);
        EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"Dollar:1:on", u"Euro:0:on"}));
        PickRubric(dialog, kVolume);
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Gallon"));

        // Refilling the list on each switch leaves every flag as it was.
        const auto before = dialog.Rubrics();
        for (int rubric : {kLength, kVolume, kCurrencies, kArea, kLength})
            PickRubric(dialog, rubric);
        EXPECT_EQ(dialog.Rubrics(), before);
        EXPECT_EQ(Rows(dialog),
                  (std::vector<std::u16string>{u"Foot:2:off", u"Inch:1:off", u"Metre:0:off"}));
        EXPECT_EQ(HiddenFlags(dialog, kCurrencies), (std::vector<int32_t>{0, 0}));
        EXPECT_EQ(HiddenFlags(dialog, kVolume), (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(HiddenFlags(dialog, kArea), (std::vector<int32_t>{0}));
    });
}

TEST_F(OptionsDlgTest, OkReplacesTheListsOfTheChangedRubricsOnlyInUnitOrder) {
    // Old lists: longer than the new one, for a rubric that has no units in
    // memory, and for rubrics the dialog leaves as they were.
    settings_.WriteInt(stored::HiddenUnitsSection(u"LEN"), u"Count", 4);
    settings_.WriteString(stored::HiddenUnitsSection(u"LEN"), u"Item3", u"Yard");
    settings_.WriteInt(stored::HiddenUnitsSection(u"MAG"), u"Count", 1);
    settings_.WriteString(stored::HiddenUnitsSection(u"MAG"), u"Item0", u"Tesla");
    settings_.WriteInt(stored::HiddenUnitsSection(u"ARE"), u"Count", 1);
    settings_.WriteString(stored::HiddenUnitsSection(u"ARE"), u"Item0", u"Acre");

    COptionsDlg dialog(catalogue_, settings_);
    const int result = Run(dialog, [&] {
        PickRubric(dialog, kLength);
        // Cleared in list order: Foot first, Metre last.
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Foot"));
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Metre"));
        // Changed and changed back: as it was, so not written.
        PickRubric(dialog, kVolume);
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Litre"));
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Litre"));
        dialog.SendCommand(kIdOk); // the menu bar's OK
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(Section(kLength),
              (Values{{u"Count", u"2"}, {u"Item0", u"Metre"}, {u"Item1", u"Foot"}}));
    // Untouched here: what another window stored in the meantime stays.
    EXPECT_EQ(Section(kCurrencies), Values{});
    EXPECT_EQ(Section(kArea), (Values{{u"Count", u"1"}, {u"Item0", u"Acre"}}));
    EXPECT_EQ(Section(kVolume), Values{});
    // No units in memory (a build that stopped, a missing file): the stored list
    // stays for the next time the units are there.
    EXPECT_EQ(Section(kMagnetism), (Values{{u"Count", u"1"}, {u"Item0", u"Tesla"}}));
}

// Two windows of the program, each with its own connection to the same store:
// the one opened first and confirmed last must not put back the other's rubric.
TEST_F(OptionsDlgTest, TwoWindowsHidingUnitsOfDifferentRubricsBothKeepTheirChange) {
    Registry otherHive(folder_ / "user.db");
    SettingsStore otherSettings(otherHive);
    COptionsDlg first(catalogue_, otherSettings); // opened before, confirmed after
    COptionsDlg second(catalogue_, settings_);
    Run(second, [&] {
        PickRubric(second, kVolume);
        Units(second).ToggleRowCheck(RowOf(second, u"Gallon"));
        second.SendCommand(kIdOk);
    });
    Run(first, [&] {
        PickRubric(first, kLength);
        Units(first).ToggleRowCheck(RowOf(first, u"Inch"));
        first.SendCommand(kIdOk);
    });
    EXPECT_EQ(Section(kVolume), (Values{{u"Count", u"1"}, {u"Item0", u"Gallon"}}));
    EXPECT_EQ(Section(kLength), (Values{{u"Count", u"1"}, {u"Item0", u"Inch"}}));
    EXPECT_EQ(Section(kCurrencies), Values{});
}

// A store that takes no write (its folder is a file: root is refused too, unlike
// a read-only file): the user is told, and the dialog still ends with OK so that
// its caller rebuilds from what is stored instead of showing the lost choice.
TEST_F(OptionsDlgTest, AFailedSaveIsToldAndStillEndsWithOk) {
    { std::ofstream(folder_ / "not-a-folder") << "x"; }
    Registry brokenHive(folder_ / "not-a-folder" / "user.db");
    SettingsStore brokenSettings(brokenHive);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    COptionsDlg dialog(catalogue_, brokenSettings);
    testing::internal::CaptureStderr();
    const int result = Run(dialog, [&] {
        PickRubric(dialog, kLength);
        Units(dialog).ToggleRowCheck(RowOf(dialog, u"Inch"));
        dialog.SendCommand(kIdOk);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, kIdOk);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, u"Hide units");
    EXPECT_NE(boxes.Shown()[0].text.find(u"could not be saved"), std::u16string::npos);
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Warning);
}

// Nothing to store, nothing to fail: a dialog confirmed without a change shows no box.
TEST_F(OptionsDlgTest, OkWithoutAChangeWritesNothingAndTellsNothing) {
    { std::ofstream(folder_ / "not-a-folder") << "x"; }
    Registry brokenHive(folder_ / "not-a-folder" / "user.db");
    SettingsStore brokenSettings(brokenHive);
    test::MessageBoxScript boxes;
    COptionsDlg dialog(catalogue_, brokenSettings);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(dialog, [&] { dialog.SendCommand(kIdOk); }), kIdOk);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OptionsDlgTest, HideAllThenOkStoresEveryUnitNumberedInUnitOrder) {
    COptionsDlg dialog(catalogue_, settings_);
    Run(dialog, [&] {
        PickRubric(dialog, kLength);
        TapControl(dialog, COptionsDlg::kHideAll);
        PickRubric(dialog, kArea);
        dialog.SendCommand(kIdOk);
    });
    EXPECT_EQ(
        Section(kLength),
        (Values{{u"Count", u"3"}, {u"Item0", u"Metre"}, {u"Item1", u"Inch"}, {u"Item2", u"Foot"}}));
}

TEST_F(OptionsDlgTest, CancelStoresNothing) {
    settings_.WriteInt(stored::HiddenUnitsSection(u"ARE"), u"Count", 1);
    settings_.WriteString(stored::HiddenUnitsSection(u"ARE"), u"Item0", u"Acre");
    COptionsDlg dialog(catalogue_, settings_);
    const int result = Run(dialog, [&] {
        PickRubric(dialog, kLength);
        TapControl(dialog, COptionsDlg::kHideAll);
        dialog.SendCommand(kIdCancel);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(Section(kArea), (Values{{u"Count", u"1"}, {u"Item0", u"Acre"}}));
    for (int rubric : {kCurrencies, kLength, kVolume})
        EXPECT_EQ(Section(rubric), Values{}) << rubric;
    EXPECT_EQ(catalogue_[kLength].UnitAt(0).Hidden(), 0);
}

// Each shape has its layout; every text of every language fits its control after
// each turn, nothing overlaps and everything lies on the screen.
TEST_F(OptionsDlgTest, EveryLayoutHoldsItsTextsInEveryLanguageAndShape) {
    struct Screen {
        QSize size;
        uint16_t layout;
    };
    constexpr uint16_t kPortrait = COptionsDlg::kPortraitTemplate;
    constexpr uint16_t kLandscape = COptionsDlg::kLandscapeTemplate;
    constexpr uint16_t kSquare = COptionsDlg::kSquareTemplate;
    const Screen screens[] = {
        {{480, 640}, kPortrait},   {{640, 480}, kLandscape}, {{480, 480}, kSquare},
        {{240, 320}, kPortrait},   {{320, 240}, kLandscape}, {{240, 240}, kSquare},
        {{1024, 400}, kLandscape}, {{400, 1024}, kPortrait}, {{480, 640}, kPortrait},
    };
    for (const char* language : {"english.so", "french.so", "german.so"}) {
        test::UseLanguageModule(language);
        COptionsDlg dialog(catalogue_, settings_);
        Run(dialog, [&] {
            PickRubric(dialog, kLength);
            for (const Screen& screen : screens) {
                ResizeScreen(screen.size.width(), screen.size.height());
                const std::string where = std::string(language) + " at " +
                                          std::to_string(screen.size.width()) + "x" +
                                          std::to_string(screen.size.height());
                EXPECT_EQ(dialog.TemplateId(), screen.layout) << where;
                for (const auto& [id, text] : {std::pair{COptionsDlg::kRubricLabel, 301},
                                               {COptionsDlg::kHint, 304},
                                               {COptionsDlg::kShowAll, 302},
                                               {COptionsDlg::kHideAll, 303}})
                    EXPECT_EQ(dialog.ControlText(id), Language().GetText(text))
                        << where << " control " << id;
                // The rows and the rubric survive the turn.
                EXPECT_EQ(Units(dialog).RowCount(), 3) << where;

                const std::vector<int> ids = dialog.ControlIds();
                for (size_t i = 0; i < ids.size(); ++i) {
                    const QWidget* control = dialog.Control(ids[i]);
                    EXPECT_TRUE(dialog.rect().contains(control->geometry()))
                        << where << ": control " << ids[i] << " leaves the screen";
                    for (size_t j = i + 1; j < ids.size(); ++j)
                        EXPECT_FALSE(
                            control->geometry().intersects(dialog.Control(ids[j])->geometry()))
                            << where << ": controls " << ids[i] << " and " << ids[j]
                            << " overlap: " << Describe(control->geometry()) << " and "
                            << Describe(dialog.Control(ids[j])->geometry());
                    if (const auto* label = dynamic_cast<const StaticControl*>(control)) {
                        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                             : QFontMetrics(label->font()).height();
                        EXPECT_LE(needed, label->height())
                            << where << ": the text of " << ids[i] << " is cut";
                        if (!label->wordWrap()) {
                            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                                      label->width())
                                << where << ": the text of " << ids[i] << " is cut";
                        }
                    }
                    if (const auto* button = dynamic_cast<const QPushButton*>(control)) {
                        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()),
                                  button->width())
                            << where << ": the text of " << ids[i] << " is cut";
                    }
                }
            }
        });
    }
    test::UseEnglishModule();
}

// Through the grid window: OK rebuilds the catalogue from the stored lists, so a
// newly hidden unit leaves the conversion screen's lists; Cancel rebuilds nothing.
TEST(OptionsThroughTheGridTest, OkRebuildsTheCatalogueAndCancelLeavesItAlone) {
    test::UseEnglishModule();
    ResizeScreen(480, 640);
    for (const int answer : {kIdOk, kIdCancel}) {
        test::TempFolder folder;
        const std::filesystem::path program = folder / "program";
        std::filesystem::create_directories(program);
        test::WriteUtf16File(program / "KVX Divaderar English.dat",
                             u"LEN;Metre;$;$\n"
                             u"LEN;Inch;$/0.0254;$*0.0254\n"
                             u"LEN;Foot;$/0.3048;$*0.3048\n");
        CDivaderarApp app(u"", StartupPaths{program.native() + "/", folder / "user.sqlite",
                                            folder / "local-machine.sqlite"});
        CRubricsDlg grid(app);
        std::vector<std::u16string> listed;
        bool optionsShown = false;
        {
            ModalScript script;
            script.Then([&](Dialog&) {
                MenuPopupPanel* panel = OpenMenuPopup(0);
                ASSERT_NE(panel, nullptr);
                for (int i = 0; i < panel->GetMenu().ItemCount(); ++i)
                    if (panel->GetMenu().CommandAt(i) == CRubricsDlg::kHideUnits)
                        panel->ActivateItem(i);
                grid.SendCommand(CRubricsDlg::kFirstRubricCommand + kLength);
                grid.EndDialog(kIdCancel);
            });
            script.Then([&](Dialog& shown) {
                auto* options = dynamic_cast<COptionsDlg*>(&shown);
                ASSERT_NE(options, nullptr);
                optionsShown = true;
                PickEntry(*options, COptionsDlg::kRubricList, kLength);
                auto& units = *options->ControlAs<ListView>(COptionsDlg::kUnitList);
                for (int row = 0; row < units.RowCount(); ++row)
                    if (units.RowText(row) == u"Foot")
                        units.ToggleRowCheck(row);
                if (answer == kIdCancel) {
                    // Stored behind the dialog's back: only a rebuild would apply it.
                    app.Settings().WriteInt(stored::HiddenUnitsSection(u"LEN"), u"Count", 1);
                    app.Settings().WriteString(stored::HiddenUnitsSection(u"LEN"), u"Item0",
                                               u"Foot");
                }
                options->SendCommand(answer);
            });
            script.Then([&](Dialog& shown) {
                const auto* from = shown.ControlAs<DropDownList>(CConvertDlg::kFromList);
                ASSERT_NE(from, nullptr);
                for (int i = 0; i < from->EntryCount(); ++i)
                    listed.push_back(from->EntryText(i));
                shown.EndDialog(kIdCancel);
            });
            grid.DoModal();
            EXPECT_EQ(script.Unscripted(), 0);
        }
        EXPECT_TRUE(optionsShown);
        if (answer == kIdOk) {
            EXPECT_EQ(listed, (std::vector<std::u16string>{u"Inch", u"Metre"}));
            EXPECT_EQ(grid.Catalogue()[kLength].UnitAt(2).Hidden(), 1);
        } else {
            EXPECT_EQ(listed, (std::vector<std::u16string>{u"Foot", u"Inch", u"Metre"}));
            EXPECT_EQ(grid.Catalogue()[kLength].UnitAt(2).Hidden(), 0);
        }
    }
}

} // namespace
} // namespace kvx
