/*
 * Finds the match record's entry table, either one offered by linked-in code or one loaded from
 * the module once, and writes finished matches through it with MatchRecorder, which stops after
 * its first failure.
 */
#include "record/RecordModule.h"

#include "platform/Module.h"

namespace kestamo::record {

namespace {
// A function-local static is set up on first call, so an offer made from another file's static
// initialiser does not depend on the order of initialisation.
const RecordEntry*& linkedEntry()
{
    static const RecordEntry* entry = nullptr;
    return entry;
}
}  // namespace

void offerLinkedRecordEntry(const RecordEntry* entry)
{
    linkedEntry() = entry;
}

const RecordEntry* recordEntry(QString* whyNot)
{
    if (linkedEntry())
        return linkedEntry();
    // Looked for once: a missing module stays missing for the run.
    static QString why;
    // The lambda runs on the first call only; `why` and `loaded` keep its result for every later
    // call.
    static const RecordEntry* const loaded = [] {
        const auto entryFn = reinterpret_cast<RecordEntryFn>(
            moduleSymbol(kRecordModuleFile, kRecordStampName, kRecordStamp, kRecordEntryName, &why));
        return entryFn ? entryFn() : nullptr;
    }();
    // `whyNot` may be null; it is only written when nothing could be loaded.
    if (!loaded && whyNot)
        *whyNot = why;
    return loaded;
}

QString matchRecordPath(const std::filesystem::path& dataFolder)
{
    if (dataFolder.empty())
        return {};
    // A folder "data" gives "data/matches.sqlite".
    return QString::fromStdString((dataFolder / "matches.sqlite").string());
}

MatchRecorder::MatchRecorder(QString path, Reporter report) : path_(std::move(path)), report_(std::move(report)) {}

bool MatchRecorder::record(const MatchRow& row)
{
    // After one failure no write is tried again, and no second report is made.
    if (failed_)
        return false;
    QString reason;
    const RecordEntry* entry = recordEntry(&reason);
    if (entry && entry->write(path_, row, &reason))
        return true;
    // The flag is set before the report, so the reporter runs once for this recorder.
    failed_ = true;
    if (report_)
        report_(QStringLiteral("The match record %1 cannot be written: %2.\n\nPlay goes on; no more matches "
                               "are recorded until Kestamo starts again.")
                    .arg(path_, reason));
    return false;
}

}  // namespace kestamo::record
