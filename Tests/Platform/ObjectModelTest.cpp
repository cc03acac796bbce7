// The stand-in's containers: name lookups of id arrays as the array and the
// names change, also of names that share a hash, the order of a sorted enum
// as members are added, given new indexes or removed, indexes of every form
// and the ids it refuses, the lists a removal unlinks an id from and the order it leaves
// them in, the data point views that leave with their view and are made when
// first asked for, empty parameter sets and metadata, data point properties
// through a restore and the clean-up's restore of them all, the order of the
// listing of all objects, and the URNs of data points.

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class ObjectModel : public ::testing::Test {
protected:
    std::shared_ptr<AmoChannel> Object(const std::string& name) { return dom.Create<AmoChannel>(AMO_INVALID_ID, name); }

    // The names of the enum's members in order.
    static std::vector<std::string> Order(const AmoEnum& container)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < container.GetSize(); ++i)
            names.push_back(container.GetObjectAt_ptr(i)->GetName());
        return names;
    }

    // Each lookup test runs on a short array, which is searched in full, and
    // on one that starts with objects of other names, long enough to be
    // looked up through its name index.
    static constexpr std::size_t FILLERS[] = {0, AmoIdArray::indexFrom};
    // An array that starts with `count` objects of names no test uses.
    AmoIdArray FilledArray(std::size_t count)
    {
        AmoIdArray array(dom.GetContainer());
        for (std::size_t i = 0; i < count; ++i)
            array.Add(*Object("filler" + std::to_string(i)));
        return array;
    }

    AmoDOM dom;
};

// Every step changes the array or a name, then looks a name up: the index
// that an add keeps must give what a search of the array gives.
TEST_F(ObjectModel, IdArrayLookupFollowsAddsRemovalsAndRenames)
{
    for (const std::size_t fillers : FILLERS) {
        SCOPED_TRACE(fillers);
        AmoIdArray array = FilledArray(fillers);
        const auto a = Object("A");
        const auto b = Object("B");
        const auto second = Object("A");
        array.Add(*a);
        EXPECT_EQ(array.Get_ptr("A"), a);
        EXPECT_EQ(array.Get_ptr("B"), nullptr);
        array.Add(*b);
        array.Add(*second);
        EXPECT_EQ(array.Get_ptr("B"), b);
        EXPECT_EQ(array.Get_ptr("A"), a); // the first of a name

        a->SetName("C"); // renamed after it was indexed
        EXPECT_EQ(array.Get_ptr("C"), a);
        EXPECT_EQ(array.Get_ptr("A"), second);

        array.Remove(b->GetObjectID());
        EXPECT_EQ(array.Get_ptr("B"), nullptr);

        dom.GetObjectMap().Remove(second->GetObjectID()); // gone from the model, id still listed
        EXPECT_EQ(array.Get_ptr("A"), nullptr);

        const auto late = Object("Late"); // named before the add, as the loader does
        late->SetName("Later");
        array.Add(*late);
        EXPECT_EQ(array.Get_ptr("Later"), late);
    }
}

// Two names that the name index keys alike: each finds its own first object,
// whichever of them came first and however the array changes.
TEST_F(ObjectModel, IdArrayLookupTellsNamesOfOneHashApart)
{
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string x, y;
    for (int i = 0; x.empty(); ++i) {
        const std::string name = "n" + std::to_string(i);
        if (const auto [it, added] = seen.emplace(AmoIdArray::NameHash(name), name); !added) {
            x = it->second;
            y = name;
        }
    }
    for (const std::size_t fillers : FILLERS) {
        SCOPED_TRACE(fillers);
        AmoIdArray array = FilledArray(fillers);
        const auto firstX = Object(x);
        const auto firstY = Object(y);
        const auto secondY = Object(y);
        array.Add(*firstX);
        EXPECT_EQ(array.Get_ptr(y), nullptr);
        array.Add(*firstY);
        array.Add(*secondY);
        EXPECT_EQ(array.Get_ptr(x), firstX);
        EXPECT_EQ(array.Get_ptr(y), firstY);
        array.Remove(firstX->GetObjectID()); // rebuilt: y leads its hash now
        EXPECT_EQ(array.Get_ptr(x), nullptr);
        EXPECT_EQ(array.Get_ptr(y), firstY);
        array.Add(*firstX);
        EXPECT_EQ(array.Get_ptr(x), firstX);
        dom.GetObjectMap().Remove(firstY->GetObjectID());
        EXPECT_EQ(array.Get_ptr(y), secondY);
        EXPECT_EQ(array.Get_ptr(x), firstX);
    }
}

// Adds in this order give the order of a stable sort by the sort index:
// numeric when both are decimal, byte order otherwise, equal ones in the
// order of their adds.
TEST_F(ObjectModel, SortedEnumKeepsTheOrderOfAStableSort)
{
    const auto element = dom.Create<AmoTypedElement>(AMO_INVALID_ID, "Room");
    const std::vector<std::pair<std::string, std::string>> adds = {
        {"v2", "2"}, {"v10", "10"}, {"v1", "1"}, {"vb", "b"}, {"v10'", "10"}, {"v9", "9"}, {"va", "a"}, {"v11", "11"},
    };
    std::vector<std::shared_ptr<AmoChannel>> objects;
    for (const auto& [name, index] : adds) {
        objects.push_back(Object(name));
        element->AddSorted(objects.back().get(), index);
    }
    EXPECT_EQ(Order(*element), (std::vector<std::string>{"v1", "v2", "v9", "v10", "v10'", "v11", "va", "vb"}));
    EXPECT_EQ(element->GetSortIndexByID(objects[1]->GetObjectID()), "10");
    EXPECT_EQ(element->GetNextSortIndex(), "12");

    // A second link of a member moves it (before the equal ones it stood
    // before); a removal forgets it.
    element->AddSorted(objects[2].get(), "10");
    EXPECT_EQ(Order(*element), (std::vector<std::string>{"v2", "v9", "v1", "v10", "v10'", "v11", "va", "vb"}));
    element->Remove(objects[7]->GetObjectID());
    EXPECT_FALSE(element->Contains(objects[7]->GetObjectID()));
    EXPECT_EQ(element->GetSortIndexByID(objects[7]->GetObjectID()), "");
    EXPECT_EQ(element->GetNextSortIndex(), "11");
}

// Sort indexes of every form keep their text and their place: leading
// zeros, decimals too long for a number, the empty index and texts, added
// in any order, also after a second link gives a member another form.
TEST_F(ObjectModel, SortedEnumKeepsIndexesOfEveryForm)
{
    struct Case {
        std::vector<std::string> indexes; // added in this order
        std::vector<std::string> sorted;
        std::string next;
    };
    const std::vector<Case> cases = {
        {{"07", "7", "0", "", "x", "10"}, {"", "0", "7", "07", "10", "x"}, "11"},
        {{"12345678901234567890", "999999999999999999", "1000000000000000000", "0001"},
         {"0001", "999999999999999999", "1000000000000000000", "12345678901234567890"},
         "12345678901234567891"},
        {{"b", "a1", "a", "00", "000"}, {"00", "000", "a", "a1", "b"}, "1"},
    };
    for (const auto& c : cases) {
        const auto element = dom.Create<AmoTypedElement>(AMO_INVALID_ID, "Room");
        std::map<std::string, std::shared_ptr<AmoChannel>> byIndex;
        for (const auto& index : c.indexes) {
            byIndex[index] = Object(index);
            element->AddSorted(byIndex[index].get(), index);
        }
        EXPECT_EQ(Order(*element), c.sorted);
        EXPECT_EQ(element->GetNextSortIndex(), c.next);
        for (const auto& [index, object] : byIndex)
            EXPECT_EQ(element->GetSortIndexByID(object->GetObjectID()), index);
        // Each member in turn takes the last member's index and gives it back.
        for (const auto& [index, object] : byIndex) {
            element->AddSorted(object.get(), "~");
            EXPECT_EQ(Order(*element).back(), index);
            element->AddSorted(object.get(), index);
            EXPECT_EQ(Order(*element), c.sorted);
            EXPECT_TRUE(element->Contains(object->GetObjectID()));
        }
        for (const auto& [index, object] : byIndex)
            EXPECT_TRUE(element->Remove(object->GetObjectID()));
        EXPECT_EQ(element->GetSize(), 0u);
    }
}

// Each member's sort index is kept once, in the index by id: it must stay
// the member's through the growth of that index, new indexes for all and
// removals of others.
TEST_F(ObjectModel, SortedEnumKeepsEachIndexThroughGrowthAndUpdates)
{
    const auto element = dom.Create<AmoTypedElement>(AMO_INVALID_ID, "Room");
    std::vector<std::shared_ptr<AmoChannel>> objects;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(Object("c" + std::to_string(i)));
        element->AddSorted(objects.back().get(), std::to_string(1000 - i));
        expected.insert(expected.begin(), objects.back()->GetName());
    }
    EXPECT_EQ(Order(*element), expected);
    std::map<std::uint32_t, std::string> reversed;
    for (int i = 0; i < 300; ++i)
        reversed[objects[i]->GetObjectID()] = std::to_string(i);
    element->UpdateSortIndices(reversed);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Order(*element), expected);
    for (int i = 0; i < 300; i += 2)
        EXPECT_TRUE(element->Remove(objects[i]->GetObjectID()));
    std::erase_if(expected, [](const std::string& name) { return std::stoi(name.substr(1)) % 2 == 0; });
    EXPECT_EQ(Order(*element), expected);
    EXPECT_EQ(element->GetSortIndexByID(objects[299]->GetObjectID()), "299");
    EXPECT_EQ(element->GetNextSortIndex(), "300");
}

// An id that the enum holds already, owned or linked, is refused as a
// second owned member: the enum stays as it was, and one removal leaves
// no copy of the id behind.
TEST_F(ObjectModel, SortedEnumRefusesAnIdItHoldsAlready)
{
    for (const bool linkedFirst : {false, true}) {
        SCOPED_TRACE(linkedFirst ? "linked first" : "owned first");
        const auto element = dom.Create<AmoTypedElement>(AMO_INVALID_ID, "Room");
        const auto object = Object("A");
        const auto id = object->GetObjectID();
        ASSERT_TRUE(linkedFirst ? element->AddSorted(object.get(), "1") : element->AddOwned(object, "1"));
        EXPECT_FALSE(element->AddOwned(object, "2"));
        EXPECT_EQ(element->GetSize(), 1u);
        EXPECT_EQ(element->GetSortIndexByID(id), "1");
        EXPECT_TRUE(element->Remove(id));
        EXPECT_FALSE(element->Contains(id));
        EXPECT_EQ(element->GetSize(), 0u);
        EXPECT_FALSE(element->AddOwned(nullptr));
    }
}

// A removal unlinks the id from the lists that hold it at that moment,
// whatever links and unlinks came before; a list that left the model is
// no longer kept in step.
TEST_F(ObjectModel, RemovalUnlinksFromTheListsThatHoldTheId)
{
    const auto root = dom.GetRoot_ptr();
    const auto user = root->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "u");
    const auto id = user->GetObjectID();
    const auto group = root->GetGroups_ptr()->AddGroup_ptr(AMO_INVALID_ID, "g");
    const auto location =
        root->GetTypedElementRoot_ptr()->AddTypedElement_ptr("l", "Location", "Room", 0, "", "", AMO_INVALID_ID);
    for (int round = 0; round < 2; ++round) {
        group->AddUser(id);
        group->DelUser(id);
    }
    group->AddUser(id);
    location->AddSorted(user.get(), "1");
    location->Remove(id);
    location->AddSorted(user.get(), "2");
    const auto gone = root->GetGroups_ptr()->AddGroup_ptr(AMO_INVALID_ID, "gone");
    gone->AddUser(id);
    ASSERT_TRUE(dom.GetObjectMap().Remove(gone->GetObjectID()));

    EXPECT_TRUE(root->GetUsers_ptr()->Delete(id));
    EXPECT_TRUE(group->Users().empty());
    EXPECT_FALSE(location->Contains(id));
    EXPECT_EQ(gone->Users(), std::vector<std::uint32_t>{id});
}

// Members leave in any order, through their container or the object map:
// the others keep their order in the container, in the group that lists
// them and in the users' container, and lookups see just them. Sort
// indexes that repeat or mix decimal and other texts included.
TEST_F(ObjectModel, RemovalsInAnyOrderKeepTheOthersInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> sortIndexes;
        std::vector<std::size_t> removals; // positions in the order of the adds
    };
    const Case cases[] = {
        {"front first", {"1", "2", "3", "4", "5", "6"}, {0, 1, 2, 3}},
        {"back first", {"1", "2", "3", "4", "5", "6"}, {5, 4, 3}},
        {"from the middle", {"1", "2", "3", "4", "5", "6"}, {2, 3, 1, 4}},
        {"repeated indexes", {"1", "1", "2", "2", "2", "3"}, {3, 0, 4, 1}},
        {"mixed indexes", {"9", "10", "1a", "b", "", "9a", "08"}, {1, 4, 0, 5, 6}},
    };
    const auto root = dom.GetRoot_ptr();
    const auto users = root->GetUsers_ptr();
    // A group that links to few users and one that links to many.
    for (const Case& c : cases) {
        for (const int others : {0, 40}) {
            SCOPED_TRACE(std::string(c.name) + ", group of " + std::to_string(others) + " more");
            const auto group = root->GetGroups_ptr()->AddGroup_ptr(AMO_INVALID_ID, "g");
            std::vector<std::uint32_t> otherIds;
            for (int i = 0; i < others; ++i) {
                otherIds.push_back(users->AddUser_ptr(AMO_INVALID_ID, "other")->GetObjectID());
                group->AddUser(otherIds.back());
            }
            const auto element = dom.Create<AmoTypedElement>(AMO_INVALID_ID, "Room");
            std::vector<std::shared_ptr<AmoUser>> added;
            for (std::size_t i = 0; i < c.sortIndexes.size(); ++i) {
                const std::string name = std::string(c.name) + std::to_string(others) + "-" + std::to_string(i);
                added.push_back(users->AddUser_ptr(AMO_INVALID_ID, name));
                element->AddSorted(added.back().get(), c.sortIndexes[i]);
                group->AddUser(added.back()->GetObjectID());
                added.back()->AddGroup(group->GetObjectID());
            }
            std::vector<std::string> expected = Order(*element);
            std::vector<std::uint32_t> expectedUsers = group->Users();
            for (std::size_t step = 0; step < c.removals.size(); ++step) {
                const auto& gone = added[c.removals[step]];
                SCOPED_TRACE(gone->GetName());
                const std::uint32_t id = gone->GetObjectID();
                // Every other one is unlinked by the container first.
                if (step % 2 == 1) {
                    EXPECT_TRUE(element->Remove(id));
                }
                EXPECT_TRUE(dom.GetObjectMap().Remove(id));
                std::erase(expected, gone->GetName());
                std::erase(expectedUsers, id);
                EXPECT_EQ(Order(*element), expected);
                EXPECT_EQ(group->Users(), expectedUsers);
                EXPECT_FALSE(element->Contains(id));
                EXPECT_FALSE(users->Contains(id));
                EXPECT_EQ(element->GetObjectByName_ptr(gone->GetName(), AmoType::Any), nullptr);
            }
            for (const auto& user : added) {
                if (!dom.GetObjectMap().Contains(user->GetObjectID()))
                    continue;
                EXPECT_EQ(element->GetObjectByName_ptr(user->GetName(), AmoType::Any), user);
                EXPECT_EQ(users->GetObjectByName_ptr(user->GetName(), AmoType::User), user);
            }
            // The others leave as well: the group keeps the rest in order.
            for (const auto other : otherIds)
                EXPECT_TRUE(dom.GetObjectMap().Remove(other));
            std::erase_if(expectedUsers, [&](std::uint32_t id) {
                return std::find(otherIds.begin(), otherIds.end(), id) != otherIds.end();
            });
            EXPECT_EQ(group->Users(), expectedUsers);
            // The container empties whatever is left.
            element->DeleteAll();
            EXPECT_EQ(element->GetSize(), 0u);
        }
    }
}

// A channel view or mapping leaves the model with its data point view
// container and the views in it, whether its container deletes it or the
// object map removes it (as the platform does for a deleted object).
TEST_F(ObjectModel, ViewsLeaveWithTheirDataPointViews)
{
    const auto root = dom.GetRoot_ptr();
    const std::uint32_t channel = Object("Light")->GetObjectID();
    struct Kind {
        const char* name;
        std::shared_ptr<AmoEnum> container;
        std::function<std::shared_ptr<AmoObject>()> make;
    };
    const Kind kinds[] = {
        {"channel view", root->GetChannelViews_ptr(),
         [&] {
             return root->GetChannelViews_ptr()->AddChannelView_ptr("v", channel, "t", "u", 0, "V", "", AMO_INVALID_ID);
         }},
        {"channel mapping", root->GetChannelMappings_ptr(),
         [&] {
             return root->GetChannelMappings_ptr()->AddChannelMapping_ptr("m", channel, "t", "u", "M", "",
                                                                          AMO_INVALID_ID);
         }},
    };
    for (const Kind& kind : kinds) {
        for (const bool byMap : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) +
                         (byMap ? ", removed by the object map" : ", deleted by its container"));
            const auto view = kind.make();
            auto* base = dynamic_cast<IAmoChannelViewBase*>(view.get());
            ASSERT_NE(base, nullptr);
            const auto dpView = base->DPViews().AddDPView_ptr("d", channel, 0, "t", 0, "D", AMO_INVALID_ID);
            ASSERT_TRUE(dpView);
            const std::uint32_t ids[] = {view->GetObjectID(), base->GetDPViews_ptr()->GetObjectID(),
                                         dpView->GetObjectID()};
            ASSERT_TRUE(byMap ? dom.GetObjectMap().Remove(ids[0]) : kind.container->Delete(ids[0]));
            for (const std::uint32_t id : ids)
                EXPECT_FALSE(dom.GetObjectMap().Contains(id)) << id;
            EXPECT_FALSE(kind.container->Contains(ids[0]));
        }
    }
}

// Most views have no data point views: their container is made by the first
// request, filed in the model while the view is there, and a view that
// never had one leaves none behind.
TEST_F(ObjectModel, ViewsMakeTheirDataPointViewsWhenFirstAskedFor)
{
    const auto views = dom.GetRoot_ptr()->GetChannelViews_ptr();
    auto& map = dom.GetObjectMap();
    const std::size_t before = map.Count();
    const auto unused = views->AddChannelView_ptr("unused", 0, "t", "u", 0, "U", "", AMO_INVALID_ID);
    ASSERT_TRUE(views->Delete(unused->GetObjectID()));
    EXPECT_EQ(map.Count(), before);

    const auto asked = views->AddChannelView_ptr("asked", 0, "t", "u", 0, "A", "", AMO_INVALID_ID);
    const auto container = asked->GetDPViews_ptr();
    ASSERT_TRUE(container);
    EXPECT_EQ(map.GetObject_ptr(container->GetObjectID()), container);
    EXPECT_EQ(&asked->DPViews(), container.get());

    // Asked for only after the view left the model.
    const auto late = views->AddChannelView_ptr("late", 0, "t", "u", 0, "L", "", AMO_INVALID_ID);
    ASSERT_TRUE(map.Remove(late->GetObjectID()));
    ASSERT_TRUE(late->GetDPViews_ptr());
    EXPECT_FALSE(map.Contains(late->GetDPViews_ptr()->GetObjectID()));
}

// Parameter sets and metadata are made by their first entry: every reading
// before and after gives what a filled one gives.
TEST_F(ObjectModel, EmptyParameterSetsAndMetadataAnswerAsFilledOnes)
{
    const auto target = Object("Target");
    ASSERT_TRUE(target->SetParameter("Visu", "icon", "7"));
    struct Case {
        const char* name;
        std::function<void(AmoChannel&)> change;
        std::optional<std::string> icon; // Visu/icon afterwards
        std::size_t sets;
    };
    const Case cases[] = {
        {"untouched", [](AmoChannel&) {}, std::nullopt, 0},
        {"written", [](AmoChannel& c) { ASSERT_TRUE(c.SetParameter("Visu", "icon", "3")); }, "3", 1},
        {"referenced first",
         [&](AmoChannel& c) {
             ASSERT_TRUE(c.CreateReferencedParameter("Visu", "icon", target->GetObjectID(), target, "Visu", "icon",
                                                     AmoParameterSet::CreateOrReplace));
         },
         "7", 0},
        {"emptied and written again",
         [](AmoChannel& c) {
             ASSERT_TRUE(c.SetParameter("Visu", "icon", "3"));
             c.RemoveAll();
             ASSERT_TRUE(c.SetParameter("Other", "x", "1"));
         },
         std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = Object("Channel");
        c.change(*object);
        EXPECT_EQ(object->GetParameter("Visu", "icon"), c.icon);
        EXPECT_EQ(object->GetParameterSets().size(), c.sets);
        EXPECT_EQ(object->GetReference("Visu", "other"), nullptr);
    }

    const auto object = Object("Meta");
    EXPECT_TRUE(object->MetaData().empty());
    EXPECT_EQ(object->GetMetaData("k"), std::nullopt);
    EXPECT_FALSE(object->RemoveMetaData("k"));
    object->SetMetaData("k", ""); // present, though empty
    EXPECT_EQ(object->GetMetaData("k"), std::string());
    EXPECT_EQ(object->MetaData().size(), 1u);
    object->ClearMetaData();
    EXPECT_TRUE(object->MetaData().empty());
    object->SetMetaData("k", "v");
    EXPECT_EQ(object->GetMetaData("k"), "v");

    // Objects given the same first entry may share it; a change to one
    // reaches no other.
    const auto first = Object("First");
    const auto second = Object("Second");
    const auto third = Object("Third");
    for (const auto& o : {first, second, third})
        o->SetMetaData("Mark", "true");
    second->SetMetaData("Mark", "false");
    third->SetMetaData("Other", "1");
    EXPECT_TRUE(first->RemoveMetaData("Mark"));
    EXPECT_EQ(first->GetMetaData("Mark"), std::nullopt);
    EXPECT_EQ(second->GetMetaData("Mark"), "false");
    EXPECT_EQ(third->GetMetaData("Mark"), "true");
    EXPECT_EQ(third->GetMetaData("Other"), "1");
    EXPECT_EQ(second->MetaData().size(), 1u);
    EXPECT_EQ(first->GetMetaData("Other"), std::nullopt);
}

// The rarely set fields of a data point answer their defaults until a first
// change, and read the same through a copy, as the configuration service's
// restore makes one.
TEST_F(ObjectModel, DataPointPropertiesSurviveTheRestoreOfTheUnconfiguredState)
{
    const auto dataPoint = dom.Create<AmoKnxDP>(AMO_INVALID_ID, "Switch");
    EXPECT_TRUE(dataPoint->GetExtras().minProperty.empty());
    EXPECT_EQ(dataPoint->GetExtras().cacheTimeout, 0u);
    dataPoint->EditExtras().minProperty = "0";
    dataPoint->EditExtras().unitProperty = std::string("%");
    dataPoint->KeepUnconfigured();
    dataPoint->EditExtras().minProperty = "";
    dataPoint->EditExtras().unitProperty = "K";
    dataPoint->EditExtras().extendedTypeUrn = "de.lurn.schema.datapoints.Bool";
    dataPoint->EditExtras().pollingTime = 5000;
    EXPECT_TRUE(dataPoint->GetExtras().minProperty.empty());
    EXPECT_EQ(dataPoint->GetExtras().pollingTime, 5000u);
    dataPoint->RestoreUnconfigured();
    EXPECT_EQ(dataPoint->GetExtras().minProperty, "0");
    EXPECT_EQ(dataPoint->GetExtras().unitProperty, "%");
    EXPECT_TRUE(dataPoint->GetExtras().extendedTypeUrn.empty());
    EXPECT_EQ(dataPoint->GetExtras().pollingTime, 0u);

    // A state kept before any change gives the defaults back.
    const auto plain = dom.Create<AmoKnxDP>(AMO_INVALID_ID, "Plain");
    plain->KeepUnconfigured();
    plain->SetExtras({60000, 0, "", "1", "", "", "", ""});
    EXPECT_EQ(plain->GetExtras().maxProperty, "1");
    plain->RestoreUnconfigured();
    EXPECT_TRUE(plain->GetExtras() == AmoDP::Extras{});
}

// Extras back at their defaults leave the kept state in place; a restore
// ends it, so that the next configuration keeps the state anew.
TEST_F(ObjectModel, KeptUnconfiguredStateOutlivesDefaultExtrasAndEndsWithTheRestore)
{
    const auto dataPoint = dom.Create<AmoKnxDP>(AMO_INVALID_ID, "Switch");
    dataPoint->SetOperations(1);
    dataPoint->address.read = 10;
    dataPoint->KeepUnconfigured();
    dataPoint->SetExtras({0, 0, "", "", "%", "", "", ""});
    dataPoint->SetExtras({});
    dataPoint->SetOperations(3);
    dataPoint->address.read = 20;
    dataPoint->RestoreUnconfigured();
    EXPECT_EQ(dataPoint->GetOperations(), 1u);
    EXPECT_EQ(dataPoint->address.read, 10u);
    EXPECT_TRUE(dataPoint->GetExtras() == AmoDP::Extras{});

    dataPoint->SetOperations(2);
    dataPoint->KeepUnconfigured();
    dataPoint->SetOperations(7);
    dataPoint->RestoreUnconfigured();
    EXPECT_EQ(dataPoint->GetOperations(), 2u);
    dataPoint->SetOperations(5);
    dataPoint->RestoreUnconfigured();
    EXPECT_EQ(dataPoint->GetOperations(), 5u);
}

// The object model lists its objects in id order, whatever the order they
// came in (the host's "show" prints that list).
TEST_F(ObjectModel, AllListsObjectsInIdOrder)
{
    for (const std::uint32_t id : {5000u, 42u, 900000u, 7u})
        dom.Create<AmoChannel>(id, "c" + std::to_string(id));
    std::vector<std::uint32_t> ids;
    for (const auto& object : dom.GetObjectMap().All())
        ids.push_back(object->GetObjectID());
    ASSERT_GE(ids.size(), 4u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (const std::uint32_t id : {5000u, 42u, 900000u, 7u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

} // namespace

namespace {

// A data point of a channel with a URN is found by the URN that the
// channel's gives it, as views name their data points.
TEST(PlatformUrns, DataPointsByTheirChannelsUrn)
{
    Lurn::BasePlatform platform;
    auto dom = platform.GetDom();
    auto channel = dom->Create<AmoChannel>(AMO_INVALID_ID, "Light");
    auto dataPoint = dom->Create<AmoKnxDP>(AMO_INVALID_ID, "Switch");
    channel->DataPoints().Add(*dataPoint);
    dom->Urns().Register("urn:vak:chn:Own.Server:Light", channel->GetObjectID());
    const std::pair<const char*, std::shared_ptr<AmoObject>> cases[] = {
        {"urn:vak:dp:Own.Server:Light:Switch", dataPoint},
        {"urn:vak:dp:Own.Server:Light:Status", nullptr},
        {"urn:vak:dp:Own.Server:Dark:Switch", nullptr},
        {"urn:vak:dp:Switch", nullptr},
        {"urn:lurn:dp:Own.Server:Light:Switch", nullptr},
    };
    for (const auto& [urn, expected] : cases) {
        EXPECT_EQ(platform.GetObjectByUrn_ptr(urn), expected) << urn;
        EXPECT_EQ(platform.GetObjectIdByUrn(urn), expected ? expected->GetObjectID() : AMO_INVALID_ID) << urn;
    }
}

// The start of a clean-up gives every configured data point of the model,
// whatever kind and wherever it lies among other objects, its state from
// before its configuration; a data point never configured keeps its own.
TEST(PlatformCleanUp, RestoresEveryConfiguredDataPoint)
{
    Lurn::BasePlatform platform;
    auto dom = platform.GetDom();
    std::vector<std::shared_ptr<AmoDP>> configured;
    for (int i = 0; i < 40; ++i) {
        dom->Create<AmoChannel>(AMO_INVALID_ID, "Channel " + std::to_string(i));
        std::shared_ptr<AmoDP> dataPoint;
        if (i % 2 == 0)
            dataPoint = dom->Create<AmoKnxDP>(AMO_INVALID_ID, "Knx " + std::to_string(i));
        else
            dataPoint = dom->Create<AmoVarDP>(AMO_INVALID_ID, "Var " + std::to_string(i));
        dataPoint->KeepUnconfigured();
        dataPoint->SetOperations(3);
        dataPoint->SetExtras({0, 0, "", "", "%", "", "", ""});
        configured.push_back(dataPoint);
    }
    const auto untouched = dom->Create<AmoKnxDP>(AMO_INVALID_ID, "Untouched");
    untouched->SetOperations(5);
    platform.PrepareCleanUp();
    for (const auto& dataPoint : configured) {
        EXPECT_EQ(dataPoint->GetOperations(), 0u) << dataPoint->GetName();
        EXPECT_TRUE(dataPoint->GetExtras() == AmoDP::Extras{}) << dataPoint->GetName();
    }
    EXPECT_EQ(untouched->GetOperations(), 5u);
}

} // namespace

namespace {

// Channels and views of one type hold one copy of the type URN; each text
// reads back as given, also once many texts have come and gone.
TEST(SharedTexts, SameTextOneCopy)
{
    const SharedText first("de.lurn.schema.channels.Switch");
    const SharedText second(std::string("de.lurn.schema.channels.Switch"));
    const SharedText other("de.lurn.schema.channels.Dimmer");
    EXPECT_EQ(&first.Get(), &second.Get());
    EXPECT_EQ(other, "de.lurn.schema.channels.Dimmer");
    EXPECT_TRUE(SharedText("").empty());
    EXPECT_EQ(SharedText().Get(), "");
    for (int round = 0; round < 3; ++round) {
        std::vector<SharedText> texts;
        for (int i = 0; i < 200; ++i)
            texts.emplace_back("type." + std::to_string(round % 2) + "." + std::to_string(i));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(texts[i], "type." + std::to_string(round % 2) + "." + std::to_string(i));
    }
    EXPECT_EQ(first, "de.lurn.schema.channels.Switch");
    EXPECT_EQ(&SharedText("de.lurn.schema.channels.Switch").Get(), &first.Get());
}

} // namespace

namespace {

// Group address texts: three levels (5/3/8 bits), two levels (5/11 bits) or
// a plain decimal; anything else, a part out of range included, is 0.
TEST(KnxAddresses, GroupAddressTexts)
{
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"1/2/3", 2563},  {"31/7/255", 65535}, {"0/0/0", 0},    {"32/0/0", 0},   {"1/8/0", 0},
        {"1/0/256", 0},   {"1/2", 2050},       {"31/2047", 65535}, {"1/2048", 0}, {"7", 7},
        {"65535", 65535}, {"65536", 0},        {"", 0},         {"/", 0},        {"1//3", 0},
        {"1/2/", 0},      {"/1/2", 0},         {"1/2/3/4", 0},  {"1/2/3/", 0},   {"-1", 0},
        {"+1", 0},        {" 1", 0},           {"1 ", 0},       {"a/b/c", 0},    {"0x10", 0},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(AmoKnxDP::AddressFromString(text), address) << text;
}

} // namespace
