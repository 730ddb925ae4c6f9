/*
 * Implements the test fixture. Each engine slot is wired to a function that appends the text to
 * one process-wide SlotLog under the slot's name and records the calling thread. Constructing an
 * EngineFixture initializes the engine over two temporary folders, creates its working folder and
 * empties the log; destruction finalizes the engine. WriteProgram writes the files for one program
 * and lists the software, so later analyses find it as row 0.
 */
#include "engine_fixture.h"

#include "category_files.h"
#include "check.h"
#include "file_system.h"
#include "trace_kinds.h"

namespace {

void Record(const char* slot, const char* text) {
    Slots().texts[slot].push_back(text);
    // This is overwritten on each call, so only the thread of the last call is kept.
    Slots().threads[slot] = GetCurrentThreadId();
}

int OnSoftwareItem(const char* text) {
    Record("software", text);
    return 0;
}
int OnInstalledPath(const char* text) {
    Record("path", text);
    return 0;
}
void OnTrace(TraceKind kind, const char* text) { Record(TraceKindOf(kind).name, text); }
int OnCleanInfo(const char* text) {
    Record("clean", text);
    return 0;
}

}  // namespace

// A function-local static gives one log shared by every fixture, created on first use.
SlotLog& Slots() {
    static SlotLog log;
    return log;
}

EngineFixture::EngineFixture() : engine(app.Path(), temp.Path()) {
    engine.Initialize();
    CreateDirectories(engine.WorkDir);
    // The log is emptied here so that a test never sees records left by an earlier fixture.
    Slots() = SlotLog();
}

EngineFixture::~EngineFixture() { engine.Finalize(); }

void EngineFixture::WriteFile(const std::string& name, const StringList& records) {
    WriteDatabaseFile(engine.WorkDir, name, records);
}

void EngineFixture::WriteProgram(const std::map<std::string, StringList>& records_by_category) {
    WriteFile("SID_SW_LI.hdb", {"SWK|测试程序|Photo Tools|1.0|5.1|6.1|32位"});
    // The MAPPED row is SWK followed by each category file name in sorted map order. For example,
    // CF and PR give SWK|SID_SW_CF.hdb|SID_SW_PR.hdb.
    std::string mapped = "SWK";
    for (const auto& category : records_by_category) {
        const std::string name = "SID_SW_" + category.first + ".hdb";
        mapped += "|" + name;
        StringList records;
        for (const std::string& record : category.second) records.push_back("SWK|" + record);
        WriteFile(name, records);
    }
    WriteFile("SID_SW_MAPPED.hdb", {mapped});
    engine.ClearSoftwareList("SW");
    // The software slot is silenced while listing, so the catalogue entry does not land in the
    // log. It is then restored to whatever the test had connected.
    const TQXCallback slot = engine.OnSoftwareItem;
    engine.OnSoftwareItem = [](const char*) { return 0; };
    CHECK(engine.ListSoftware("SW", kFilterAll, kFilterAll));
    engine.OnSoftwareItem = slot;
}

void EngineFixture::ConnectAllSlots() {
    engine.OnSoftwareItem = OnSoftwareItem;
    engine.OnInstalledPath = OnInstalledPath;
    ConnectTraceSlots<OnTrace>(engine);
    engine.OnCleanInfo = OnCleanInfo;
}

FindingList FoundItems(const StringList& items) {
    FindingList findings;
    for (const std::string& item : items) findings.push_back(Finding::Found(item));
    return findings;
}

StringList ItemsOf(const FindingList& findings) {
    StringList items;
    for (const Finding& finding : findings) items.push_back(finding.item);
    return items;
}

StringList ShownOf(const FindingList& findings) {
    StringList texts;
    for (const Finding& finding : findings) texts.push_back(finding.Shown());
    return texts;
}
