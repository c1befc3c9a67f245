// kvx_defgen <formulas.tsv> <unit-names.tsv> <texts.txt> <program folder>
// kvx_defgen --symbols <formulas.tsv> <symbols.tsv> <output file>
//
// Writes the language's definitions file, named by its text 5004, into the
// program folder; or, with --symbols, the symbols file of every language. Any
// fault in the tables is reported with its file and line and fails the build; no
// file is written then.
#include "DefinitionsGenerator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Written beside the target and renamed over it, so that an interrupted build
// never leaves a truncated file that a later build would take as up to date.
bool WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

int WriteSymbols(const std::filesystem::path& formulasPath,
                 const std::filesystem::path& symbolsPath, const std::filesystem::path& output) {
    const auto formulas = ReadFile(formulasPath);
    const auto symbols = ReadFile(symbolsPath);
    for (const auto& [content, path] :
         {std::pair{&formulas, &formulasPath}, std::pair{&symbols, &symbolsPath}}) {
        if (!*content) {
            std::cerr << path->string() << ": error: cannot be read\n";
            return 1;
        }
    }
    const auto generated = kvx::defgen::GenerateSymbols({formulasPath.string(), *formulas},
                                                        {symbolsPath.string(), *symbols});
    if (!generated.Succeeded()) {
        for (const auto& message : generated.errors)
            std::cerr << message << "\n";
        std::cerr << "kvx_defgen: " << generated.errors.size()
                  << " error(s); no symbols file written\n";
        return 1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(output.parent_path(), ignored);
    if (!WriteFileReplacing(output, generated.text)) {
        std::cerr << output.string() << ": error: cannot be written\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--symbols")
        return WriteSymbols(argv[2], argv[3], argv[4]);
    if (argc != 5) {
        std::cerr << "usage: kvx_defgen <formulas.tsv> <unit-names.tsv> <texts.txt> "
                     "<program folder>\n"
                     "       kvx_defgen --symbols <formulas.tsv> <symbols.tsv> <output file>\n";
        return 2;
    }
    const std::filesystem::path formulasPath = argv[1];
    const std::filesystem::path namesPath = argv[2];
    const std::filesystem::path textsPath = argv[3];
    const std::filesystem::path folder = argv[4];

    const auto formulas = ReadFile(formulasPath);
    const auto names = ReadFile(namesPath);
    const auto texts = ReadFile(textsPath);
    for (const auto& [content, path] :
         {std::pair{&formulas, &formulasPath}, std::pair{&names, &namesPath},
          std::pair{&texts, &textsPath}}) {
        if (!*content) {
            std::cerr << path->string() << ": error: cannot be read\n";
            return 1;
        }
    }

    std::string error;
    const auto fileName = kvx::defgen::FindDefinitionsFileName(*texts, error);
    if (!fileName) {
        std::cerr << textsPath.string() << ": error: " << error << "\n";
        return 1;
    }

    const auto generated = kvx::defgen::GenerateDefinitions({formulasPath.string(), *formulas},
                                                            {namesPath.string(), *names});
    if (!generated.Succeeded()) {
        for (const auto& message : generated.errors)
            std::cerr << message << "\n";
        std::cerr << "kvx_defgen: " << generated.errors.size()
                  << " error(s); no definitions file written\n";
        return 1;
    }

    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path output = folder / *fileName;
    if (!WriteFileReplacing(output, kvx::defgen::EncodeUtf16Le(generated.text))) {
        std::cerr << output.string() << ": error: cannot be written\n";
        return 1;
    }
    return 0;
}
