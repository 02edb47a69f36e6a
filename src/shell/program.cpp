#include "shell/program.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_entry.hpp"
#include "run/data_directory.hpp"
#include "run/run_context.hpp"
#include "shell/option_menus.hpp"
#include "shell/run_flow.hpp"
#include "shell/session.hpp"
#include "treecache/gedcom_path.hpp"
#include "treecache/tree_cache.hpp"
#include "ui/existence.hpp"
#include "ui/furniture.hpp"
#include "ui/menu.hpp"

namespace talverine::shell {

Session::Session(platform::Platform& services, const treecache::TreeCache& treeCache)
    : platform(services), context(run::startRunContext(services.clock)), menus(ui::fillMenuTables()),
      trees(treeCache), store(services.memory) {}

namespace {

// Writes the text from the row on, cut at blanks into rows of the screen's
// width; gives the row after the last.
int writeWrapped(platform::Screen& screen, int row, std::string_view text) {
    for (; !text.empty(); ++row) {
        const std::size_t width = std::min<std::size_t>(text.size(), platform::kScreenCols);
        std::size_t cut = text.size() <= width ? width : text.substr(0, width).find_last_of(' ');
        if (cut == std::string_view::npos || cut == 0) cut = width;
        screen.writeAt(row, 1, text.substr(0, cut));
        text.remove_prefix(cut);
        while (text.starts_with(' ')) text.remove_prefix(1);
    }
    return row;
}

// A whole-screen message with a key wait, as the error screens show them;
// a detail, when there is one, stands between the message and the hint.
void showMessageScreen(Session& session, std::string_view message, std::string_view hint,
                       std::string_view detail = {}) {
    platform::Screen& screen = session.platform.screen;
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
    screen.writeAt(1, 1, message);
    const int row = writeWrapped(screen, 3, detail);
    screen.writeAt(row == 3 ? 3 : row + 1, 1, hint);
    ui::getKey(session.platform);
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
}

void selectDataDirectory(Session& session) {
    platform::Platform& platform = session.platform;
    ui::clearMenuArea(platform.screen);
    ui::drawHeader(platform, session.dataDirectory, session.context);
    switch (ui::showMenu<ui::DataDirectoryChoice>(platform, session.menus.dataDirectory)) {
        case ui::DataDirectoryChoice::DriveA:
            session.dataDirectory = "A:";
            break;
        case ui::DataDirectoryChoice::DriveB:
            session.dataDirectory = "B:";
            break;
        case ui::DataDirectoryChoice::PafData:
            session.dataDirectory = "C:\\PAF\\DATA";
            break;
        case ui::DataDirectoryChoice::Other: {
            platform.screen.writeAt(18, 25, "Location of PAF database: ");
            session.dataDirectory = platform::readLine(platform.screen, platform.keyboard);
            run::appendBackslash(session.dataDirectory);
            // The typed line may reach past the 45 columns of the prompt
            // area; the rest of the row is blanked with it.
            platform.screen.writeAt(18, 25, std::string(platform::kScreenCols - 24, ' '));
            break;
        }
        case ui::DataDirectoryChoice::ReturnToMainMenu:
            break;
    }
}

// What the GEDCOM file could not keep, and a damaged cache entry that was
// converted again, before the main menu.
void showConversionNotes(Session& session, const treecache::OpenedTree& tree) {
    if (tree.losses.empty() && tree.notice.empty()) return;
    platform::Screen& screen = session.platform.screen;
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
    int row = 1;
    if (!tree.notice.empty()) row = writeWrapped(screen, row, tree.notice) + 1;
    if (!tree.losses.empty()) {
        screen.writeAt(row++, 1, "Some of the GEDCOM file could not be kept in the PAF database:");
        for (const treecache::Loss& loss : tree.losses)
            screen.writeAt(row++, 1, "   " + loss.text);
        ++row;
        screen.writeAt(row++, 1, treecache::readText(tree.individuals, tree.families));
        ++row;
    }
    screen.writeAt(row, 1, "Hit any key to continue.");
    ui::getKey(session.platform);
    screen.clear();
}

// The database of the session's GEDCOM file from the tree cache, converted
// again when the file has changed, and held until the next one; what a
// conversion could not keep is shown. The problem when it cannot be had.
std::optional<std::string> openGedcomTree(Session& session) {
    treecache::OpenedTree tree = session.trees.open(session.platform, session.context, session.gedcomFile);
    if (!tree.ok) return tree.problem;
    session.databaseDirectory = tree.databaseDirectory;
    session.treeHold = std::move(tree.hold);
    showConversionNotes(session, tree);
    return std::nullopt;
}

// A file as the data directory: a GEDCOM file's tree, or the error screen.
bool openNamedFile(Session& session, const treecache::NamedFile& named) {
    std::string_view failure = "The file you have selected is not a GEDCOM file.";
    std::string detail;
    if (named.kind == treecache::PathKind::Unreadable) failure = "The file you have selected cannot be read.";
    if (named.kind == treecache::PathKind::Special) detail = treecache::fileProblem(named);
    if (named.kind == treecache::PathKind::Gedcom) {
        session.gedcomFile = named.host;
        const auto problem = openGedcomTree(session);
        if (!problem) {
            if (session.dataDirectory.ends_with('\\')) session.dataDirectory.pop_back();
            return true;
        }
        session.gedcomFile.clear();
        failure = "The GEDCOM file you have selected could not be opened.";
        detail = *problem;
    }
    session.dataDirectory.clear();
    showMessageScreen(session, failure, "Hit any key to try again.", detail);
    return false;
}

// Upper-cases the directory, ends it in a backslash and checks that it
// holds NAME2.DAT, or that it names a GEDCOM file; on failure shows the
// error screen and forgets it.
bool validateDataDirectory(Session& session) {
    // A file is looked for as typed first: upper-cased, its name could
    // reach another file that differs only in letter case.
    const treecache::NamedFile named = treecache::fileNamed(session.platform.disk, session.dataDirectory);
    session.dataDirectory = run::dataDirectoryName(session.dataDirectory);
    session.databaseDirectory = session.dataDirectory;
    session.gedcomFile.clear();
    if (named.kind != treecache::PathKind::NotAFile) return openNamedFile(session, named);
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
        switch (ui::showMenu<ui::MainMenuChoice>(platform, session.menus.mainMenu)) {
            case ui::MainMenuChoice::DataDirectory:
                return MainMenuExit::SelectDirectory;
            case ui::MainMenuChoice::Events:
                eventSelectionMenu(platform, session.context, session.menus);
                break;
            case ui::MainMenuChoice::PrintOptions:
                printOptionsMenu(platform, session.context, session.menus, session.outputFile,
                                 session.outputDeclined, MenuCaller::MainMenu);
                break;
            case ui::MainMenuChoice::Modifiers:
                modifiersMenu(platform, session.context, session.menus);
                break;
            case ui::MainMenuChoice::Execution:
                // Each run reads the GEDCOM file as it is now.
                if (!session.gedcomFile.empty()) {
                    if (const auto problem = openGedcomTree(session)) {
                        ui::showProblem(platform, session.context.NormalColors,
                                        {"The GEDCOM file could not be opened again.", *problem});
                        break;
                    }
                }
                if (executeRun(session) == RunEnd::EndProgram) return MainMenuExit::EndProgram;
                break;
            case ui::MainMenuChoice::ReturnToSystem:
                ui::setColors(platform.screen, session.context.NormalColors);
                platform.screen.clear();
                return MainMenuExit::EndProgram;
        }
    }
}

}  // namespace

void runProgram(platform::Platform& platform, std::string_view commandTail, const treecache::TreeCache& trees) {
    Session session(platform, trees);

    platform::Screen& screen = platform.screen;
    ui::setColors(screen, session.context.NormalColors);
    screen.clear();
    screen.showCursor(false);

    const std::size_t start = commandTail.find_first_not_of(' ');
    // Validation upper-cases the directory.
    session.dataDirectory = start == std::string_view::npos ? std::string() : std::string(commandTail.substr(start));
    bool selectDirectory = session.dataDirectory.empty();
    for (;;) {
        if (selectDirectory) selectDataDirectory(session);
        selectDirectory = true;
        if (!validateDataDirectory(session)) continue;
        if (mainMenuLoop(session) == MainMenuExit::EndProgram) return;
    }
}

}  // namespace talverine::shell
