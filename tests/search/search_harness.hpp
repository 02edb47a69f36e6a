#pragma once
// A fixture database in C:\PAF\ of a test platform, opened as a run opens
// it, for the tests of the starting-individual screens.

#include "paf/records.hpp"
#include "search/field_editor.hpp"
#include "support/paf_fixture.hpp"
#include "support/run_harness.hpp"

namespace talverine::testing {

// A run set up as the shell sets one up, with INDIV2.DAT opened as the
// run opens it before it asks for the starting individual.
class SearchHarness : public RunHarness {
public:
    // Writes the database and opens INDIV2.DAT with its header read.
    void open(const PafFixture& db) {
        write(db);
        context.IndivFile = fake.disk.openRead(dataDirectory + "INDIV2.DAT");
        context.IndivHeader = paf::readFileHeader(fake.disk, dataDirectory + "INDIV2.DAT").header;
    }

    search::EditorState editor;
    paf::IndividualRecord record;
};

}  // namespace talverine::testing
