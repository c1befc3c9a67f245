#pragma once

#include "toolkit/DeviceScreen.h"

#include <QPalette>
#include <QSize>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kvx {

class Dialog;

// What every demonstration program reads from its command line. A module given
// by its bare file name is the one in the program folder of the build.
struct DemoOptions {
    std::filesystem::path module = "english.so";
    QSize size = DeviceScreen::kDefaultSize;
    std::string prefix;
    std::vector<QSize> shots;
};

// Prints the usage line of `program`: its own arguments, then the shared options.
// Returns the exit code for a command line not understood.
int ShowDemoUsage(const char* program, const char* arguments);

// Reads the option at argv[i] with its values into `options` and moves i to its
// last value. False when argv[i] is no shared option or lacks its value.
bool ReadDemoOption(int argc, char** argv, int& i, DemoOptions& options);

// Reads "<choice> [options]", the choice naming what the program shows. False
// when the choice is missing or an option is not understood.
bool ReadDemoCommandLine(int argc, char** argv, std::string& choice, DemoOptions& options);

// A dark desktop theme's palette, for demonstrations and tests of colours.
QPalette DarkPalette();

// Installs the desktop handlers, adopts the language module (the program names
// itself on stderr when there is none) and gives the device screen its first size.
void PrepareDemo(const char* program, const DemoOptions& options);

// With screenshots asked for, the next modal dialog is drawn at each size into
// "<prefix>-<w>x<h>.png" and then ended. `beforeShot` runs after each resize.
void ScreenshotNextDialog(const char* program, const DemoOptions& options,
                          std::function<void(Dialog&)> beforeShot = {});

} // namespace kvx
