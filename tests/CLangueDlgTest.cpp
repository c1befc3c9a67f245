#include "language/CLangueDlg.h"

#include "demo/UiDriver.h"
#include "language/LanguageModule.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/DeviceScreen.h"
#include "toolkit/ScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kvx {
namespace {

const std::filesystem::path kFixtures = KVX_FIRSTSTART_FIXTURE_DIR;

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "kvx-language-picker-tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The fixture modules sorted by their names (text 1).
const std::vector<std::string> kAllByName{"de_de", "en_us", "en_gb", "es_es",
                                          "fr_fr", "fr_ca", "it_it", "nl_nl"};

std::vector<std::u16string> FileNames(const std::vector<std::string>& stems) {
    std::vector<std::u16string> names;
    for (const std::string& stem : stems)
        names.push_back(FromUtf8(stem + ".so"));
    return names;
}

class CLangueDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ResizeScreen(480, 640); }

    void AddModules(const std::vector<std::string>& stems) {
        for (const std::string& stem : stems)
            std::filesystem::copy_file(kFixtures / (stem + ".so"), program / (stem + ".so"));
    }
    std::optional<std::u16string> Recorded() const {
        const std::u16string value = settings.ReadString(u"Settings", u"LanguageDLLName", u"?");
        return value == u"?" ? std::nullopt : std::optional(value);
    }
    // Runs the picker with the device's languages; `whileOpen` acts on it while it
    // is shown. Returns whether it was shown at all.
    bool RunPicker(uint16_t userLanguage, uint16_t systemLanguage,
                   std::function<void(CLangueDlg&)> whileOpen) {
        CLangueDlg picker(settings, program.Path(),
                          DeviceLanguages{[userLanguage] { return userLanguage; },
                                          [systemLanguage] { return systemLanguage; }});
        bool shown = false;
        ModalScript script;
        script.Then([&](Dialog&) {
            shown = true;
            if (whileOpen)
                whileOpen(picker);
        });
        picker.DoModal();
        return shown;
    }

    test::TempFolder program;
    test::TempFolder user;
    Registry hive{user / "user.sqlite"};
    SettingsStore settings{hive};
};

bool IsShown(const Dialog& dialog, int id) {
    const QWidget* widget = dialog.Control(id);
    return widget && !widget->isHidden();
}

TEST_F(CLangueDlgTest, PreselectsTheDevicesLanguageThenItsPrimaryLanguageThenEnglish) {
    struct Case {
        uint16_t user;
        uint16_t system;
        std::vector<std::string> modules;
        std::optional<std::string> preselected;
    };
    const Case cases[] = {
        {1036, 0, {"en_us", "fr_fr", "fr_ca"}, "fr_fr"},
        {2060, 0, {"en_us", "fr_fr"}, "fr_fr"},
        {1031, 0, {"fr_fr", "en_gb"}, "en_gb"},
        {1031, 0, {"fr_fr", "it_it"}, std::nullopt},
        // Without a user language the system's counts, and without either 1033.
        {0, 3084, {"en_us", "fr_fr", "fr_ca"}, "fr_ca"},
        {0, 0, {"fr_fr", "en_gb", "en_us"}, "en_us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + std::to_string(c.system) + " " + c.modules[0] +
                     "...");
        std::filesystem::remove_all(program.Path());
        std::filesystem::create_directories(program.Path());
        AddModules(c.modules);
        std::optional<std::u16string> selected;
        const bool shown = RunPicker(c.user, c.system, [&](CLangueDlg& picker) {
            if (picker.Selection() >= 0)
                selected = picker.EntryFileNames().at(picker.Selection());
            EXPECT_EQ(picker.Caption(), u"KVX Divaderar");
            for (int k = 0; k < CLangueDlg::kSlotCount; ++k)
                EXPECT_EQ(IsShown(picker, CLangueDlg::kFirstSlot + k),
                          k < static_cast<int>(c.modules.size()));
            EXPECT_FALSE(IsShown(picker, CLangueDlg::kScrollBar));
            // The texts of the preselected language wait for a tap or a re-layout.
            EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader), u"");
            EXPECT_EQ(picker.ControlText(CLangueDlg::kFooter), u"");
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(selected,
                  c.preselected ? std::optional(FromUtf8(*c.preselected + ".so")) : std::nullopt);
    }
}

TEST_F(CLangueDlgTest, WithoutASelectionOkAndCancelDoNothingUntilAnEntryIsTapped) {
    AddModules({"fr_fr", "it_it"});
    RunPicker(1031, 0, [&](CLangueDlg& picker) {
        picker.SendCommand(kIdOk);
        picker.SendCommand(kIdCancel);
        EXPECT_FALSE(picker.HasEnded());
        EXPECT_EQ(Recorded(), std::nullopt);

        ASSERT_TRUE(TapControl(picker, CLangueDlg::kFirstSlot + 1));
        EXPECT_EQ(picker.Selection(), 1);
        EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader), u"Header of Italiano");
        EXPECT_EQ(picker.ControlText(CLangueDlg::kFooter), u"Footer of Italiano");

        picker.SendCommand(kIdOk);
        EXPECT_TRUE(picker.HasEnded());
    });
    EXPECT_EQ(Recorded(), u"it_it.so");
}

TEST_F(CLangueDlgTest, OrdersByNameWithoutRegardToCaseAndListsOnlyThisVersionsModules) {
    AddModules({"en_us", "en_gb", "fr_fr", "fr_ca", "de_de", "it_it", "es_es", "nl_nl", "other_key",
                "no_key_export", "not-a-module"});
    // Two modules of the same name: the one found later comes first.
    std::filesystem::copy_file(kFixtures / "en_us.so", program / "zz_english.so");
    std::vector<std::u16string> expected = FileNames(kAllByName);
    expected.insert(expected.begin() + 1, u"zz_english.so");

    RunPicker(1033, 0, [&](CLangueDlg& picker) {
        EXPECT_EQ(picker.EntryFileNames(), expected);
        EXPECT_EQ(picker.Selection(), 1);
    });
}

TEST_F(CLangueDlgTest, SevenEntriesScrollWithTheBarAndPageByFour) {
    AddModules({"de_de", "en_us", "en_gb", "es_es", "fr_fr", "fr_ca", "it_it"});
    RunPicker(1031, 0, [&](CLangueDlg& picker) {
        auto* bar = picker.ControlAs<ScrollBar>(CLangueDlg::kScrollBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(IsShown(picker, CLangueDlg::kScrollBar));
        for (int k = 0; k < CLangueDlg::kSlotCount; ++k)
            EXPECT_TRUE(IsShown(picker, CLangueDlg::kFirstSlot + k));
        EXPECT_EQ(picker.TopIndex(), 0);

        struct Step {
            ScrollRequest request;
            int thumb;
            int top;
        };
        const Step steps[] = {
            {ScrollRequest::Bottom, 0, 2},        {ScrollRequest::Top, 0, 0},
            {ScrollRequest::PageDown, 0, 2},      {ScrollRequest::LineUp, 0, 1},
            {ScrollRequest::PageUp, 0, 0},        {ScrollRequest::LineUp, 0, 0},
            {ScrollRequest::LineDown, 0, 1},      {ScrollRequest::ThumbTrack, 2, 1},
            {ScrollRequest::ThumbPosition, 2, 2}, {ScrollRequest::LineDown, 0, 2},
        };
        for (const Step& step : steps) {
            bar->Request(step.request, step.thumb);
            EXPECT_EQ(picker.TopIndex(), step.top) << static_cast<int>(step.request);
        }

        // The first slot now shows entry 2.
        ASSERT_TRUE(TapControl(picker, CLangueDlg::kFirstSlot));
        EXPECT_EQ(picker.Selection(), 2);
        EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader), u"Header of English (United Kingdom)");
        picker.SendCommand(kIdOk);
    });
    EXPECT_EQ(Recorded(), u"en_gb.so");
}

// A key pressed on the widget with the focus, through the application's filters
// as the keyboard's are.
void PressKey(int key, const QString& text = QString()) {
    // The control with the window's focus, whether or not the window is active.
    QWidget* target = DeviceScreen::Instance().focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

TEST_F(CLangueDlgTest, TheKeyboardReachesEveryLanguageWithTheBarAndTheFocusFollowing) {
    AddModules(kAllByName);
    RunPicker(1031, 0, [&](CLangueDlg& picker) {
        auto* bar = picker.ControlAs<ScrollBar>(CLangueDlg::kScrollBar);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(TapControl(picker, CLangueDlg::kFirstSlot));
        ASSERT_EQ(picker.Selection(), 0);
        struct Step {
            int key;
            int selection;
        };
        // Eight entries, five shown: the list scrolls just far enough each time.
        const Step steps[] = {
            {Qt::Key_End, 7},      {Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_PageDown, 5},
            {Qt::Key_PageDown, 7}, {Qt::Key_Down, 7}, {Qt::Key_Up, 6},   {Qt::Key_PageUp, 2},
            {Qt::Key_Up, 1},       {Qt::Key_Home, 0}, {Qt::Key_Up, 0},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.key);
            PressKey(step.key);
            EXPECT_EQ(picker.Selection(), step.selection);
            const int top = picker.TopIndex();
            EXPECT_LE(top, step.selection);
            EXPECT_LT(step.selection, top + CLangueDlg::kSlotCount);
            EXPECT_EQ(bar->value(), top) << "the thumb stays where the list is";
            QWidget* slot = picker.Control(CLangueDlg::kFirstSlot + step.selection - top);
            EXPECT_EQ(DeviceScreen::Instance().focusWidget(), slot);
            EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader),
                      u"Header of " + slot->accessibleName().toStdU16String());
        }

        // A first letter goes to the next language with it, round the end.
        PressKey(Qt::Key_End);
        const QString last = DeviceScreen::Instance().focusWidget()->accessibleName();
        ASSERT_FALSE(last.isEmpty());
        PressKey(Qt::Key_Home);
        PressKey(Qt::Key_unknown, last.left(1).toLower());
        EXPECT_EQ(picker.Selection(), 7);
        EXPECT_EQ(DeviceScreen::Instance().focusWidget()->accessibleName(), last);

        // The banner with the focus shows it with a ring at its edge, over the
        // banner's own picture; the others don't.
        DeviceScreen::Instance().activateWindow();
        QApplication::setActiveWindow(&DeviceScreen::Instance());
        QWidget* focused = DeviceScreen::Instance().focusWidget();
        ASSERT_TRUE(focused->hasFocus());
        const QImage ringed = focused->grab().toImage();
        const QImage plain = picker
                                 .Control(CLangueDlg::kFirstSlot +
                                          (focused == picker.Control(CLangueDlg::kFirstSlot)))
                                 ->grab()
                                 .toImage();
        EXPECT_EQ(ringed.pixelColor(0, ringed.height() / 2), QColor(0x10, 0x2a, 0x55));
        EXPECT_NE(plain.pixelColor(0, plain.height() / 2), QColor(0x10, 0x2a, 0x55));

        // Return presses the banner with the focus, as a tap does.
        PressKey(Qt::Key_Up);
        PressKey(Qt::Key_Return);
        EXPECT_EQ(picker.Selection(), 6);
        picker.SendCommand(kIdOk);
    });
    EXPECT_EQ(Recorded(), FromUtf8(kAllByName[6] + ".so"));
}

TEST_F(CLangueDlgTest, EachBannerIsNamedAfterItsLanguageAndTheWheelMovesTheListWithTheThumb) {
    AddModules(kAllByName);
    RunPicker(1031, 0, [&](CLangueDlg& picker) {
        auto* bar = picker.ControlAs<ScrollBar>(CLangueDlg::kScrollBar);
        ASSERT_NE(bar, nullptr);
        std::vector<QString> before;
        for (int k = 0; k < CLangueDlg::kSlotCount; ++k) {
            before.push_back(picker.Control(CLangueDlg::kFirstSlot + k)->accessibleName());
            EXPECT_FALSE(before.back().isEmpty()) << k;
        }
        // The wheel moves the thumb by itself, then reports the move.
        bar->setSliderPosition(2);
        bar->triggerAction(QAbstractSlider::SliderMove);
        EXPECT_EQ(picker.TopIndex(), 2);
        EXPECT_EQ(bar->value(), 2);
        EXPECT_EQ(picker.Control(CLangueDlg::kFirstSlot)->accessibleName(), before[2]);
        picker.SendCommand(kIdOk);
    });
}

// The seven shipped modules, as the build lays them out in the program folder.
const std::filesystem::path kShippedProgram = KVX_PROGRAM_DIR;
const std::vector<std::string> kShippedByName{"german",  "english", "spanish",   "french",
                                              "italian", "dutch",   "portuguese"};

TEST_F(CLangueDlgTest, TheSevenShippedLanguagesScrollToTheEndAndFollowTheSystemsLanguage) {
    struct Case {
        uint16_t system;
        std::string preselected;
        int top;
    };
    // Brazilian Portuguese (1046) shares its primary language with Portugal's (2070).
    const Case cases[] = {{3082, "spanish", 0}, {1046, "portuguese", 2}, {1043, "dutch", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        std::filesystem::remove_all(program.Path());
        std::filesystem::create_directories(program.Path());
        for (const std::string& stem : kShippedByName)
            std::filesystem::copy_file(kShippedProgram / (stem + ".so"), program / (stem + ".so"));
        RunPicker(0, c.system, [&](CLangueDlg& picker) {
            EXPECT_EQ(picker.EntryFileNames(), FileNames(kShippedByName));
            ASSERT_GE(picker.Selection(), 0);
            EXPECT_EQ(picker.EntryFileNames().at(picker.Selection()),
                      FromUtf8(c.preselected + ".so"));
            EXPECT_EQ(picker.TopIndex(), c.top);
            for (int k = 0; k < CLangueDlg::kSlotCount; ++k)
                EXPECT_TRUE(IsShown(picker, CLangueDlg::kFirstSlot + k));
            EXPECT_TRUE(IsShown(picker, CLangueDlg::kScrollBar));

            auto* bar = picker.ControlAs<ScrollBar>(CLangueDlg::kScrollBar);
            ASSERT_NE(bar, nullptr);
            bar->Request(ScrollRequest::Bottom, 0);
            EXPECT_EQ(picker.TopIndex(), 2);
            // The last slot now holds the last language; tapping it takes its texts.
            ASSERT_TRUE(TapControl(picker, CLangueDlg::kFirstSlot + 4));
            EXPECT_EQ(picker.Selection(), 6);
            EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader),
                      u"Escolha o idioma do KVX Divaderar:");
            picker.SendCommand(kIdOk);
        });
        EXPECT_EQ(Recorded(), u"portuguese.so");
    }
}

// The banner of a fixture module, decoded.
QImage BannerOf(const std::string& stem) {
    const auto module = Module::Load(kFixtures / (stem + ".so"));
    const auto bytes = module->LoadBitmap(127);
    QImage banner;
    banner.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return banner.convertToFormat(QImage::Format_RGB32);
}

QRgb Inverted(QRgb colour) {
    return qRgb(255 - qRed(colour), 255 - qGreen(colour), 255 - qBlue(colour));
}

// Colours equal but for the smoothing of a banner scaled by a factor that is not
// whole.
bool CloseColours(QRgb drawn, QRgb expected) {
    constexpr int kTolerance = 48;
    return std::abs(qRed(drawn) - qRed(expected)) <= kTolerance &&
           std::abs(qGreen(drawn) - qGreen(expected)) <= kTolerance &&
           std::abs(qBlue(drawn) - qBlue(expected)) <= kTolerance;
}

// The bitmap has nearly one colour all over the area (the banners' backgrounds
// are gradients): no text edge runs through it.
bool UniformAround(const QImage& image, const QRect& area) {
    const QRgb centre = image.pixel(area.center());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(centre)) > 12 ||
                std::abs(qGreen(pixel) - qGreen(centre)) > 12 ||
                std::abs(qBlue(pixel) - qBlue(centre)) > 12)
                return false;
        }
    return true;
}

TEST_F(CLangueDlgTest, APreselectionBeyondTheFifthShowsInTheLastSlotDrawnInverseBesideItsBadge) {
    AddModules(kAllByName);
    const QImage selectedBanner = BannerOf("it_it");
    const QImage otherBanner = BannerOf("fr_ca");
    RunPicker(1040, 0, [&](CLangueDlg& picker) {
        EXPECT_EQ(picker.Selection(), 6);
        EXPECT_EQ(picker.TopIndex(), 2);

        for (const QSize screen : {QSize(640, 480), QSize(480, 640), QSize(240, 320),
                                   QSize(900, 600), QSize(1200, 1600), QSize(120, 160)}) {
            SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
            ResizeScreen(screen.width(), screen.height());
            // The laid-out dialog shows the selection's texts.
            EXPECT_EQ(picker.ControlText(CLangueDlg::kHeader), u"Header of Italiano");
            EXPECT_EQ(picker.ControlText(CLangueDlg::kFooter), u"Footer of Italiano");

            // The banner fills its slot as far as its shape allows: whole, centred,
            // and across most of the slot's width.
            const QSize slot = picker.Control(CLangueDlg::kFirstSlot)->size();
            const double s = picker.BannerScale();
            const QRectF banner = picker.BannerRect();
            EXPECT_DOUBLE_EQ(banner.width(), 200 * s);
            EXPECT_DOUBLE_EQ(banner.height(), 18 * s);
            EXPECT_LE(banner.width(), slot.width() + 1e-9);
            EXPECT_LE(banner.height(), slot.height() + 1e-9);
            EXPECT_TRUE(std::abs(banner.width() - slot.width()) < 1e-9 ||
                        std::abs(banner.height() - slot.height()) < 1e-9)
                << "a larger banner would fit a slot of " << slot.width() << "x" << slot.height();
            EXPECT_GE(banner.width(), 0.8 * slot.width());
            EXPECT_NEAR(banner.center().x(), slot.width() / 2.0, 0.5);
            EXPECT_NEAR(banner.center().y(), slot.height() / 2.0, 0.5);

            const QImage last = picker.Control(CLangueDlg::kFirstSlot + 4)->grab().toImage();
            const QImage before = picker.Control(CLangueDlg::kFirstSlot + 3)->grab().toImage();
            // The slot pixel in the middle of banner pixel (x, y).
            const auto at = [&](const QImage& drawn, QPoint pixel) {
                return drawn.pixel(static_cast<int>(banner.left() + (pixel.x() + 0.5) * s),
                                   static_cast<int>(banner.top() + (pixel.y() + 0.5) * s));
            };
            // Inside the inner rectangle (the badge) the selected banner keeps its
            // colours; around it they are inverted. The other slots show their
            // banners as they are. Looked at where the bitmap is uniform around the
            // point, so that the smoothing of the scaling plays no part.
            const QRect inner(4, 3, 18, 12);
            int checkedInside = 0;
            int checkedOutside = 0;
            for (int y = 2; y < 16; ++y) {
                for (int x = 2; x < 198; ++x) {
                    const QPoint pixel(x, y);
                    const QRect around(x - 2, y - 2, 5, 5);
                    if (inner.contains(around) && UniformAround(selectedBanner, around)) {
                        ++checkedInside;
                        EXPECT_PRED2(CloseColours, at(last, pixel), selectedBanner.pixel(pixel))
                            << x << "," << y;
                    } else if (!inner.intersects(around) && UniformAround(selectedBanner, around)) {
                        ++checkedOutside;
                        EXPECT_PRED2(CloseColours, at(last, pixel),
                                     Inverted(selectedBanner.pixel(pixel)))
                            << x << "," << y;
                    }
                    if (!inner.intersects(around) && UniformAround(otherBanner, around)) {
                        EXPECT_PRED2(CloseColours, at(before, pixel), otherBanner.pixel(pixel))
                            << x << "," << y;
                    }
                }
            }
            EXPECT_GT(checkedInside, 3);
            EXPECT_GT(checkedOutside, 20);
            if (banner.left() >= 1) {
                EXPECT_EQ(last.pixel(0, last.height() / 2) & 0xFFFFFF, 0u);
            }
        }
        picker.SendCommand(kIdCancel);
    });
    // Cancel records the selection as OK does.
    EXPECT_EQ(Recorded(), u"it_it.so");
}

TEST_F(CLangueDlgTest, ASingleLanguageIsRecordedWithoutShowingTheDialog) {
    AddModules({"fr_fr", "other_key", "no_key_export", "not-a-module"});
    settings.WriteString(u"Settings", u"LanguageDLLName", u"earlier.so");

    EXPECT_FALSE(RunPicker(1031, 0, nullptr));

    EXPECT_EQ(Recorded(), u"fr_fr.so");
}

TEST_F(CLangueDlgTest, WithoutALanguageModuleTheDamagedMessageShowsAndTheChoiceIsRemoved) {
    AddModules({"other_key", "no_key_export", "not-a-module"});
    settings.WriteString(u"Settings", u"LanguageDLLName", u"earlier.so");
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);

    EXPECT_FALSE(RunPicker(1033, 0, nullptr));

    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kDamagedMessage);
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(Recorded(), std::nullopt);
}

} // namespace
} // namespace kvx
