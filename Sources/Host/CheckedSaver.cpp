#include "CheckedSaver.h"

#include "AmoLog.h"
#include "AmoObject.h"

#include <cctype>

namespace fs = boost::filesystem;

namespace Host {

namespace {

constexpr int warningLevel = 2;
constexpr int errorLevel = 3;

std::size_t RecordCount()
{
    return StandIn::LogSink::Instance().Records().size();
}

// The records of the level or above logged from the first'th record on, joined.
std::string LoggedSince(std::size_t first, int level)
{
    std::string errors;
    const auto records = StandIn::LogSink::Instance().Records();
    for (std::size_t i = first; i < records.size(); ++i)
        if (records[i].level >= level)
            errors += (errors.empty() ? "" : "; ") + records[i].message;
    return errors;
}

} // namespace

std::string CheckedSaver::FileOf(const AmoObject* object) const
{
    const fs::path file = saver.GetObjectPath(object);
    return file.empty() ? std::string() : file.lexically_relative(activeDirectory).string();
}

void CheckedSaver::Fail(const std::string& what, const AmoObject* object, std::size_t firstRecord, int level)
{
    std::string text = what;
    if (object) {
        const std::string file = FileOf(object);
        text += " " + AmoObject::GetNameFromType(object->GetType()) + " \"" + object->GetName() + "\" (" +
                (file.empty() ? "no project file" : file) + ")";
    }
    const std::string errors = LoggedSince(firstRecord, level);
    failures.push_back({entry, text + " failed" + (errors.empty() ? "" : ": " + errors)});
}

void CheckedSaver::SaveProjectData()
{
    // The hook has no answer; an error that it logs is its failure.
    const std::size_t first = RecordCount();
    saver.SaveProjectData();
    if (!LoggedSince(first, errorLevel).empty())
        Fail("the save of the project file", nullptr, first, errorLevel);
}

std::pair<bool, bool> CheckedSaver::SaveObjectData(const AmoObject* object)
{
    const std::size_t first = RecordCount();
    const auto answer = saver.SaveObjectData(object);
    if (!answer.first)
        Fail("the save of", object, first, errorLevel);
    return answer;
}

bool CheckedSaver::DeleteObjectData(const AmoObject* object)
{
    const std::size_t first = RecordCount();
    const bool deleted = saver.DeleteObjectData(object);
    if (!deleted)
        Fail("the removal of the files of", object, first, errorLevel);
    return deleted;
}

bool CheckedSaver::SaveObjectAssociations(const std::vector<AssociationData>& associations)
{
    const std::size_t first = RecordCount();
    // Without a change the update tells of a failure only in the log,
    // which has a warning at least then.
    const bool changed = saver.SaveObjectAssociations(associations);
    if (!changed && !LoggedSince(first, warningLevel).empty())
        Fail("the association update of", associations.empty() ? nullptr : associations.front().object, first,
             warningLevel);
    return changed;
}

bool CheckedSaver::Report(std::ostream& err) const
{
    for (const auto* lines : {&warnings, &failures})
        for (const Line& line : *lines) {
            std::string text = line.text;
            if (line.entry)
                err << "Change " << line.entry << ": ";
            else
                text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            err << text << ".\n";
        }
    return failures.empty();
}

} // namespace Host
