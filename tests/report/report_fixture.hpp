#pragma once
// A run as the report stage finds it: a PAF database in C:\DATA\, INDIV2.DAT
// open, TEMP.DAT holding the sorted events, the run's store, and what the
// stages before hand on: the sorted events and the composed report.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.hpp"
#include "report/line_store.hpp"
#include "report/report_lines.hpp"
#include "run/events.hpp"
#include "run/event_record.hpp"
#include "run/run.hpp"
#include "support/fake_platform.hpp"
#include "support/paf_fixture.hpp"
#include "support/stage_stops.hpp"

namespace talverine::report {

struct ReportFixture : ::testing::Test {
    testing::FakePlatform fake;
    platform::Platform platform = fake.services();
    run::RunContext context = startValues();
    store::RecordStore store{fake.memory};
    std::string dataDirectory = "C:\\DATA\\";
    std::string outputFile = "C:\\OUT\\REPORT.TXT";
    bool outputDeclined = false;
    bool pendingClear = false;
    run::Run run{platform, context, dataDirectory, store, outputFile, outputDeclined, pendingClear};
    testing::PafFixture db;
    run::SortedEvents events{0, "All birthdays"};
    ComposedReport composed;

    // The run options as the program starts, in the fixed clock's year.
    static run::RunContext startValues() {
        run::RunContext start;
        start.CurrentYear = 2026;
        start.OnlyBefore = 2026;
        return start;
    }

    ReportFixture() {
        std::filesystem::create_directories(dataFolder());
        std::filesystem::create_directories(fake.driveC() / "OUT");
        fake.screen.setColors(7, 1);
        fake.screen.clear();
    }

    std::filesystem::path dataFolder() const { return fake.driveC() / "DATA"; }
    std::filesystem::path outFolder() const { return fake.driveC() / "OUT"; }

    // Writes the database and opens INDIV2.DAT with its header, as the
    // execution driver leaves them.
    void writeDatabase() {
        db.write(dataFolder());
        context.IndivHeader = paf::readFileHeader(fake.disk, dataDirectory + "INDIV2.DAT").header;
        context.IndivFile = fake.disk.openRead(dataDirectory + "INDIV2.DAT");
        ASSERT_TRUE(context.IndivFile);
    }

    paf::IndividualRecord individual(paf::RecordNumber rin) const {
        return paf::readIndividual(*context.IndivFile, rin);
    }

    // The TEMP.DAT record of a birthday, as gathering and the sort pass
    // leave it; marriedTo gives a woman her husband's surname.
    run::EventRecord birthday(testing::PersonRef person, paf::RecordNumber marriedTo = 0) const {
        const paf::IndividualRecord record = individual(person.rin());
        run::EventRecord event;
        event.eventKey = paf::eventKey(paf::decodeDate(record.birthDate));
        event.number = person.rin();
        event.given1 = record.given1;
        event.given2 = record.given2;
        event.given3 = record.given3;
        event.surname = record.surname;
        event.title = record.title;
        event.sexOrMarriedSurname = marriedTo != 0 ? individual(marriedTo).surname : 0;
        event.idNumber = record.idNumber;
        return event;
    }

    run::EventRecord marriage(std::int32_t mrin, std::int32_t eventKey, std::int32_t husband, std::int32_t wife,
                                 bool divorced = false) const {
        run::EventRecord event;
        event.eventKey = eventKey;
        event.number = mrin;
        event.given1 = husband;
        event.given2 = wife;
        event.given3 = divorced ? 1 : 0;
        event.idNumber.fill(' ');
        return event;
    }

    // TEMP.DAT with these records in this order, open on EventFile.
    void writeEvents(const std::vector<run::EventRecord>& events) {
        context.EventFile = fake.disk.openWorkFile(dataDirectory + "TEMP.DAT", false).file;
        ASSERT_TRUE(context.EventFile);
        for (std::size_t i = 0; i < events.size(); ++i) {
            const run::EventBytes bytes = run::encodeEvent(events[i]);
            ASSERT_TRUE(context.EventFile->writeAt(i * run::kEventRecordSize, bytes));
        }
        this->events.count = static_cast<std::int32_t>(events.size());
    }

    // A line store holding these lines, as report composition leaves it.
    void storeLines(const std::vector<std::string>& lines) {
        composed.lines = LineStore(run, static_cast<std::int32_t>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) composed.lines.put(static_cast<std::int32_t>(i + 1), lines[i]);
        events.count = static_cast<std::int32_t>(lines.size());
    }

    std::vector<std::string> storedLines() const {
        std::vector<std::string> lines;
        for (std::int32_t k = 1; k <= composed.lines.count(); ++k) lines.push_back(composed.lines.line(k));
        return lines;
    }

    void writeIndexFile(const std::vector<std::string>& lines) const {
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        testing::writeFile(dataFolder() / "TV.IDX", text);
    }

    std::string screenRow(int row) const { return testing::trimmedRow(fake.screen, row); }
    std::string shownMessage() const { return testing::messageRow(fake.screen); }
};

// Lines joined with CR LF after each.
inline std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

inline std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

}  // namespace talverine::report
