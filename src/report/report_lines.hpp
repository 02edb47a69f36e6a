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

    // Opens TV.IDX, NAME2.DAT and TEMP.DAT. Each of these throws
    // run::RunStop when a file fails.
    void open();
    // The report line of event k, asked in order from 1, as composed (not
    // yet cut to a line of the store); held until the next call.
    std::string_view line(std::int32_t k);
    // After the last line: names that could not be read on the way, or a
    // TV.IDX that could not be finished, stop the run here.
    void finish();

private:
    struct Parts;

    run::Run& run_;
    std::unique_ptr<Parts> parts_;
    bool withIndex_ = false;
};

// Releases the store the last stage left (run.handle), builds the line
// store in its place (run.handle), and sets run.columnHeader and
// run.nameWidth. Writes TV.IDX when an index is wanted. Throws
// run::RunStop when a file fails (the Run Again menu follows), or when a
// store cannot be created (the program ends).
void buildReportLines(run::Run& run);

}  // namespace talverine::report
