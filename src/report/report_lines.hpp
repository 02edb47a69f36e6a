#pragma once
// Report line composition: one line of at most 120 characters per event of
// TEMP.DAT, kept in the line store, and the raw name index in TV.IDX.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace talverine::report {

// The report line of each sorted event of TEMP.DAT in turn, with the
// event's index lines written to TV.IDX as they come when an index is
// wanted. Made, it sets run.columnHeader and run.nameWidth.
class ReportLineMaker {
public:
    explicit ReportLineMaker(run::Run& run);
    ReportLineMaker(const ReportLineMaker&) = delete;
    ReportLineMaker& operator=(const ReportLineMaker&) = delete;
    ~ReportLineMaker();

    // Opens TV.IDX, NAME2.DAT and TEMP.DAT; false once the user has been
    // told why one could not be.
    bool open();
    // The report line of event k, asked in order from 1, as composed (not
    // yet cut to a line of the store); held until the next call. Nothing
    // when TEMP.DAT could not be read: problem() tells it.
    std::optional<std::string_view> line(std::int32_t k);
    // After the last line: false when names could not be read on the way
    // or TV.IDX could not be finished, which problem() tells.
    bool finish();
    const std::string& problem() const { return problem_; }

private:
    struct Parts;

    run::Run& run_;
    std::unique_ptr<Parts> parts_;
    bool withIndex_ = false;
    std::string problem_;
};

// Releases the store the last stage left (run.handle), builds the line
// store in its place (run.handle), and sets run.columnHeader and
// run.nameWidth. Writes TV.IDX when an index is wanted. False when a file
// could not be written (the user was told); the Run Again menu follows.
// A store that cannot be created ends the program after its message.
bool buildReportLines(run::Run& run);

}  // namespace talverine::report
