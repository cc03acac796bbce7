#pragma once
// Creates the project files of an object that the device made and that has
// no file in the project yet.

#include "Save/DomWorker.h"

#include <utility>

class AmoObject;

namespace Lurn::Ebo {

class EboFileCreator : public DomWorker {
public:
    using DomWorker::DomWorker;

    // Channel views, users, user profiles, object references and KNX data points.
    static bool IsSupported(const AmoObject& object);
    // (files created, the project's own file to be saved)
    std::pair<bool, bool> CreateFilesForObject(const AmoObject& object) const;
};

} // namespace Lurn::Ebo
