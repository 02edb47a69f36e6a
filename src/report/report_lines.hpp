#pragma once
// Report line composition: one line of at most 120 characters per event of
// TEMP.DAT, kept in the line store, and the raw name index in TV.IDX.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "report/line_store.hpp"
#include "run/events.hpp"
#include "run/run.hpp"

namespace talverine::report {

// The report line of each sorted event of TEMP.DAT in turn, with the
// event's index lines written to TV.IDX as they come when an index is
// wanted.
class ReportLineMaker {
public:
    ReportLineMaker(run::Run& run, const run::SortedEvents& events);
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
    // The header of the columns of the lines.
    const std::string& columnHeader() const { return columnHeader_; }

private:
    struct Parts;

    run::Run& run_;
    const run::SortedEvents& events_;
    std::unique_ptr<Parts> parts_;
    std::string columnHeader_;
    bool withIndex_ = false;
};

// The report composed: one line for each sorted event, and the header of
// their columns.
struct ComposedReport {
    LineStore lines;
    std::string columnHeader;
};

// Composes the report of the sorted events into a line store, and writes
// TV.IDX when an index is wanted. Throws run::RunStop when a file fails
// (the Run Again menu follows), or when a store cannot be created (the
// program ends).
ComposedReport buildReportLines(run::Run& run, const run::SortedEvents& events);

}  // namespace talverine::report
