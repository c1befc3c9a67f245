#include "language/LocaliseWindow.h"

#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Text.h"
#include "toolkit/Dialog.h"
#include "toolkit/TemplateRegistry.h"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace kvx {
namespace {

TEST(LocaliseWindowNumbersTest, CaptionIsReadAsTheNumberItBeginsWith) {
    struct Case {
        const char16_t* caption;
        long long number;
    };
    for (const Case& c :
         {Case{u"250", 250}, Case{u"  250 KVX", 250}, Case{u"+12", 12}, Case{u"-5", -5},
          Case{u"KVX Divaderar", 0}, Case{u"0", 0}, Case{u"", 0}, Case{u"-", 0}, Case{u"\t7x", 7},
          // Only the first 15 characters are read.
          Case{u"0000000000000250", 25}, Case{u"999999999999999999", 999999999999999}})
        EXPECT_EQ(ReadLeadingNumber(c.caption), c.number);
}

TEST(LocaliseWindowNumbersTest, ControlTextMustBeAWholeUnsignedNumber) {
    struct Case {
        const char16_t* text;
        unsigned long long number;
    };
    for (const Case& c : {Case{u"201", 201}, Case{u"  201", 201}, Case{u"201 ", 0}, Case{u"20a", 0},
                          Case{u"-201", 0}, Case{u"+201", 0}, Case{u"", 0}, Case{u"GOMME", 0},
                          Case{u"4294967295", 4294967295ull}, Case{u"4294967296", 0},
                          Case{u"99999999999999999999999", 0}})
        EXPECT_EQ(ReadWholeNumber(c.text), c.number);
}

using K = ControlKind;
enum : uint16_t {
    kTemplate = 9501,
    kCaptionTemplate = 9502,
    kFirstControl = 1501, // the six controls of the list's cases, top down
    kUnknownNumber = 1507,
    kMissingControl = 4444,
};
constexpr std::array kControls{
    ControlTemplate{kFirstControl, K::Static, StyleNone, u"102", 2, 2, 100, 8},
    ControlTemplate{kFirstControl + 1, K::Static, StyleNone, u"From", 2, 12, 100, 8},
    ControlTemplate{kFirstControl + 2, K::PushButton, StyleNone, u"104", 2, 22, 40, 14},
    ControlTemplate{kFirstControl + 3, K::Static, StyleNone, u"105", 2, 40, 100, 8},
    ControlTemplate{kFirstControl + 4, K::Static, StyleNone, u"0", 2, 50, 100, 8},
    ControlTemplate{kFirstControl + 5, K::PushButton, StyleNone, u"106", 2, 60, 40, 14},
    ControlTemplate{kUnknownNumber, K::Static, StyleNone, u"4321", 2, 76, 100, 8},
};
constexpr std::array kTemplates{
    DialogTemplate{kTemplate, 160, 165, u"250", u"MS Shell Dlg", 8, kControls},
};

const std::map<uint16_t, std::u16string> kTexts{
    {100, u"About"}, {102, u"Converts units."}, {104, u"Write"}, {105, u"Thanks"},
    {106, u"Six"},   {250, u"KVX Divaderar"},
};

std::u16string Lookup(uint16_t id) {
    const auto it = kTexts.find(id);
    return it == kTexts.end() ? std::u16string() : it->second;
}

class LocaliseWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDialogTemplates(kTemplates); }
    void TearDown() override { UnregisterDialogTemplates(kTemplates); }
};

TEST_F(LocaliseWindowTest, CaptionBecomesItsTextOnlyWhenItBeginsWithANumberOtherThanZero) {
    struct Case {
        const char16_t* caption;
        const char16_t* shown;
    };
    for (const Case& c : {Case{u"250", u"KVX Divaderar"}, Case{u"100 (old)", u"About"},
                          Case{u"KVX Divaderar", u"KVX Divaderar"}, Case{u"0", u"0"},
                          Case{u"3333", u""}, Case{u"-5", u""}, Case{u"70000", u""}}) {
        const std::array captioned{
            DialogTemplate{kCaptionTemplate, 160, 165, c.caption, u"MS Shell Dlg", 8, kControls}};
        RegisterDialogTemplates(captioned);
        Dialog dialog(kCaptionTemplate);
        LocaliseWindow(dialog, true, nullptr, Lookup);
        EXPECT_EQ(dialog.Caption(), c.shown) << ToUtf8(c.caption);
        UnregisterDialogTemplates(captioned);
    }
    // Without the title flag the caption stays.
    Dialog dialog(kTemplate);
    LocaliseWindow(dialog, false, nullptr, Lookup);
    EXPECT_EQ(dialog.Caption(), u"250");
}

TEST_F(LocaliseWindowTest, ListIsWalkedUpToTheFirstControlThatIsNotANumber) {
    struct Case {
        std::array<uint16_t, 5> list;
        std::array<const char16_t*, 6> texts; // of the six controls afterwards
    };
    constexpr uint16_t k1 = kFirstControl, k2 = k1 + 1, k3 = k1 + 2, k4 = k1 + 3, k5 = k1 + 4,
                       k6 = k1 + 5;
    for (const Case& c : {
             // The second shows a word: the first is localised, the rest keep their numbers.
             Case{{k1, k2, k3, k4, 0}, {u"Converts units.", u"From", u"104", u"105", u"0", u"106"}},
             Case{{k3, k4, 0}, {u"102", u"From", u"Write", u"Thanks", u"0", u"106"}},
             // A control that reads 0, or doesn't exist, stops the pass too.
             Case{{k4, k5, k6, 0}, {u"102", u"From", u"104", u"Thanks", u"0", u"106"}},
             Case{{k4, kMissingControl, k6, 0}, {u"102", u"From", u"104", u"Thanks", u"0", u"106"}},
         }) {
        Dialog dialog(kTemplate);
        LocaliseWindow(dialog, false, c.list.data(), Lookup);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dialog.ControlText(kFirstControl + i), c.texts[static_cast<size_t>(i)])
                << "control " << kFirstControl + i;
    }
}

// The numbers come from the template, whatever the controls and the caption show
// by then: read from the controls, the word would stop the pass and the number
// would name another text.
TEST_F(LocaliseWindowTest, TextIdsComeFromTheTemplateNotFromWhatTheControlsShow) {
    Dialog dialog(kTemplate);
    dialog.SetCaption(u"Renamed");
    dialog.SetControlText(kFirstControl, u"Something else");
    dialog.SetControlText(kFirstControl + 2, u"105");
    const uint16_t list[] = {kFirstControl, kFirstControl + 2, 0};
    LocaliseWindow(dialog, true, list, Lookup);
    EXPECT_EQ(dialog.Caption(), u"KVX Divaderar");
    EXPECT_EQ(dialog.ControlText(kFirstControl), u"Converts units.");
    EXPECT_EQ(dialog.ControlText(kFirstControl + 2), u"Write");
}

TEST_F(LocaliseWindowTest, NumberTheModuleLacksShowsAnEmptyText) {
    test::UseEnglishModule();
    Dialog dialog(kTemplate);
    const uint16_t list[] = {kUnknownNumber, kFirstControl + 2, 0};
    LocaliseWindow(dialog, true, list);
    EXPECT_EQ(dialog.Caption(), Language().GetText(250));
    EXPECT_EQ(dialog.ControlText(kUnknownNumber), u"");
    EXPECT_EQ(dialog.ControlText(kFirstControl + 2), Language().GetText(104));
    EXPECT_FALSE(dialog.ControlText(kFirstControl + 2)->empty());
}

} // namespace
} // namespace kvx
