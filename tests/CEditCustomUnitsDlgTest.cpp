#include "custom/CEditCustomUnitsDlg.h"

#include "app/CDivaderarApp.h"
#include "app/CRubricsDlg.h"
#include "catalogue/UnitCatalogue.h"
#include "demo/UiDriver.h"
#include "fixtures/ui/GuiTestEnvironment.h"
#include "platform/Files.h"
#include "support/FileBytes.h"
#include "support/Recorders.h"
#include "support/TempFolder.h"
#include "toolkit/EditControl.h"
#include "toolkit/Menu.h"

#include <QPlainTextEdit>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;

using test::Utf16Bytes;

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

using test::ReadBytes;

EditControl& TextBox(Dialog& dialog) {
    return *dialog.ControlAs<EditControl>(CEditCustomUnitsDlg::kTextBox);
}

class EditCustomUnitsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseEnglishModule();
        ResizeScreen(480, 640);
    }

    // Runs the editor with the action inside its loop; returns its result. A
    // dialog still open after the action is ended by the script's Cancel.
    int Run(CEditCustomUnitsDlg& editor, const std::function<void(Dialog&)>& action) {
        ModalScript script;
        script.Then(action);
        return editor.DoModal();
    }

    test::TempFolder folder_;
    fs::path documents_ = folder_ / "Documents";
    fs::path file_ = documents_ / "KVX Divaderar Custom.dat";
    CDivaderarApp app_{u"", StartupPaths{folder_ / "program/", folder_ / "user.sqlite",
                                         folder_ / "local-machine.sqlite"}};
};

TEST_F(EditCustomUnitsDlgTest, ShowsTheFileWithoutItsMarkAndSavesExactlyTheEditedText) {
    fs::create_directories(documents_);
    const std::u16string line = u"CUS;Pied de roi;$/0.3248;$*0.3248;" + std::u16string(260, u'x');
    WriteBytes(file_, "\xFF\xFE" + Utf16Bytes(line + u"\n"));
    CEditCustomUnitsDlg editor(documents_);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    const int result = Run(editor, [&](Dialog& shown) {
        EXPECT_EQ(shown.Caption(), u"Custom units");
        EXPECT_EQ(shown.ControlText(CEditCustomUnitsDlg::kHelpButton), u"How to define units");
        ASSERT_NE(shown.MenuBar(), nullptr);
        EditControl& box = TextBox(shown);
        EXPECT_EQ(box.Text16(), line + u"\n");
        EXPECT_FALSE(box.IsModified());
        EXPECT_EQ(box.CaretPosition(), 0);
        box.SetSelection(static_cast<int>(line.size()) + 1, static_cast<int>(line.size()) + 1);
        TypeText(shown, CEditCustomUnitsDlg::kTextBox, u"CUS;Größe;$*2;$/2");
        shown.SendCommand(kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"Save your custom units?");
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ReadBytes(file_), Utf16Bytes(line + u"\nCUS;Größe;$*2;$/2"));
}

// The text box shows CR LF, no-break spaces and U+2028 in its own way; a save
// must still write the user's characters wherever the user did not edit.
TEST_F(EditCustomUnitsDlgTest, SavingKeepsLineEndsAndSpecialSpacesOfTheFile) {
    fs::create_directories(documents_);
    const std::u16string first = u"CUS;Pied\u00A0de roi;$/0.3248;$*0.3248\r\n";
    const std::u16string second = u"CUS;Aune\u2028longue;$/1.188;$*1.188\r\n";
    const std::u16string third = u"; a comment\u2029with a paragraph separator\r\n";
    const std::u16string added = u"CUS;Toise;$/1.949;$*1.949";
    struct Case {
        const char* what;
        std::u16string typed; // typed at the start of the second line
        std::u16string expected;
    };
    const Case cases[] = {
        {"opened and saved unchanged", u"", first + second + third},
        {"a line added", added + u"\n", first + added + u"\r\n" + second + third},
    };
    for (const Case& c : cases) {
        WriteBytes(file_, Utf16Bytes(first + second + third));
        CEditCustomUnitsDlg editor(documents_);
        test::MessageBoxScript boxes;
        boxes.SetNextAnswer(MessageAnswer::Ok);
        const int result = Run(editor, [&](Dialog& shown) {
            EditControl& box = TextBox(shown);
            const int secondLine = static_cast<int>(first.size()) - 1; // CR LF shows as one break
            box.SetSelection(secondLine, secondLine);
            if (!c.typed.empty())
                TypeText(shown, CEditCustomUnitsDlg::kTextBox, c.typed);
            shown.SendCommand(kIdOk);
        });
        EXPECT_EQ(result, kIdOk) << c.what;
        EXPECT_EQ(ReadBytes(file_), Utf16Bytes(c.expected)) << c.what;
    }
}

TEST_F(EditCustomUnitsDlgTest, TextsThatAreNotValidUtf16ComeBackUnchanged) {
    fs::create_directories(documents_);
    // A lone high surrogate, a lone low one and a trailing odd byte.
    const std::string bytes = Utf16Bytes(u"CUS;a") + std::string("\x00\xD8", 2) +
                              Utf16Bytes(u";$;$\n") + std::string("\x01\xDC", 2) + "Z";
    WriteBytes(file_, bytes);
    CEditCustomUnitsDlg editor(documents_);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    Run(editor, [&](Dialog& shown) {
        EXPECT_EQ(TextBox(shown).Text16().size(), 13u) << "nothing is dropped";
        shown.SendCommand(kIdOk);
    });
    EXPECT_EQ(ReadBytes(file_), bytes.substr(0, bytes.size() - 1) + std::string("Z\0", 2));
}

TEST_F(EditCustomUnitsDlgTest, AnEmptyTextDeletesTheFile) {
    fs::create_directories(documents_);
    WriteBytes(file_, Utf16Bytes(u"CUS;a;$;$"));
    CEditCustomUnitsDlg editor(documents_);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok);
    EXPECT_EQ(Run(editor,
                  [&](Dialog& shown) {
                      TextBox(shown).SetSelection(0, 9);
                      TypeText(shown, CEditCustomUnitsDlg::kTextBox, u"\b");
                      shown.SendCommand(kIdOk);
                  }),
              kIdOk);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(EditCustomUnitsDlgTest, DecliningAQuestionKeepsTheEditorOpenAndTheFileUntouched) {
    fs::create_directories(documents_);
    const std::string old = Utf16Bytes(u"CUS;a;$;$");
    WriteBytes(file_, old);
    CEditCustomUnitsDlg editor(documents_);
    test::MessageBoxScript boxes;
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Cancel, MessageAnswer::Ok})
        boxes.SetNextAnswer(answer);
    const int result = Run(editor, [&](Dialog& shown) {
        TypeText(shown, CEditCustomUnitsDlg::kTextBox, u"changed ");
        shown.SendCommand(kIdOk); // declined save question
        EXPECT_FALSE(shown.HasEnded());
        shown.SendCommand(kIdCancel); // declined discard question
        EXPECT_FALSE(shown.HasEnded());
        shown.SendCommand(kIdCancel); // discard confirmed
        EXPECT_TRUE(shown.HasEnded());
    });
    EXPECT_EQ(result, kIdCancel);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, u"Discard your changes?");
    EXPECT_EQ(boxes.Shown()[1].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ReadBytes(file_), old);

    // Without edits Cancel asks nothing.
    CEditCustomUnitsDlg untouched(documents_);
    test::MessageBoxScript none;
    EXPECT_EQ(Run(untouched, [](Dialog& shown) { shown.SendCommand(kIdCancel); }), kIdCancel);
    EXPECT_TRUE(none.Shown().empty());
}

TEST_F(EditCustomUnitsDlgTest, AFailedSaveWarnsKeepsTheTextAndTheOldFile) {
    fs::create_directories(documents_);
    const std::string old = Utf16Bytes(u"CUS;Old;$;$");
    WriteBytes(file_, old);
    struct Case {
        const char* what;
        std::optional<fs::path> documents;
    };
    // The folder's parent is a regular file, so nothing can be created in it; and
    // no documents folder at all.
    for (const Case& c : {Case{"blocked folder", file_ / "sub"}, Case{"no folder", std::nullopt}}) {
        CEditCustomUnitsDlg editor(c.documents);
        test::MessageBoxScript boxes;
        for (MessageAnswer answer : {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Ok})
            boxes.SetNextAnswer(answer);
        const int result = Run(editor, [&](Dialog& shown) {
            TypeText(shown, CEditCustomUnitsDlg::kTextBox, u"CUS;New;$;$");
            shown.SendCommand(kIdOk);
            EXPECT_FALSE(shown.HasEnded()) << c.what;
            EXPECT_EQ(TextBox(shown).Text16(), u"CUS;New;$;$") << c.what;
            shown.SendCommand(kIdCancel);
        });
        EXPECT_EQ(result, kIdCancel) << c.what;
        ASSERT_GE(boxes.Shown().size(), 2u) << c.what;
        EXPECT_EQ(boxes.Shown()[1].text, Language().GetText(5013)) << c.what;
        EXPECT_EQ(boxes.Shown()[1].icon, MessageIcon::Warning) << c.what;
    }
    EXPECT_EQ(ReadBytes(file_), old);
}

TEST_F(EditCustomUnitsDlgTest, AFileTooLargeToEditIsShownReadOnlyAndNeverWritten) {
    fs::create_directories(documents_);
    const std::string bytes = Utf16Bytes(u"CUS;a;$;$\nCUS;b;$;$\n");
    WriteBytes(file_, bytes);
    CEditCustomUnitsDlg editor(documents_, 10);
    test::MessageBoxScript none;
    EXPECT_EQ(
        Run(editor,
            [&](Dialog& shown) {
                EXPECT_FALSE(editor.IsEditable());
                EXPECT_EQ(TextBox(shown).Text16(), u"CUS;a;$;$\n");
                EXPECT_TRUE(
                    shown.ControlAs<QPlainTextEdit>(CEditCustomUnitsDlg::kTextBox)->isReadOnly());
                shown.SendCommand(kIdOk);
            }),
        kIdOk);
    EXPECT_EQ(ReadBytes(file_), bytes);
}

TEST_F(EditCustomUnitsDlgTest, TheHelpButtonOpensTheCustomUnitsSectionOfTheHelp) {
    CEditCustomUnitsDlg editor(documents_);
    editor.SetHelpOpener([this](std::u16string_view anchor) { app_.ShowHelp(anchor); });
    test::ShellRecorder shell;
    Run(editor, [&](Dialog& shown) {
        TapControl(shown, CEditCustomUnitsDlg::kHelpButton);
        EXPECT_FALSE(shown.HasEnded());
    });
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].kind, ShellRequest::Kind::OpenInBrowser);
    EXPECT_EQ(
        shell.Requests()[0].target,
        HelpPageAddress(app_.ProgramFolder(), u"KVX Divaderar English.html", u"EditCustomUnits"));
}

std::vector<std::u16string> CustomUnitNames(const CRubricsDlg& grid) {
    std::vector<std::u16string> names;
    const Rubric& custom = grid.Catalogue()[kCustomRubric];
    for (int i = 0; i < custom.UnitCount(); ++i)
        names.emplace_back(custom.UnitAt(i).Name());
    return names;
}

// Through the grid window: its command opens the editor on the file of the user's
// documents folder, and only OK brings the file's units into the catalogue.
TEST_F(EditCustomUnitsDlgTest, TheGridRebuildsItsCatalogueAfterOkOnly) {
    const fs::path program = folder_ / "program";
    fs::create_directories(program);
    WriteBytes(program / "KVX Divaderar English.dat", Utf16Bytes(u"LEN;Metre;$;$\n"));
    const fs::path documents = *UserDocumentsFolder();
    fs::create_directories(documents);
    const fs::path file = documents / "KVX Divaderar Custom.dat";

    CRubricsDlg grid(app_);
    test::MessageBoxScript boxes;
    boxes.SetNextAnswer(MessageAnswer::Ok); // the discard question
    boxes.SetNextAnswer(MessageAnswer::Ok); // the save question
    std::vector<std::vector<std::u16string>> seen;
    ModalScript script;
    script.Then([&](Dialog&) {
        seen.push_back(CustomUnitNames(grid));
        grid.SendCommand(CRubricsDlg::kCustomUnits);
        seen.push_back(CustomUnitNames(grid));
        grid.SendCommand(CRubricsDlg::kCustomUnits);
        seen.push_back(CustomUnitNames(grid));
        grid.EndDialog(kIdCancel);
    });
    // Cancelled after an edit: the file written meanwhile stays out of the catalogue.
    script.Then([&](Dialog& editor) {
        WriteBytes(file, Utf16Bytes(u"CUS;Written aside;$;$\n"));
        TypeText(editor, CEditCustomUnitsDlg::kTextBox, u"x");
        editor.SendCommand(kIdCancel);
    });
    script.Then([&](Dialog& editor) {
        EditControl& box = TextBox(editor);
        box.SetSelection(0, static_cast<int>(box.Text16().size()));
        TypeText(editor, CEditCustomUnitsDlg::kTextBox, u"CUS;Furlong;$/201.168;$*201.168\n");
        editor.SendCommand(kIdOk);
    });
    grid.DoModal();
    EXPECT_EQ(script.Unscripted(), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].empty());
    EXPECT_TRUE(seen[1].empty()) << "Cancel rebuilds nothing";
    EXPECT_EQ(seen[2], std::vector<std::u16string>{u"Furlong"});
}

} // namespace
} // namespace kvx
