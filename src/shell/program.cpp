#include "shell/program.hpp"

#include <string>

#include "platform/ascii.hpp"
#include "platform/line_entry.hpp"
#include "shell/existence.hpp"
#include "shell/furniture.hpp"
#include "shell/menu.hpp"
#include "shell/option_menus.hpp"
#include "shell/run_context.hpp"
#include "shell/run_flow.hpp"
#include "shell/session.hpp"

namespace talverine::shell {

RunContext startRunContext(const platform::Clock& clock) {
    RunContext context;
    context.CurrentYear = static_cast<std::int16_t>(clock.now().year);
    context.OnlyBefore = context.CurrentYear;
    return context;
}

Session::Session(platform::Platform& services)
    : platform(services), context(startRunContext(services.clock)), menus(fillMenuTables()), store(services.memory) {}

namespace {

// A host path ends in "/" as shell completion writes it; that separator
// counts as the closing backslash, so the directory reads as if typed
// without it.
void appendBackslash(std::string& path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty() || path.back() != '\\') path.push_back('\\');
}

// A whole-screen message with a key wait, as the error screens show them.
void showMessageScreen(Session& session, std::string_view message, std::string_view hint) {
    platform::Screen& screen = session.platform.screen;
    setColors(screen, session.context.NormalColors);
    screen.clear();
    screen.writeAt(1, 1, message);
    screen.writeAt(3, 1, hint);
    getKey(session.platform);
    setColors(screen, session.context.NormalColors);
    screen.clear();
}

void selectDataDirectory(Session& session) {
    platform::Platform& platform = session.platform;
    clearMenuArea(platform.screen);
    drawHeader(platform, session.dataDirectory, session.context);
    switch (showMenu(platform, session.menus.dataDirectory)) {
        case 1:
            session.dataDirectory = "A:";
            break;
        case 2:
            session.dataDirectory = "B:";
            break;
        case 3:
            session.dataDirectory = "C:\\PAF\\DATA";
            break;
        case 4: {
            platform.screen.writeAt(18, 25, "Location of PAF database: ");
            session.dataDirectory = platform::readLine(platform.screen, platform.keyboard);
            appendBackslash(session.dataDirectory);
            // The typed line may reach past the 45 columns of the prompt
            // area; the rest of the row is blanked with it.
            platform.screen.writeAt(18, 25, std::string(platform::kScreenCols - 24, ' '));
            break;
        }
        default:
            break;
    }
}

// Upper-cases the directory, ends it in a backslash and checks that it
// holds NAME2.DAT; on failure shows the error screen and forgets it.
bool validateDataDirectory(Session& session) {
    session.dataDirectory = dataDirectoryName(session.dataDirectory);
    std::string_view failure;
    if (!DirExists(session.platform.disk, session.dataDirectory))
        failure = "The directory you have selected does not exist.";
    else if (!FileExists(session.platform.disk, session.dataDirectory + "NAME2.DAT"))
        failure = "The directory you have selected does not contain a PAF database.";
    if (failure.empty()) return true;
    session.dataDirectory.clear();
    showMessageScreen(session, failure, "Hit any key to try again.");
    return false;
}

}  // namespace

std::string dataDirectoryName(std::string_view typed) {
    std::string name = platform::upperCased(typed);
    appendBackslash(name);
    return name;
}

namespace {

enum class MainMenuExit { SelectDirectory, EndProgram };

MainMenuExit mainMenuLoop(Session& session) {
    platform::Platform& platform = session.platform;
    for (;;) {
        clearMenuArea(platform.screen);
        drawHeader(platform, session.dataDirectory, session.context);
        switch (showMenu(platform, session.menus.mainMenu)) {
            case 1:
                return MainMenuExit::SelectDirectory;
            case 2:
                eventSelectionMenu(platform, session.context, session.menus);
                break;
            case 3:
                printOptionsMenu(platform, session.context, session.menus, session.outputFile,
                                 session.outputDeclined, MenuCaller::MainMenu);
                break;
            case 4:
                modifiersMenu(platform, session.context, session.menus);
                break;
            case 5:
                if (executeRun(session) == RunEnd::EndProgram) return MainMenuExit::EndProgram;
                break;
            default:
                setColors(platform.screen, session.context.NormalColors);
                platform.screen.clear();
                return MainMenuExit::EndProgram;
        }
    }
}

}  // namespace

void runProgram(platform::Platform& platform, std::string_view commandTail) {
    Session session(platform);

    platform::Screen& screen = platform.screen;
    setColors(screen, session.context.NormalColors);
    screen.clear();
    screen.showCursor(false);

    const std::size_t start = commandTail.find_first_not_of(' ');
    session.dataDirectory = start == std::string_view::npos ? std::string()
                                                            : platform::upperCased(commandTail.substr(start));
    bool selectDirectory = session.dataDirectory.empty();
    for (;;) {
        if (selectDirectory) selectDataDirectory(session);
        selectDirectory = true;
        if (!validateDataDirectory(session)) continue;
        if (mainMenuLoop(session) == MainMenuExit::EndProgram) return;
    }
}

}  // namespace talverine::shell
