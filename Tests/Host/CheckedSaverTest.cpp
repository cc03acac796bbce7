// The checking saver of the host's change and save commands: which answers
// of the save hooks, with which log records, count as failures.

#include "CheckedSaver.h"

#include "AmoLog.h"
#include "AmoObject.h"
#include "StandInFixture.h"

#include <sstream>

namespace {

// A plug-in whose hooks answer as told and log one record on the way.
class ToldSaver final : public Lurn::IProjectSaver {
public:
    bool answer = true;
    int level = -1; // none logged
    void SaveProjectData() override { Log(); }
    std::pair<bool, bool> SaveObjectData(const AmoObject*) override { return Log(), std::pair{answer, false}; }
    bool DeleteObjectData(const AmoObject*) override { return Log(), answer; }
    bool SaveObjectAssociations(const std::vector<AssociationData>&) override { return Log(), answer; }
    std::string GetObjectPath(const AmoObject*) const override { return "/active/projects/$p/users/$u.xml"; }

private:
    void Log() const
    {
        if (level >= 0)
            AmoLog(level, "told to log", "ToldSaver", __FILE__, __LINE__);
    }
};

class CheckedSaving : public TestSupport::StandInTest {};

TEST_F(CheckedSaving, FailuresAreFalseAnswersOrLoggedErrorsWhereTheAnswerSaysNothing)
{
    enum Hook { Project, Object, Delete, Associations };
    const struct {
        Hook hook;
        bool answer;
        int level;
        const char* report; // "" for none
    } rows[] = {
        {Project, true, -1, ""},
        {Project, true, 2, ""},
        {Project, true, 3, "Change 4: the save of the project file failed: told to log.\n"},
        {Object, true, 3, ""},
        {Object, false, -1, "Change 4: the save of User \"anna\" (projects/$p/users/$u.xml) failed.\n"},
        {Object, false, 3, "Change 4: the save of User \"anna\" (projects/$p/users/$u.xml) failed: told to log.\n"},
        {Delete, true, 3, ""},
        {Delete, false, 1, "Change 4: the removal of the files of User \"anna\" (projects/$p/users/$u.xml) failed.\n"},
        // No association file to change is an answer of its own.
        {Associations, false, 1, ""},
        {Associations, true, 3, ""},
        {Associations, false, 2,
         "Change 4: the association update of User \"anna\" (projects/$p/users/$u.xml) failed: told to log.\n"},
    };
    const AmoObject user(AmoType::User, 7, "anna");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.hook) + " " + std::to_string(row.answer) + " " + std::to_string(row.level));
        ToldSaver plugin;
        plugin.answer = row.answer;
        plugin.level = row.level;
        Host::CheckedSaver saver(plugin, "/active");
        saver.SetEntry(4);
        switch (row.hook) {
        case Project: saver.SaveProjectData(); break;
        case Object: EXPECT_EQ(saver.SaveObjectData(&user).first, row.answer); break;
        case Delete: EXPECT_EQ(saver.DeleteObjectData(&user), row.answer); break;
        case Associations: EXPECT_EQ(saver.SaveObjectAssociations({{&user, "usr2grp"}}), row.answer); break;
        }
        std::ostringstream err;
        EXPECT_EQ(saver.Report(err), *row.report == '\0');
        EXPECT_EQ(err.str(), row.report);
    }
    // Without an entry, as the save command calls the hooks, the line starts
    // on its own.
    ToldSaver plugin;
    plugin.answer = false;
    Host::CheckedSaver saver(plugin, "/active");
    saver.SaveObjectData(&user);
    std::ostringstream err;
    EXPECT_FALSE(saver.Report(err));
    EXPECT_EQ(err.str(), "The save of User \"anna\" (projects/$p/users/$u.xml) failed.\n");
}

} // namespace
