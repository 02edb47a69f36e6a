#pragma once
// The menus through which the user changes the run options.

#include <array>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "run/run_context.hpp"
#include "ui/menu.hpp"

namespace talverine::shell {

// "Yes" for true, " No" for false: both three characters wide.
std::string_view YesNoText(run::Boolean value);

void eventSelectionMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus);

// Where the Print Options menu was reached from; it decides where control
// goes after the file-name prompt.
enum class MenuCaller { MainMenu, RunAgain };

// outputDeclined tells afterwards whether the user said No to overwriting
// the file now named by outputFile.
void printOptionsMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus,
                      std::string& outputFile, bool& outputDeclined, MenuCaller caller);

// The file-name prompt. Gives true (ask again) when the user declined to
// overwrite an existing file.
bool askOutputFile(platform::Platform& platform, run::RunContext& context, std::string& outputFile);

// The ten lettered labels of the Modifiers Menu for the current options.
std::array<std::string, 10> modifierLabels(const run::RunContext& context, const ui::MenuTables& menus);

void modifiersMenu(platform::Platform& platform, run::RunContext& context, ui::MenuTables& menus);

void identifierMenu(platform::Platform& platform, run::RunContext& context, const ui::MenuTables& menus);

// A field of `width` digits at the cursor, shown as a red box. Gives the
// digits typed, right-aligned in `width` characters, or the empty text.
std::string readNumber(platform::Platform& platform, int width);

// The value of a readNumber text; leading blanks are skipped, empty is 0.
std::int16_t numberValue(std::string_view digits);

}  // namespace talverine::shell
