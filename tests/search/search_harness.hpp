#pragma once
// A fixture database in C:\PAF\ of a test platform, opened as a run opens
// it, for the tests of the starting-individual screens.

#include <filesystem>
#include <string>

#include "paf/records.hpp"
#include "search/field_editor.hpp"
#include "shell/run.hpp"
#include "sort/record_store.hpp"
#include "support/fake_platform.hpp"
#include "support/paf_fixture.hpp"

namespace talverine::testing {

class SearchHarness {
public:
    SearchHarness() : services(fake.services()), store(services.memory) {}

    // Writes the database and opens INDIV2.DAT with its header read.
    void open(const PafFixture& db) {
        db.write(fake.driveC() / "PAF");
        context.IndivFile = fake.disk.openRead(dataDirectory + "INDIV2.DAT");
        context.IndivHeader = paf::readFileHeader(fake.disk, dataDirectory + "INDIV2.DAT").header;
    }

    std::string row(int r) const { return trimmedRow(fake.screen, r); }

    FakePlatform fake;
    platform::Platform services;
    shell::RunContext context;
    std::string dataDirectory = "C:\\PAF\\";
    sort::RecordStore store;
    sort::StoreRequest request;
    std::string outputFile = "OUT.TXT";
    bool outputDeclined = false;
    shell::Run run{services, context, dataDirectory, store, request, outputFile, outputDeclined};
    search::EditorState editor;
    paf::IndividualRecord record;
};

}  // namespace talverine::testing
