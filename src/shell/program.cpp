#include "shell/program.hpp"

#include <string>

#include "platform/ascii.hpp"
#include "platform/line_entry.hpp"
#include "run/data_directory.hpp"
#include "run/run_context.hpp"
#include "shell/option_menus.hpp"
#include "shell/run_flow.hpp"
#include "shell/session.hpp"
#include "ui/existence.hpp"
#include "ui/furniture.hpp"
#include "ui/menu.hpp"

namespace talverine::shell {

Session::Session(platform::Platform& services)
    : platform(services), context(run::startRunContext(services.clock)), menus(ui::fillMenuTables()), store(services.memory) {}

namespace {

// A whole-screen message with a key wait, as the error screens show them.
void showMessageScreen(Session& session, std::string_view message, std::string_view hint) {
    platform::Screen& screen = session.platform.screen;
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
    screen.writeAt(1, 1, message);
    screen.writeAt(3, 1, hint);
    ui::getKey(session.platform);
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
}

void selectDataDirectory(Session& session) {
    platform::Platform& platform = session.platform;
    ui::clearMenuArea(platform.screen);
    ui::drawHeader(platform, session.dataDirectory, session.context);
    switch (ui::showMenu(platform, session.menus.dataDirectory)) {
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
            run::appendBackslash(session.dataDirectory);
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
    session.dataDirectory = run::dataDirectoryName(session.dataDirectory);
    std::string_view failure;
    if (!ui::DirExists(session.platform.disk, session.dataDirectory))
        failure = "The directory you have selected does not exist.";
    else if (!ui::FileExists(session.platform.disk, session.dataDirectory + "NAME2.DAT"))
        failure = "The directory you have selected does not contain a PAF database.";
    if (failure.empty()) return true;
    session.dataDirectory.clear();
    showMessageScreen(session, failure, "Hit any key to try again.");
    return false;
}

enum class MainMenuExit { SelectDirectory, EndProgram };

MainMenuExit mainMenuLoop(Session& session) {
    platform::Platform& platform = session.platform;
    for (;;) {
        ui::clearMenuArea(platform.screen);
        ui::drawHeader(platform, session.dataDirectory, session.context);
        switch (ui::showMenu(platform, session.menus.mainMenu)) {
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
                ui::setColors(platform.screen, session.context.NormalColors);
                platform.screen.clear();
                return MainMenuExit::EndProgram;
        }
    }
}

}  // namespace

void runProgram(platform::Platform& platform, std::string_view commandTail) {
    Session session(platform);

    platform::Screen& screen = platform.screen;
    ui::setColors(screen, session.context.NormalColors);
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
