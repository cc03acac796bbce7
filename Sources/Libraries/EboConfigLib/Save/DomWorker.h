#pragma once
// The services that the saver's parts share over the project record.

#include "Save/IEboSave.h"

namespace Lurn::Ebo {

class DomWorker {
public:
    explicit DomWorker(const EboDom& dom) : dom(&dom) {}

protected:
    const EboDom* dom;
};

} // namespace Lurn::Ebo
