#pragma once
// The id maps of a loaded project.

#include <boost/bimap.hpp>
#include <boost/bimap/multiset_of.hpp>
#include <boost/bimap/unordered_set_of.hpp>
#include <cstdint>
#include <string>

// One-to-one: an object's GUID text and its DOM id. An insertion whose GUID
// or id is present already leaves the map unchanged.
using GuidIdBimap =
    boost::bimap<boost::bimaps::unordered_set_of<std::string>, boost::bimaps::unordered_set_of<std::uint32_t>>;

// A parent's DOM id (left, any number of children) and its children's ids
// (right, one parent each). An insertion for a present child changes nothing.
using ParentChildBimap =
    boost::bimap<boost::bimaps::multiset_of<std::uint32_t>, boost::bimaps::unordered_set_of<std::uint32_t>>;
