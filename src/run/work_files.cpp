/*
 * Turns a failure with one of the run's work files into the RunStop that ends the run, worded as
 * what happened, the folder's path and what to do about it.
 */
#include "run/work_files.hpp"

#include <string>
#include <utility>

namespace talverine::run {

namespace {

std::string workPlace(const Run& run) {
    return run.workDirectory == run.dataDirectory ? "the data directory" : "the work folder";
}

}  // namespace

// Only builds the stop; the caller throws it. The path gets a line of its own because the sentence
// names the place only as "the data directory" or "the work folder".
RunStop workFileStop(const Run& run, std::string_view fileName, WorkFileProblem problem) {
    const std::string name(fileName);
    const std::string place = workPlace(run);
    std::string what;
    std::string advice;
    switch (problem) {
        case WorkFileProblem::CannotCreate:
            what = "The work file " + name + " cannot be created in " + place;
            advice = "Check that the directory can be written to.";
            break;
        case WorkFileProblem::CannotWrite:
            what = "The work file " + name + " could not be written in " + place;
            advice = "The disk may be full.";
            break;
        case WorkFileProblem::CannotRead:
            what = "The work file " + name + " could not be read back from " + place;
            advice = "The disk may be failing.";
            break;
    }
    return dataProblem({what, run.workDirectory, advice});
}

// On success the open file is moved out to the caller. Otherwise an empty occupant means the file
// could not be created, while a filled one says what stands in its place and becomes part of the
// message.
platform::File openWorkFileOrStop(Run& run, std::string_view fileName, bool empty) {
    platform::WorkFileResult opened = run.openWorkFile(fileName, empty);
    if (opened.file) return std::move(*opened.file);
    if (opened.occupant.empty()) throw workFileStop(run, fileName, WorkFileProblem::CannotCreate);
    throw dataProblem({std::string(fileName) + " in " + workPlace(run) + " is " + opened.occupant + ", not a work file.",
                       run.workDirectory, "Move it out of the way, then run again."});
}

}  // namespace talverine::run
