// Linked into a program that carries the match record itself, so that it
// needs no module beside it.
#include "record/RecordModule.h"

extern "C" const kestamo::record::RecordEntry* kestamoRecordEntry();

namespace {
const bool offered = [] {
    kestamo::record::offerLinkedRecordEntry(kestamoRecordEntry());
    return true;
}();
}  // namespace
