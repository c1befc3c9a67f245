// kvx_langgen: turns the sources of one language (texts.txt, menus.txt and
// bitmap files) into the C++ source of its module.
//
//   kvx_langgen --texts <file> [--menus <file>] [--bitmap <id>=<file>]...
//               [--key <text> | --no-key-export] --output <file.cpp>

#include "LanguageSources.h"
#include "ModuleSourceWriter.h"
#include "platform/ProgramInfo.h"
#include "platform/Text.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Prints the fault and the usage to stderr and returns 2, so a caller can write return Usage(...).
// Command-line faults exit with 2, while unreadable sources or output exit with 1.
int Usage(const std::string& fault) {
    std::cerr << "kvx_langgen: " << fault << "\n"
              << "usage: kvx_langgen --texts <file> [--menus <file>] [--bitmap <id>=<file>]...\n"
              << "                   [--key <text> | --no-key-export] --output <file.cpp>\n";
    return 2;
}

bool ReadBitmap(const std::string& argument, langgen::BitmapTable& bitmaps, std::string& fault) {
    const size_t equals = argument.find('=');
    unsigned id = 0;
    const auto [end, ec] = std::from_chars(argument.data(), argument.data() + equals, id);
    if (equals == std::string::npos || ec != std::errc() || end != argument.data() + equals ||
        id > 0xFFFF) {
        fault = "--bitmap takes <id>=<file>";
        return false;
    }
    std::ifstream in(argument.substr(equals + 1), std::ios::binary);
    if (!in) {
        fault = argument.substr(equals + 1) + ": cannot be read";
        return false;
    }
    // A repeated id replaces the bytes read for it earlier, so the last --bitmap wins.
    bitmaps[static_cast<uint16_t>(id)].assign(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    langgen::ModuleSource module;
    // --key replaces this default key and --no-key-export clears it, so whichever of them comes
    // last decides.
    module.key = std::u16string(kvx::kLanguageModuleKey);
    std::string textsFile, menusFile, outputFile, fault;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-key-export") {
            module.key.reset();
            continue;
        }
        // Every option except --no-key-export takes the next argument as its value, and ++i below
        // skips over that value.
        if (i + 1 == argc)
            return Usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--texts") {
            textsFile = value;
        } else if (option == "--menus") {
            menusFile = value;
        } else if (option == "--output") {
            outputFile = value;
        } else if (option == "--key") {
            auto key = kvx::FromUtf8Strictly(value);
            if (!key)
                return Usage("the key is not UTF-8");
            module.key = std::move(*key);
        } else if (option == "--bitmap") {
            if (!ReadBitmap(value, module.bitmaps, fault))
                return Usage(fault);
        } else {
            return Usage("unknown option " + option);
        }
    }
    // --menus and --bitmap may be left out, but a module needs its texts and a place to be
    // written.
    if (textsFile.empty() || outputFile.empty())
        return Usage("--texts and --output are needed");

    langgen::SourceError error;
    // On failure ReadTexts leaves a message in error, which is printed as it stands.
    auto texts = langgen::ReadTexts(textsFile, error);
    if (!texts) {
        std::cerr << error.message << "\n";
        return 1;
    }
    module.texts = std::move(*texts);
    if (!menusFile.empty()) {
        auto menus = langgen::ReadMenus(menusFile, error);
        if (!menus) {
            std::cerr << error.message << "\n";
            return 1;
        }
        module.menus = std::move(*menus);
    }

    // Written to memory first, so that a failed run leaves no half file behind.
    std::ostringstream source;
    langgen::WriteModuleSource(source, module);
    std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
    out << source.str();
    out.close();
    // Testing the stream after close() also catches errors that only surface when the buffered
    // data is flushed.
    if (!out) {
        std::cerr << outputFile << ": cannot be written\n";
        return 1;
    }
    return 0;
}
