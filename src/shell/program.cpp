#include "shell/program.hpp"

#include <string>

#include "paf/records.hpp"
#include "platform/ascii.hpp"
#include "platform/line_entry.hpp"
#include "shell/existence.hpp"
#include "shell/furniture.hpp"
#include "shell/menu.hpp"
#include "shell/option_menus.hpp"
#include "shell/run_context.hpp"

namespace talverine::shell {

RunContext startRunContext(const platform::Clock& clock) {
    RunContext context;
    context.CurrentYear = static_cast<std::int16_t>(clock.now().year);
    context.OnlyBefore = context.CurrentYear;
    return context;
}

namespace {

void appendBackslash(std::string& path) {
    if (path.empty() || path.back() != '\\') path.push_back('\\');
}

// What the program holds from start-up to the end.
struct Session {
    platform::Platform& platform;
    RunContext context;
    MenuTables menus;
    std::string dataDirectory;
    std::string outputFile = "TOLM.DAT";
};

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
    session.dataDirectory = platform::upperCased(session.dataDirectory);
    appendBackslash(session.dataDirectory);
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

// The header of INDIV2.DAT or MARR2.DAT must be readable before a run can
// use the database; a missing or damaged file is reported in plain words,
// short enough to stay clear of the clock at column 73.
bool checkDatabaseFile(Session& session, std::string_view fileName) {
    const paf::HeaderResult result =
        paf::readFileHeader(session.platform.disk, session.dataDirectory + std::string(fileName));
    std::string problem;
    switch (result.status) {
        case paf::HeaderStatus::Ok:
            return true;
        case paf::HeaderStatus::Missing:
            problem = "The directory you have selected does not contain " + std::string(fileName) + ".";
            break;
        case paf::HeaderStatus::Unreadable:
            problem = std::string(fileName) + " in this directory cannot be read.";
            break;
        case paf::HeaderStatus::TooShort:
            problem = std::string(fileName) + " in this directory is damaged: its header is too short.";
            break;
    }
    showMessageScreen(session, problem, "Hit any key to continue");
    return false;
}

void execute(Session& session) {
    if (!checkDatabaseFile(session, "INDIV2.DAT")) return;
    checkDatabaseFile(session, "MARR2.DAT");
}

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
                                 MenuCaller::MainMenu);
                break;
            case 4:
                modifiersMenu(platform, session.context, session.menus);
                break;
            case 5:
                execute(session);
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
    Session session{platform, startRunContext(platform.clock), fillMenuTables(), {}};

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
